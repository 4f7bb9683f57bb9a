#include "main_window_log.h"

#include "kv/widgets/style_scrollbars.h"
#include "kv/widgets/theme.h"

#include <QEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

#include <iostream>

const char* const main_window_log::dropped_notice = "[older log text dropped]\n";

// Unbuffered, so that every write reaches the log whole and at once: a line
// written with one call never mixes with another thread's.
class main_window_log::tee_buffer : public std::streambuf {
public:
    tee_buffer(main_window_log& log, std::streambuf* saved) : log_(log), saved_(saved) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        write(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        write(s, n);
        return n;
    }
    int sync() override {
        std::lock_guard<std::mutex> guard(log_.mutex_);
        return saved_ ? saved_->pubsync() : 0;
    }

private:
    void write(const char* s, std::streamsize n) {
        std::lock_guard<std::mutex> guard(log_.mutex_);
        log_.add(s, std::size_t(n));
        if (saved_) saved_->sputn(s, n);
    }
    main_window_log& log_;
    std::streambuf* saved_;
};

main_window_log::main_window_log() = default;

main_window_log::~main_window_log() {
    restore();
    // No events for this object while the view goes.
    if (view_) {
        view_->viewport()->removeEventFilter(this);
        view_->removeEventFilter(this);
    }
    delete view_;
}

void main_window_log::redirect() {
    if (redirected_) return;
    saved_out_ = std::cout.rdbuf();
    saved_err_ = std::cerr.rdbuf();
    out_.reset(new tee_buffer(*this, saved_out_));
    err_.reset(new tee_buffer(*this, saved_err_));
    std::cout.rdbuf(out_.get());
    std::cerr.rdbuf(err_.get());
    std::cout.clear();
    std::cerr.clear();
    redirected_ = true;
}

void main_window_log::restore() {
    if (view_) view_->close();
    if (timer_) timer_->stop();
    if (!redirected_) return;
    std::cout.rdbuf(saved_out_);
    std::cerr.rdbuf(saved_err_);
    std::cout.clear();
    std::cerr.clear();
    redirected_ = false;
}

void main_window_log::setup_window(QWidget* main_window) {
    shortcut_ = new QShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_L), main_window);
    shortcut_->setContext(Qt::ApplicationShortcut);

    view_ = new QTextEdit;
    view_->setText(QString::fromStdString(pending()));
    view_->document()->setMaximumBlockCount(paragraph_limit);
    view_->resize(800, 300);
    view_->setStyleSheet(kv::theme::sheet("background-color:@window;color:rgb(184,196,191);border-color:@border;"));
    view_->setWindowTitle("Application Log");
    view_->setAttribute(Qt::WA_QuitOnClose, false);
    // New text waits while the user works in the view (selecting, reading
    // back): from a click into it until it loses the focus. Opening the
    // window gives it the focus too, and that alone must not stop the flow.
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    kv::style_scrollbars(view_);

    connect(shortcut_, &QShortcut::activated, this, [this] {
        if (view_->isVisible()) {
            view_->raise();
            view_->activateWindow();
        } else {
            view_->show();
        }
    });

    timer_ = new QTimer(main_window);
    connect(timer_, &QTimer::timeout, this, &main_window_log::flush);
    timer_->start(100);
}

bool main_window_log::eventFilter(QObject* watched, QEvent* event) {
    if (view_ && watched != view_ && event->type() == QEvent::MouseButtonPress) engaged_ = true;
    if (watched == view_ && event->type() == QEvent::FocusOut) engaged_ = false;
    return QObject::eventFilter(watched, event);
}

void main_window_log::close_view() {
    if (view_) view_->close();
}

namespace {
// The newest limit bytes of text, from the start of a line: whole lines, and
// never half a UTF-8 character.
std::string newest(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t start = text.size() - limit;
    const std::size_t line = text.find('\n', start - 1);
    if (line != std::string::npos) return text.substr(line + 1);
    // One line longer than the limit: its end, from a character's first byte.
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    return text.substr(start);
}
}  // namespace

void main_window_log::add(const char* text, std::size_t n) {
    pending_.append(text, n);
    // Trimmed only when twice the limit, so that a long stream of writes to
    // a hidden view costs one move per megabyte, not one per write.
    if (pending_.size() > 2 * pending_limit) {
        pending_ = newest(pending_, pending_limit);
        dropped_ = true;
    }
}

std::string main_window_log::pending() const {
    std::lock_guard<std::mutex> guard(mutex_);
    const bool cut = dropped_ || pending_.size() > pending_limit;
    return cut ? dropped_notice + newest(pending_, pending_limit) : pending_;
}

std::string main_window_log::take() {
    std::lock_guard<std::mutex> guard(mutex_);
    const bool cut = dropped_ || pending_.size() > pending_limit;
    std::string out = cut ? dropped_notice + newest(pending_, pending_limit) : std::move(pending_);
    pending_.clear();
    dropped_ = false;
    return out;
}

void main_window_log::flush() {
    if (!view_ || !view_->isVisible() || (engaged_ && view_->hasFocus())) return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (pending_.empty()) return;
    }
    std::string text = take();
    // append() starts a paragraph of its own; a final line end would add an
    // empty one after every hand-over.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    view_->append(QString::fromUtf8(text.data(), int(text.size())));
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}
