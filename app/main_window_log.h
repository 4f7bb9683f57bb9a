#pragma once
// The main window's "Application Log": while the window exists, everything
// written to std::cout and std::cerr is kept for the log view (Ctrl+Shift+L)
// and still reaches the terminal, so that nothing is lost when the program
// ends or crashes before anyone opened the view.
//
// Workers write to std::cerr too (an exception reports itself when it is
// made), so one mutex guards every write and the hand-over to the view. What
// waits for the view is bounded: the newest pending_limit bytes are kept, and
// one line says that older text was dropped. The view keeps at most
// paragraph_limit paragraphs.

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <streambuf>
#include <string>

class QShortcut;
class QTextEdit;
class QTimer;
class QWidget;

class main_window_log : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t pending_limit = 1 << 20;
    static constexpr int paragraph_limit = 20000;
    // The line in front of the kept text once older text was dropped.
    static const char* const dropped_notice;

    main_window_log();
    // Gives the streams back when that has not happened yet.
    ~main_window_log() override;

    // Points std::cout and std::cerr at the log; their buffers from before
    // keep receiving everything.
    void redirect();
    // The view (hidden, without parent), Ctrl+Shift+L on main_window for any
    // window of the program, and the 100 ms hand-over to the view.
    void setup_window(QWidget* main_window);
    // Hides the view (closing the main window).
    void close_view();
    // Closes the view, stops the hand-over and gives the streams their
    // buffers back.
    void restore();

    // One tick: moves the waiting text into the view when the view is shown
    // and the user is not working in it.
    void flush();

    QTextEdit* view() const { return view_; }
    QShortcut* shortcut() const { return shortcut_; }
    // A copy of the text waiting for the view.
    std::string pending() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class tee_buffer;
    void add(const char* text, std::size_t n);
    std::string take();

    mutable std::mutex mutex_;
    std::string pending_;
    bool dropped_ = false;
    std::unique_ptr<tee_buffer> out_;
    std::unique_ptr<tee_buffer> err_;
    std::streambuf* saved_out_ = nullptr;
    std::streambuf* saved_err_ = nullptr;
    bool redirected_ = false;
    bool engaged_ = false;  // the user clicked into the view and it kept the focus
    QTextEdit* view_ = nullptr;
    QShortcut* shortcut_ = nullptr;
    QTimer* timer_ = nullptr;
};
