#pragma once
// The program's language: the setting "lang" when it is set, else the
// system's language when the program is translated into it, else English.

#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>

class QWidget;

namespace kv {

// The languages the program is translated into: German, English.
extern const QList<QLocale> supported_languages;
// Suffixes of the translation files; French and Korean have one but are
// never chosen by themselves.
extern const QMap<QLocale::Language, QString> language_suffixes;

// The suffix for a "lang" setting (empty: not set) on a system of the given
// language.
QString choose_language_suffix(const QString& setting, QLocale::Language system_language);

// choose_language_suffix of the setting named key and the system locale.
QString get_language_suffix(const QString& key);

// The suffix of the locale's language, empty when there is none.
QString get_lang_value_for_locale(const QLocale& locale);

// When "lang" now gives another suffix than old_suffix, asks whether to
// restart; true when the user chose to quit (the application is then told
// to quit).
bool ask_for_application_restart_if_language_changed(QWidget* parent, const QString& old_suffix);

// Installs the three catalogues of a language, in this order: Qt's own
// ("qt_" + suffix in Qt's translations folder), the program's
// (":/Huvola/translations/" + suffix) and the toolkit's
// (":/translations/toolkit_" + suffix). Each is installed whether or not it
// was found; a missing one leaves its texts English.
void install_translators(const QString& suffix);

}  // namespace kv
