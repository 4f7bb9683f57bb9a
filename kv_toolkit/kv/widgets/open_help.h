#pragma once
// The help page in the user's web browser: the page of the current language
// from the resources, its key names adapted to the keyboard, written to the
// user's cache folder and handed to the desktop.

#include <QString>

namespace kv {

// Key-name rewriting of the help pages. Pages write the command key as
// "Ctrl" (German "Strg") and a real Control key as "CtXrl" ("StXrg"). On
// the Mac the command key is Cmd; elsewhere Qt's Ctrl is the Control key, so
// both spellings come out as Ctrl or Strg.
enum class help_keyboard { mac, other };
QString rewrite_help_keys(QString text, help_keyboard keyboard);

// The keyboard this program runs with.
help_keyboard native_help_keyboard();

// The resource path for the language suffix, the English page when the
// language has none; used_suffix receives the suffix taken.
QString help_page_path(const QString& page_template, const QString& suffix, QString* used_suffix = nullptr);

// Shows the page of the given language; page_template has %1 where the
// suffix goes. False (and a warning line, nothing opened) when the page
// cannot be read or its copy cannot be written.
bool open_help(const QString& page_template, const QString& suffix);

// The page of the language the program runs in (the "lang" setting).
bool open_help(const QString& page_template);

}  // namespace kv
