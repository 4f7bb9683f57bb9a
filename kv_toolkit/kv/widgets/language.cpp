/*
 * Picks a translation suffix from the stored setting or the system language, installs the matching
 * Qt, program and toolkit catalogues, and offers to quit when the setting has changed since
 * startup.
 */
#include "kv/widgets/language.h"

#include "kv/widgets/message_box.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QSettings>

namespace kv {

const QList<QLocale> supported_languages = {QLocale(QLocale::German), QLocale(QLocale::English)};

const QMap<QLocale::Language, QString> language_suffixes = {{QLocale::English, QStringLiteral("en")},
                                                            {QLocale::French, QStringLiteral("fr")},
                                                            {QLocale::German, QStringLiteral("de")},
                                                            {QLocale::Korean, QStringLiteral("kr")}};

// A set value is returned unchecked. Otherwise the system language is used only when it has a
// suffix and is supported: a French system gives "en", a German one "de".
QString choose_language_suffix(const QString& setting, QLocale::Language system_language) {
    if (!setting.isEmpty()) return setting;
    if (language_suffixes.contains(system_language) && supported_languages.contains(QLocale(system_language)))
        return language_suffixes.value(system_language);
    return language_suffixes.value(QLocale::English);
}

QString get_language_suffix(const QString& key) {
    return choose_language_suffix(QSettings().value(key).toString(), QLocale::system().language());
}

QString get_lang_value_for_locale(const QLocale& locale) {
    return language_suffixes.value(locale.language());
}

bool ask_for_application_restart_if_language_changed(QWidget* parent, const QString& old_suffix) {
    // This check always reads the "lang" key, whatever key the caller used to get old_suffix.
    if (get_language_suffix(QStringLiteral("lang")) == old_suffix) return false;
    const auto answer =
        message_box::question(parent, QCoreApplication::translate("kv::language", "Application language changed"),
                              QCoreApplication::translate("kv::language",
                                                          "The application language has been changed.\nThe application "
                                                          "needs to be restarted to use the new language."),
                              QCoreApplication::translate("kv::language", "Continue working"),
                              QCoreApplication::translate("kv::language", "Quit now"), QMessageBox::Yes);
    // Only No, the "Quit now" button, quits. Yes is the default, and closing the box without a
    // choice returns Cancel, so both keep the program running.
    if (answer != QMessageBox::No) return false;
    QCoreApplication::quit();
    return true;
}

void install_translators(const QString& suffix) {
    const QString catalogues[3][2] = {
        {QStringLiteral("qt_") + suffix, QLibraryInfo::location(QLibraryInfo::TranslationsPath)},
        {QStringLiteral(":/Huvola/translations/") + suffix, QString()},
        {QStringLiteral(":/translations/toolkit_") + suffix, QString()}};
    for (const auto& catalogue : catalogues) {
        // Owned by the application, so they go when it does.
        auto* translator = new QTranslator(QCoreApplication::instance());
        (void)translator->load(catalogue[0], catalogue[1]);
        QCoreApplication::installTranslator(translator);
    }
}

}  // namespace kv
