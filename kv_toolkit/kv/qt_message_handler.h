#pragma once
// A replacement for Qt's message output: every Qt message goes to standard
// output or standard error with its level in front, optionally with its
// source location, and to an optional process-wide hook. A fatal message
// shows a box before Qt ends the process. The program itself installs none
// of this; other programs built on the toolkit may.

#include <QString>

#include <functional>

namespace kv {

// Stores with_context for the handler; install true puts the handler in
// place, false gives Qt its own handling back.
void install_qt_message_handler(bool install, bool with_context);

// Called with the level prefix, the plain message text and a line feed,
// from whichever thread issued the message, so it must be thread-safe.
extern std::function<void(const QString&)> log_message_hook;

// Shows the box of a fatal message (title and text already translated). The
// handler calls it only on the GUI thread: a widget on a worker thread would
// crash before the user could read anything. Replaceable so that a test can
// see whether it ran.
extern std::function<void(const QString& title, const QString& text)> fatal_message_box;

// Kept for programs that call it; settings stay where Qt puts them.
void install_qsettings_global_redirect();

}  // namespace kv
