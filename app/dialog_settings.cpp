/*
 * Builds the settings dialog as one grid whose fields start from the stored settings and the
 * current language. The "Ok" handler checks the JPEG quality, writes every field back under the
 * same keys it read, and accepts; closing any other way writes nothing. The quality fader only
 * writes into the quality field, so the stored value is always the field's text.
 */
#include "dialog_settings.h"

#include "kv/widgets/button_dark.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/language.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/message_box.h"
#include "kv/widgets/radio.h"
#include "kv/widgets/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QSettings>

dialog_settings::dialog_settings(QWidget* parent) : QDialog(parent, Qt::WindowFlags()) {
    setObjectName("dialog");
    setStyleSheet(kv::theme::sheet("#dialog{background-color:@window;}*{color:@text;}"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Settings"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 20, 10, 20);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(10);

    // A key never written reads as the default given with it: quality 95, author empty, profile
    // "srgb".
    const QSettings settings;
    auto* label_quality = new QLabel(tr("JPEG Quality:"));
    grid->addWidget(label_quality, 0, 0, Qt::AlignRight);
    auto* quality = new kv::lineedit();
    quality->setObjectName("quality");
    quality->setText(settings.value("settings_jpeg_quality", 95).toString());
    // The validator keeps typed whole numbers within 1..100, but it still lets an empty or
    // unfinished text stay in the field until "Ok", which is why the handler checks again.
    quality->setValidator(new QIntValidator(1, 100, quality));
    quality->setFixedSize(40, 22);
    grid->addWidget(quality, 0, 1);
    auto* fader = new kv::fader_small(1, 100, settings.value("settings_jpeg_quality", 95).toInt(), false);
    fader->setObjectName("quality_fader");
    // The fader writes the field; typing leaves the fader where it is.
    fader->value_changed_function = [quality](float value) { quality->setText(QString::number(value, 'g', 6)); };
    grid->addWidget(fader, 0, 2, 1, 2);

    grid->addWidget(new QLabel(tr("LUT Author:")), 1, 0, Qt::AlignRight);
    auto* author = new kv::lineedit();
    author->setObjectName("author");
    author->setFixedHeight(22);
    grid->addWidget(author, 1, 1, 1, 3);

    grid->addWidget(new QLabel(tr("Some color profiles are not compatible with all output formats.\nIn this case "
                                  "another color profile must be used. Use:")),
                    2, 0, 1, 4);
    auto* radios = new QHBoxLayout();
    radios->setContentsMargins(0, 0, 0, 0);
    auto* srgb = new kv::radio(QStringLiteral("sRGB"), this);
    auto* adobe = new kv::radio(QStringLiteral("AdobeRGB"), this);
    radios->addWidget(srgb);
    radios->addSpacing(10);
    radios->addWidget(adobe);
    radios->addStretch(1);
    grid->addLayout(radios, 3, 0, 1, 4, Qt::AlignLeft);

    grid->addWidget(new QLabel(tr("Language:")), 4, 0, Qt::AlignRight);
    auto* language = new kv::combobox(false);
    language->setObjectName("language");
    language->setFixedHeight(22);
    language->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    language->setMaxVisibleItems(5);
    language->setMinimumWidth(100);
    grid->addWidget(language, 4, 1, 1, 4, Qt::AlignLeft);

    auto* ok = new kv::button_dark(QStringLiteral("Ok"));
    ok->set_extra_padding(20);
    ok->setFixedHeight(22);
    ok->setDefault(true);
    grid->addWidget(ok, 5, 0, 1, 4, Qt::AlignRight);
    grid->setColumnStretch(3, 1);

    quality->setText(settings.value("settings_jpeg_quality", 95).toString());
    author->setText(settings.value("settings_author", QString()).toString());
    // The language comes from kv::get_language_suffix for the key "lang", not straight from the
    // settings; anything other than "de" selects English.
    const bool german = kv::get_language_suffix("lang") == QLatin1String("de");
    language->setCurrentIndex(language->findData(german ? QStringLiteral("de") : QStringLiteral("en")));
    const QString fallback = settings.value("d50_fallback_profile", "srgb").toString();
    // A stored value that is neither "srgb" nor "adobe" leaves both radios unchecked.
    srgb->setChecked(fallback == QLatin1String("srgb"));
    adobe->setChecked(fallback == QLatin1String("adobe"));

    connect(ok, &QPushButton::clicked, this, [this, quality, author, language, srgb, adobe] {
        // toInt in base 10 gives 0 for empty text and for text that is no whole number, so both
        // are rejected along with a literal 0; the message is shown and the dialog stays open with
        // nothing written.
        if (quality->text().toInt(nullptr, 10) == 0) {
            kv::message_box::critical(this, tr("Invalid JPEG Quality Setting"),
                                      tr("JPEG Quality Setting not recognized.\nEnter a number between 1 and 100."),
                                      QMessageBox::Ok, QMessageBox::NoButton);
            return;
        }
        // Reached only after the check passed; the quality is stored as text and read back with
        // toString or toInt.
        QSettings store;
        store.setValue("settings_jpeg_quality", quality->text());
        store.setValue("settings_author", author->text());
        store.setValue("lang", language->currentData().toString());
        // With neither radio checked the value stored is "invalid", which the main window's
        // start-up matches to neither profile and so leaves its fallback unchanged.
        QString profile = QStringLiteral("invalid");
        if (srgb->isChecked()) profile = QStringLiteral("srgb");
        if (adobe->isChecked()) profile = QStringLiteral("adobe");
        store.setValue("d50_fallback_profile", profile);
        accept();
    });

    // Fixed to the laid-out height once every row exists; the width stays free, and grid column 3
    // takes any extra width.
    setFixedHeight(sizeHint().height());
}
