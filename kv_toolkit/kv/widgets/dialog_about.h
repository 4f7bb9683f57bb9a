#pragma once
// The about box: the logo on its header image, version, the maker's web site,
// a link to the list of libraries and the source revision; and that list.

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>

class QVBoxLayout;

namespace kv {

class dialog_about : public QDialog {
    Q_OBJECT

public:
    // The bool is accepted and ignored (older callers pass it). The logo is
    // fitted into header_height - logo_margin pixels of height.
    dialog_about(QWidget* parent, bool, const QString& header_style, int header_height, int logo_margin);

    // The library link then lists Qt, and Exiftool and the image libraries
    // as chosen.
    void default_3rdparty_libs(bool exiftool, bool image_libraries);

    // Runs the box modally, centred on widget when the centred box lies
    // wholly on the primary screen, else where it is.
    int exec_centered_on(QWidget* widget);

    // The size of the logo label for a logo of the given size: the logo's
    // aspect kept within 999999 x height pixels; zero width for an empty logo.
    static QSize logo_size(const QSize& image, int height);

    // The process-wide logo: the image named by the "image_logo" string of
    // kv::global_storage, else ":/images/logo.png"; read once.
    static const QImage& logo();

    // Called with the dialog when the library link is clicked.
    std::function<void(QWidget*)> library_list;

private:
    QVBoxLayout* main_layout;
};

// One library of the list: its name, the credit lines and, optionally, a
// licence text from the resources.
struct library_entry {
    QString name;
    QString credit;
    QString license_path;
};

class dialog_3rd_part_lib_info : public QDialog {
    Q_OBJECT

public:
    explicit dialog_3rd_part_lib_info(QWidget* parent);

    void add(library_entry entry);

    // Fixed at its size hint, then modal.
    int exec() override;

private:
    QVBoxLayout* main_layout;
};

// The credit entries the about box's list shows after Qt's, each name with
// the running library's version where one exists.
library_entry exiftool_entry();
library_entry freeimage_entry();
library_entry libraw_entry();
library_entry lcms_entry();

}  // namespace kv
