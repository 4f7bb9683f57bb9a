#pragma once
// Asking the user for the name of a file to save. Qt's own save dialog
// gives the name as typed; here the dialog adds the suffix of the selected
// filter to a name without one (before it asks whether to replace an
// existing file), so that the suggested base name can simply be accepted.
// A suggested folder that does not exist (the first start's stored
// "<pictures>/dummy.file") starts the dialog in the pictures folder.

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

struct save_file_question {
    QWidget* parent = nullptr;
    QString title;
    QString suggested_path;  // folder and base name
    QString filter;          // "Name(*.a *.b);;Other(*.c)"
};

// The first pattern's suffix of one filter entry: "jpg" for
// "JPEG(*.jpg *.jpeg)"; empty when its first pattern has no plain suffix.
QString default_suffix_of_filter(const QString& filter_entry);

// The suggested path, or the pictures folder with its file name when the
// suggested folder does not exist.
QString save_dialog_start_path(const QString& suggested_path);

// The dialog the question is asked with (not yet shown).
std::unique_ptr<QFileDialog> make_save_file_dialog(const save_file_question& question);

// Asks the question: the chosen path, empty when cancelled. Runs
// save_file_answer when set (tests answer there), else the dialog.
QString ask_save_file_name(const save_file_question& question);

extern std::function<QString(const save_file_question&)> save_file_answer;
