#include "kv/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The file that the write replaces: a link is followed to its end.
QString resolve_target(const QString& target) {
    const QFileInfo info(target);
    if (!info.isSymLink()) return target;
    const QString resolved = info.canonicalFilePath();
    // A dangling link: the file it names is created.
    return resolved.isEmpty() ? info.symLinkTarget() : resolved;
}

// Removes the temporary file unless the rename took it.
class temporary_file {
public:
    explicit temporary_file(QString path) : path_(std::move(path)) {}
    ~temporary_file() {
        if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;
    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};

// Creates an empty file beside the target under a name no other file has;
// empty when the folder takes no new file. It starts with the target's
// permissions (when the target exists) so that the replacement keeps them.
QString create_temporary_beside(const QString& target) {
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QString suffix = info.suffix();
    struct stat existing {};
    const bool target_exists = ::stat(QFile::encodeName(target).constData(), &existing) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = "." + info.fileName() + "~" + QString::number(QRandomGenerator::global()->generate(), 16);
        if (!suffix.isEmpty()) name += "." + suffix;
        const QString path = folder + "/" + name;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        if (target_exists) (void)::fchmod(fd, existing.st_mode & 07777);
        ::close(fd);
        return path;
    }
    return {};
}

// The written bytes reach the disk before the rename makes them the target,
// so a crash leaves the old file or the new one, never an empty one.
bool sync_file(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void sync_folder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

bool write_file_atomically(const QString& target, const std::function<bool(const QString& temporary)>& write) {
    if (target.isEmpty() || !write) return false;
    const QString destination = resolve_target(target);
    temporary_file temporary(create_temporary_beside(destination));
    if (temporary.path().isEmpty()) return false;
    if (!write(temporary.path())) return false;
    if (!sync_file(temporary.path())) return false;
    if (std::rename(QFile::encodeName(temporary.path()).constData(), QFile::encodeName(destination).constData()) != 0)
        return false;
    temporary.release();
    sync_folder(QFileInfo(destination).absolutePath());
    return true;
}

bool write_file_atomically(const QString& target, const QByteArray& bytes) {
    return write_file_atomically(target, [&bytes](const QString& temporary) {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        if (file.write(bytes) != bytes.size()) return false;
        if (!file.flush()) return false;
        file.close();
        return file.error() == QFileDevice::NoError;
    });
}

bool is_atomic_write_temporary(const QString& file_name) {
    if (!file_name.startsWith('.')) return false;
    const int tilde = file_name.lastIndexOf('~');
    if (tilde < 2) return false;
    const QString suffix = QFileInfo(file_name.mid(1, tilde - 1)).suffix();
    QString digits = file_name.mid(tilde + 1);
    if (!suffix.isEmpty()) {
        if (!digits.endsWith("." + suffix)) return false;
        digits.chop(suffix.size() + 1);
    }
    // The random part: a 32-bit number in lower-case hexadecimal.
    if (digits.isEmpty() || digits.size() > 8) return false;
    for (const QChar c : digits)
        if (!(c.isDigit() || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace kv
