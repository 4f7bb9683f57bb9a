#pragma once
// The toolkit's log window: one tab per message source, a filter field that
// is also a command line, saving every log to a file and a report of the
// network interfaces. install() copies std::cout and std::cerr into the
// application's own tab while they still reach the terminal.

#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;

namespace kv {

// Installed as the buffer of a standard stream: passes everything written to
// the copy stream and to the stream's own buffer from before. Collects up to
// 1022 characters and passes them on when full, on a flush and on std::endl.
template <typename CharT, typename Traits = std::char_traits<CharT>>
class copy_streambuf : public std::basic_streambuf<CharT, Traits> {
public:
    using int_type = typename Traits::int_type;
    using stream = std::basic_ostream<CharT, Traits>;

    copy_streambuf(stream& target, stream& copy) : saved_(target.rdbuf()), target_(&target), copy_(&copy) {
        target.rdbuf(this);
        target.clear();
        this->setp(buffer_, buffer_ + put_size);
    }
    ~copy_streambuf() override {
        target_->rdbuf(saved_);
        target_->clear();
    }
    copy_streambuf(const copy_streambuf&) = delete;
    copy_streambuf& operator=(const copy_streambuf&) = delete;

    std::basic_streambuf<CharT, Traits>* saved() const { return saved_; }

protected:
    int_type overflow(int_type c) override {
        CharT* end = this->pptr();
        const bool is_eof = Traits::eq_int_type(c, Traits::eof());
        if (!is_eof) *end++ = Traits::to_char_type(c);
        *end = CharT();
        const std::streamsize n = end - buffer_;
        this->setp(buffer_, buffer_ + put_size);
        copy_->write(buffer_, n);
        target_->rdbuf(saved_);
        target_->clear();
        target_->write(buffer_, n);
        target_->flush();
        target_->rdbuf(this);
        target_->clear();
        return is_eof ? int_type(0) : c;
    }
    int sync() override { return Traits::eq_int_type(overflow(Traits::eof()), int_type(-1)) ? -1 : 0; }

private:
    static constexpr int put_size = 1022;
    CharT buffer_[1024];
    std::basic_streambuf<CharT, Traits>* saved_;
    stream* target_;
    stream* copy_;
};

class application_log : public QObject {
    Q_OBJECT

public:
    struct tab {
        QString name;
        QTextEdit* view = nullptr;
        QString text;
        int index = -1;
    };
    struct command {
        std::function<void(const QString&)> handler;
        int hidden = 0;
    };

    explicit application_log(QObject* parent = nullptr);
    ~application_log() override;

    // The process's log: made and installed by the first init, null before.
    static void init(QObject* parent);
    static application_log* instance();

    // Copies std::cout and std::cerr into the log and adds "help"; once per
    // process, whichever log asks first.
    void install();

    // Under the lower-cased name; a name that exists keeps its first handler.
    // A hidden command is left out of "help".
    void add_command(QString name, std::function<void(const QString&)> handler, int hidden);

    // The lines of text that contain filter (any case), each ending in a line
    // feed, without empty lines; text itself for an empty filter.
    static QString filtered(const QString& text, const QString& filter);

    // One block per network interface: name, flags and addresses.
    static QString network_report();

    // Where save_log writes: the desktop folder, the home folder when the
    // desktop folder does not exist.
    static QString log_folder();

    QWidget* window;
    QLineEdit* filter_field;
    QPushButton* button_save;
    QPushButton* button_clear;
    QPushButton* button_network;
    QTabWidget* tab_widget;

public slots:
    void open_log_window();
    // The path written, empty when the file cannot be opened.
    QString save_log();
    void add_data(const QString& name, const QString& data);

private:
    void flush_tick();
    void refilter_current();
    void run_command();
    void clear_logs();
    void show_network_report();
    void save_clicked();
    tab& tab_for(const QString& name);

    std::ostringstream copy_stream;
    QTimer flush_timer;
    bool installed = false;
    bool last_save_complete = false;
    copy_streambuf<char>* cout_copy = nullptr;
    copy_streambuf<char>* cerr_copy = nullptr;
    QMap<QString, tab> tabs;
    std::map<QString, command> commands;
};

}  // namespace kv
