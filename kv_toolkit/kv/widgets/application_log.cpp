/*
 * Keeps a single application_log that attaches copy_stream to std::cout and std::cerr through
 * copy_streambuf and shows the collected text in a window with one tab per source name. A 100 ms
 * timer moves pending text into the application's own tab, but only while the window is visible;
 * until then the text waits in copy_stream. Each tab stores its full text, and the filter field
 * re-renders the current tab from it. Pressing Enter in that field runs the registered command
 * whose name is the longest prefix of the typed text. Saving writes every tab plus a network
 * report to one file.
 */
#include "kv/widgets/application_log.h"

#include "kv/qstring_ostream.h"
#include "kv/widgets/message_box.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextEdit>

#include <iostream>
#include <mutex>

namespace kv {

namespace {

std::mutex& instance_mutex() {
    // This mutex serialises the creation of the single instance in init() and its lookup in
    // instance().
    static std::mutex m;
    return m;
}
// Guarded: the log dies with its parent.
QPointer<application_log>& instance_pointer() {
    // The QPointer turns null once the log is deleted, for example by its parent. instance() then
    // returns null, and init() may create a new log.
    static QPointer<application_log> p;
    return p;
}

// Process-wide: only the first log ever installed takes over the streams. A log created after it
// is gone skips install(), keeps no stream copies and does not close its window in the destructor.
bool any_installed = false;

// 80 dashes between the sections of a saved log.
const QString separator(80, '-');

void scroll_to_bottom(QTextEdit* view) {
    // Moving to the maximum brings the newest lines into view.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

}  // namespace

application_log::application_log(QObject* parent) : QObject(parent) {
    flush_timer.setParent(this);
    flush_timer.setInterval(100);
    connect(&flush_timer, &QTimer::timeout, this, &application_log::flush_tick);
    flush_timer.start();

    // The window has no parent; the destructor disposes of it explicitly.
    window = new QWidget;
    auto* grid = new QGridLayout(window);
    window->resize(800, 300);
    window->setWindowTitle(QCoreApplication::translate("kv::application_log", "Application Log"));
    // Without this, closing the log window as the last visible window would quit the program.
    window->setAttribute(Qt::WA_QuitOnClose, false);

    filter_field = new QLineEdit(window);
    filter_field->setPlaceholderText("Filter...");
    filter_field->setClearButtonEnabled(true);
    grid->addWidget(filter_field, 0, 0);
    button_save = new QPushButton(QIcon::fromTheme("document-save"),
                                  QCoreApplication::translate("kv::application_log", "Save to disk"), window);
    grid->addWidget(button_save, 0, 2);
    button_clear = new QPushButton(QIcon::fromTheme("edit-delete"),
                                   QCoreApplication::translate("kv::application_log", "Clear log"), window);
    grid->addWidget(button_clear, 0, 3);
    button_network = new QPushButton(QCoreApplication::translate("kv::application_log", "Network report"), window);
    grid->addWidget(button_network, 0, 4);

    tab_widget = new QTabWidget(window);
    tab_widget->setTabBarAutoHide(true);
    grid->addWidget(tab_widget, 1, 0, 1, 5);

    // Only the current tab is re-rendered here; other tabs are refiltered when they become
    // current, through currentChanged.
    connect(filter_field, &QLineEdit::textChanged, this, [this] {
        if (tab_widget->currentIndex() >= 0) refilter_current();
    });
    // Enter treats the filter text as a command line.
    connect(filter_field, &QLineEdit::returnPressed, this, &application_log::run_command);
    connect(button_save, &QPushButton::clicked, this, &application_log::save_clicked);
    connect(button_clear, &QPushButton::clicked, this, &application_log::clear_logs);
    connect(button_network, &QPushButton::clicked, this, &application_log::show_network_report);
    connect(tab_widget, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0) refilter_current();
    });

    // Creating the application's tab first makes it the first tab and the current one.
    tab_for(QCoreApplication::applicationName());
}

application_log::~application_log() {
    // Only an installed log created the stream copies, so only it deletes them.
    if (installed) {
        delete cout_copy;
        delete cerr_copy;
        window->close();
        flush_timer.stop();
    }
    window->deleteLater();
}

void application_log::init(QObject* parent) {
    std::lock_guard<std::mutex> guard(instance_mutex());
    // A second init() does nothing while a log exists.
    if (instance_pointer()) return;
    instance_pointer() = new application_log(parent);
    instance_pointer()->install();
}

application_log* application_log::instance() {
    std::lock_guard<std::mutex> guard(instance_mutex());
    return instance_pointer();
}

void application_log::install() {
    // At most once per object, and at most once per process.
    if (installed || any_installed) return;
    installed = true;
    any_installed = true;
    delete cout_copy;
    cout_copy = new copy_streambuf<char>(std::cout, copy_stream);
    delete cerr_copy;
    cerr_copy = new copy_streambuf<char>(std::cerr, copy_stream);
    add_command(
        "help",
        [this](const QString&) {
            std::cout << "List of commands:" << std::endl;
            // Commands registered with a hidden value other than 0 are left out of the list.
            for (const auto& entry : commands)
                if (entry.second.hidden == 0) std::cout << "    " << entry.first << std::endl;
        },
        0);
}

void application_log::add_command(QString name, std::function<void(const QString&)> handler, int hidden) {
    // Names are lowercased, so matching in run_command ignores case. emplace does not replace an
    // existing key, so the first handler registered for a name is kept.
    commands.emplace(name.toLower(), command{std::move(handler), hidden});
}

QString application_log::filtered(const QString& text, const QString& filter) {
    // With a filter, only the non-empty lines that contain it (ignoring case) are kept, each
    // ending in a newline. For example, "a\nError x\n\nb" filtered by "error" gives "Error x\n".
    if (filter.isEmpty()) return text;
    QString out;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        if (line.contains(filter, Qt::CaseInsensitive)) out += line + "\n";
    return out;
}

application_log::tab& application_log::tab_for(const QString& name) {
    auto it = tabs.find(name);
    if (it == tabs.end()) {
        tab t;
        t.name = name;
        t.view = new QTextEdit(window);
        t.view->setReadOnly(true);
        // Recorded before it is added: adding the first tab makes it current,
        // and the refilter that follows looks the tab up by its name.
        it = tabs.insert(name, t);
        const int index = tab_widget->addTab(t.view, name);
        // The index is only known once the tab has been added, so it is stored afterwards through
        // a fresh lookup.
        tabs[name].index = index;
        return tabs[name];
    }
    return it.value();
}

void application_log::open_log_window() {
    // An open window is brought to the front instead of being shown a second time.
    if (window->isVisible()) {
        window->activateWindow();
        window->raise();
    } else {
        window->show();
    }
}

void application_log::flush_tick() {
    // While the window is hidden, output builds up in copy_stream and appears all at once on the
    // first tick after the window is shown.
    if (!window->isVisible()) return;
    const std::string pending = copy_stream.str();
    if (pending.empty()) return;
    add_data(QCoreApplication::applicationName(), QString::fromUtf8(pending.data(), int(pending.size())));
    // The stream is emptied only after its contents have been added, so each chunk is shown once.
    copy_stream.str(std::string());
}

void application_log::add_data(const QString& name, const QString& data) {
    tab& t = tab_for(name);
    t.text += data;
    // With a filter active, appending the chunk directly would show unfiltered lines, so the whole
    // tab is re-rendered from its full text. Without a filter, only the new chunk is appended.
    if (!filter_field->text().isEmpty()) {
        t.view->setPlainText(filtered(t.text, filter_field->text()));
    } else {
        t.view->append(data);
    }
    // While the user has focus in the view, it is not scrolled, so their reading position stays
    // put.
    if (!t.view->hasFocus()) scroll_to_bottom(t.view);
}

void application_log::refilter_current() {
    const int index = tab_widget->currentIndex();
    if (index < 0) return;
    // Tab titles are the names, so the title finds the tab's stored text.
    tab& t = tab_for(tab_widget->tabText(index));
    t.view->setPlainText(filtered(t.text, filter_field->text()));
    scroll_to_bottom(t.view);
}

void application_log::run_command() {
    if (tab_widget->currentIndex() < 0) return;
    const QString typed = filter_field->text();
    const QString lower = typed.toLower();
    const std::pair<const QString, command>* winner = nullptr;
    for (const auto& entry : commands) {
        // Both sides are lowercase here. Given commands "net" and "network", the text "Network
        // eth0" picks "network", the longest match, and hands " eth0" to it, cut from the typed
        // text with its original case and leading blank.
        if (!lower.startsWith(entry.first, Qt::CaseSensitive)) continue;
        if (!winner || entry.first.size() > winner->first.size()) winner = &entry;
    }
    // Text that matches no command stays in the field as a filter.
    if (!winner) return;
    const auto handler = winner->second.handler;
    const QString argument = typed.mid(winner->first.size());
    if (handler) handler(argument);
    // Clearing the field triggers textChanged, which re-renders the current tab without a filter.
    filter_field->clear();
}

void application_log::clear_logs() {
    // Any answer other than Yes leaves the logs untouched.
    if (message_box::question(
            window, QCoreApplication::translate("kv::application_log", "Clear application logs"),
            QCoreApplication::translate("kv::application_log", "Do you really want to clear the application logs?"),
            QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)) != QMessageBox::Yes)
        return;
    // Only the stored and shown text is cleared; output still waiting in copy_stream appears on a
    // later tick.
    for (tab& t : tabs) {
        t.text.clear();
        t.view->clear();
    }
}

QString application_log::network_report() {
    QString report;
    // Set flags are listed in this fixed order, joined by "|".
    static const std::pair<QNetworkInterface::InterfaceFlag, const char*> flag_names[] = {
        {QNetworkInterface::IsUp, "IsUp"},
        {QNetworkInterface::IsRunning, "IsRunning"},
        {QNetworkInterface::CanBroadcast, "CanBroadcast"},
        {QNetworkInterface::IsLoopBack, "IsLoopBack"},
        {QNetworkInterface::IsPointToPoint, "IsPointToPoint"},
        {QNetworkInterface::CanMulticast, "CanMulticast"},
    };
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        report += "Interface: " + i.name() + " (" + i.humanReadableName() + ") HW: " + i.hardwareAddress() + "\n";
        QStringList flags;
        for (const auto& f : flag_names)
            if (i.flags().testFlag(f.first)) flags << f.second;
        report += "\t" + flags.join("|") + "\n";
        for (const QNetworkAddressEntry& a : i.addressEntries())
            report += "\tAddress: " + a.ip().toString() + "/" + QString::number(a.prefixLength()) + "\n";
    }
    return report;
}

void application_log::show_network_report() {
    auto* view = new QTextEdit;
    view->setObjectName("network_report");
    view->setReadOnly(true);
    // The report blocks the rest of the program while open and is deleted when closed, so each
    // click builds a fresh report.
    view->setWindowModality(Qt::ApplicationModal);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QCoreApplication::translate("kv::application_log", "Network report"));
    view->setLineWrapMode(QTextEdit::NoWrap);
    view->setFontFamily("monospace");
    QFont font("monospace");
    view->setFont(font);
    view->setPlainText(network_report());
    view->setMinimumSize(view->sizeHint());
    view->show();
}

QString application_log::log_folder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to the home folder when there is no writable desktop or it does not exist.
    if (!desktop.isEmpty() && QDir(desktop).exists()) return desktop;
    return QDir::homePath();
}

QString application_log::save_log() {
    const QString app = QCoreApplication::applicationName();
    // The name ends in whole seconds since the epoch: 1700000000500 ms gives "<app> Log
    // 1700000000.log".
    const QString path =
        log_folder() + "/" + app + " Log " + QString::number(QDateTime::currentMSecsSinceEpoch() / 1000) + ".log";

    QString text;
    text += "Application: " + app + " (" + QCoreApplication::applicationVersion() + ")\n";
    text += "Installed at: " + QCoreApplication::applicationDirPath() + "\n";
    text += "Date: " + QDateTime::currentDateTime().toString(Qt::TextDate) + "\n";
    text += separator + "\n";
    text += network_report();
    text += separator + "\n\n";
    // The application's own tab comes first (tab_for creates it if needed), then the other tabs in
    // key order, each under a header of its own.
    text += tab_for(app).text;
    for (auto it = tabs.cbegin(); it != tabs.cend(); ++it) {
        if (it.key() == app) continue;
        text += "\n\n" + separator + "\n" + "Application: " + it.key() + "\n" + it.value().text;
    }

    QFile file(path);
    // Set to false before the open, so an open failure also reads as incomplete.
    last_save_complete = false;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        message_box::warning(window,
                             QCoreApplication::translate("kv::application_log", "Failed to save application logs"),
                             QCoreApplication::translate(
                                 "kv::application_log",
                                 "Can't save the application logs to\n%1\n\nYou might not have write permission or "
                                 "the disk might be full.")
                                 .arg(path));
        // An empty path tells the caller that nothing was written; the warning has already been
        // shown.
        return QString();
    }
    const QByteArray bytes = text.toUtf8();
    const qint64 written = file.write(bytes);
    // A write error returns -1, which never equals the size; the message below clamps it to 0.
    last_save_complete = written == bytes.size();
    if (!last_save_complete) {
        message_box::warning(window,
                             QCoreApplication::translate("kv::application_log", "Failed to save application logs"),
                             QCoreApplication::translate(
                                 "kv::application_log",
                                 "Failed to write the complete application logs to\n%1\n\nCould only write %2/%3 "
                                 "bytes. The disk might be full.")
                                 .arg(path)
                                 .arg(qMax<qint64>(written, 0))
                                 .arg(bytes.size()));
    }
    if (!file.flush()) qDebug() << "Failed to flush logfile QFile instance.";
    file.close();
    // The path is returned even after a short write; callers check last_save_complete.
    return path;
}

void application_log::save_clicked() {
    const QString path = save_log();
    // A short write has been reported already; "saved" would contradict it.
    if (path.isEmpty() || !last_save_complete) return;
    message_box::information(
        window, QCoreApplication::translate("kv::application_log", "Application logs saved"),
        QCoreApplication::translate("kv::application_log", "The application logs were saved to\n%1").arg(path));
}

}  // namespace kv
