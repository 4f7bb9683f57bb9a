/*
 * Builds and runs the save dialog. ask_save_file_name hands the question to save_file_answer when
 * one is set; otherwise it uses a Qt dialog from make_save_file_dialog. That dialog starts at
 * save_dialog_start_path and keeps its default suffix in step with the selected filter through
 * default_suffix_of_filter.
 */
#include "save_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

std::function<QString(const save_file_question&)> save_file_answer;

QString default_suffix_of_filter(const QString& filter_entry) {
    // Captures the text inside the first parentheses: "JPEG(*.jpg *.jpeg)" gives "*.jpg *.jpeg",
    // whose first pattern "*.jpg" yields "jpg".
    static const QRegularExpression patterns(R"(\(([^)]*)\))");
    const QRegularExpressionMatch match = patterns.match(filter_entry);
    if (!match.hasMatch()) return {};
    const QString first = match.captured(1).split(' ', Qt::SkipEmptyParts).value(0);
    if (!first.startsWith("*.")) return {};
    const QString suffix = first.mid(2);
    // A pattern such as "*.*" would leave "*", which names no suffix, so no default suffix is set
    // then.
    if (suffix.isEmpty() || suffix.contains(QRegularExpression(R"([*?\[\]])"))) return {};
    return suffix;
}

QString save_dialog_start_path(const QString& suggested_path) {
    const QFileInfo suggested(suggested_path);
    if (QDir(suggested.absolutePath()).exists()) return suggested_path;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/" + suggested.fileName();
}

std::unique_ptr<QFileDialog> make_save_file_dialog(const save_file_question& question) {
    auto dialog = std::make_unique<QFileDialog>(question.parent, question.title,
                                                save_dialog_start_path(question.suggested_path), question.filter);
    // Qt's own dialog: it adds the default suffix itself, whatever the
    // desktop's dialog would do.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QFileDialog* d = dialog.get();
    // The dialog owns the connection and the lambda captures only the dialog, so the dialog itself
    // is the only state shared.
    const auto follow = [d](const QString& filter) { d->setDefaultSuffix(default_suffix_of_filter(filter)); };
    QObject::connect(d, &QFileDialog::filterSelected, d, follow);
    // filterSelected is emitted when the user selects a filter, so the suffix of the filter
    // selected at start is set here.
    follow(d->selectedNameFilter());
    return dialog;
}

QString ask_save_file_name(const save_file_question& question) {
    if (save_file_answer) return save_file_answer(question);
    const auto dialog = make_save_file_dialog(question);
    if (dialog->exec() != QDialog::Accepted) return {};
    // value(0) gives an empty string if no file was selected, the same result as cancelling.
    return dialog->selectedFiles().value(0);
}
