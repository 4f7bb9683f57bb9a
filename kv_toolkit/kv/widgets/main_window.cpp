/*
 * Passes parent and flags straight to QMainWindow.
 */
#include "kv/widgets/main_window.h"

namespace kv {

main_window::main_window(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {}

}  // namespace kv
