#pragma once
// Writing a stored file (the settings files, the registry hives): the new
// text goes to a file beside it, reaches the disk, and only then takes the
// old one's place, so that a reader, a crash or a full disk finds either the
// old file whole or the new one whole. A failure says what the system said
// ("No space left on device"), whichever step it met.

#include "platform/files/Diagnostics.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace plat {

// Writes to an open file straight through to the system, keeping the errno
// of the first write that fails.
class FileWriter {
public:
    explicit FileWriter(int fd) : fd_(fd) {}

    // All of `bytes`, or false.
    bool Write(QByteArrayView bytes)
    {
        const char* from = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0 && error_ == 0) {
            const ssize_t n = ::write(fd_, from, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : EIO;
                break;
            }
            from += n;
            left -= n;
        }
        return error_ == 0;
    }
    // The errno of the write that failed; 0 while none has.
    int Error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// Hands the file to `write`, then makes what it wrote reach the disk. False,
// with the system's reason in `why`, when a write or the sync fails.
inline bool WriteAndSync(int fd, const std::function<bool(FileWriter& out)>& write, QString* why)
{
    FileWriter out(fd);
    if (!write(out)) {
        *why = out.Error() ? SystemErrorText(out.Error()) : QStringLiteral("its text could not be made");
        return false;
    }
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            *why = SystemErrorText(errno);
            return false;
        }
    }
    return true;
}

// Replaces the file at `path` with what `write` puts into the writer it is
// handed (false when a write failed). On failure the old file is left as it
// was and `why` says what went wrong.
inline bool ReplaceFile(const QString& path, const std::function<bool(FileWriter& out)>& write, QString* why)
{
    QSaveFile file(path);
    // Unbuffered: every byte goes through our writer, which keeps the errno.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = file.errorString();
        return false;
    }
    if (!WriteAndSync(file.handle(), write, why)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *why = file.errorString();
        return false;
    }
    // Makes the rename itself durable.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace plat
