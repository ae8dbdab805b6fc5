#pragma once
// An exclusive lock between processes, held on a file of its own beside the
// file it guards (the settings files and the registry hives are replaced on
// every write, so they cannot carry it). The lock is the system's flock on
// that file: it goes when its holder closes the file or dies, so a lock file
// left behind by a program that was killed never blocks anyone, and the file
// itself stays. Whatever stands at the lock file's place is hostile until
// shown otherwise: it is opened without blocking and without following a
// symbolic link, and used only when it is a regular file.

#include "platform/files/Diagnostics.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace plat {

class LockFile {
public:
    enum class Outcome {
        Held,
        Failed,      // it could not be made, opened or locked; Why() gives the system's reason
        NotRegular,  // something other than a regular file stands at its place
        Busy,        // another holder kept it for the whole wait
    };

    // Takes the lock on the file at `path` (made when missing), waiting up
    // to `wait` while another holds it. `waiting` is called once, when a
    // wait begins, so that a caller can say what it waits for.
    static LockFile Take(const QString& path, std::chrono::milliseconds wait,
                         const std::function<void()>& waiting = {});

    LockFile() = default;
    LockFile(LockFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), outcome_(other.outcome_), why_(std::move(other.why_))
    {
    }
    LockFile& operator=(LockFile&& other) noexcept
    {
        if (this != &other) {
            Release();
            fd_ = std::exchange(other.fd_, -1);
            outcome_ = other.outcome_;
            why_ = std::move(other.why_);
        }
        return *this;
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    ~LockFile() { Release(); }

    bool Held() const { return fd_ >= 0; }
    Outcome Result() const { return outcome_; }
    // Why it is not held, to follow the lock file's name in a sentence:
    // "cannot be made (Permission denied)", "is a FIFO, not a regular file".
    const QString& Why() const { return why_; }

private:
    // A lock that is not held, and why.
    static LockFile Failure(Outcome outcome, const QString& why);
    static LockFile NotRegular(mode_t mode);
    // The file at the lock's place, made when missing, open but not yet
    // locked; `opened` says which file it is. Anything there but a regular
    // file is refused.
    static LockFile OpenRegular(const QByteArray& name, struct stat& opened);

    void Release()
    {
        if (fd_ >= 0)
            ::close(fd_);  // lets the lock go
        fd_ = -1;
    }
    int fd_ = -1;
    Outcome outcome_ = Outcome::Failed;
    QString why_;
};

namespace detail {

// "30 seconds", "0.3 seconds".
inline QString WaitText(std::chrono::milliseconds wait)
{
    return QStringLiteral("%1 seconds").arg(double(wait.count()) / 1000.0);
}

// The pauses of a wait for a lock that another holds: short at first, then
// longer, up to its deadline. The first pause tells `waiting`.
class LockWaiter {
public:
    using Clock = std::chrono::steady_clock;

    LockWaiter(std::chrono::milliseconds wait, const std::function<void()>& waiting)
        : deadline_(Clock::now() + wait), waiting_(waiting)
    {
    }

    bool Expired() const { return Clock::now() >= deadline_; }

    // Sleeps for the next pause; false, without sleeping, once the deadline has come.
    bool Pause()
    {
        const auto now = Clock::now();
        if (now >= deadline_)
            return false;
        if (!told_ && waiting_) {
            told_ = true;
            waiting_();
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause_, deadline_ - now));
        pause_ = std::min(pause_ * 2, std::chrono::milliseconds(50));
        return true;
    }

private:
    Clock::time_point deadline_;
    const std::function<void()>& waiting_;
    std::chrono::milliseconds pause_{1};
    bool told_ = false;
};

}  // namespace detail

inline LockFile LockFile::Failure(Outcome outcome, const QString& why)
{
    LockFile lock;
    lock.outcome_ = outcome;
    lock.why_ = why;
    return lock;
}

inline LockFile LockFile::NotRegular(mode_t mode)
{
    return Failure(Outcome::NotRegular, QStringLiteral("is %1, not a regular file").arg(FileKindText(mode)));
}

inline LockFile LockFile::OpenRegular(const QByteArray& name, struct stat& opened)
{
    // Without blocking on a FIFO, nor following a link.
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // A folder, a link or a socket there fails the open: say what it is.
        struct stat there {};
        const bool exists = ::lstat(name.constData(), &there) == 0;
        if (exists && !S_ISREG(there.st_mode))
            return NotRegular(there.st_mode);
        return Failure(Outcome::Failed, QStringLiteral("cannot be %1 (%2)")
                                            .arg(exists ? QStringLiteral("opened") : QStringLiteral("made"),
                                                 SystemErrorText(error)));
    }
    LockFile file;
    file.fd_ = fd;  // closed with `file` unless it becomes the lock
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        return Failure(Outcome::Failed, QStringLiteral("cannot be opened (%1)").arg(SystemErrorText(error)));
    }
    if (!S_ISREG(opened.st_mode))
        return NotRegular(opened.st_mode);
    return file;
}

inline LockFile LockFile::Take(const QString& path, std::chrono::milliseconds wait,
                               const std::function<void()>& waiting)
{
    const QByteArray name = QFile::encodeName(path);
    detail::LockWaiter waiter(wait, waiting);
    const auto busy = [wait] {
        return Failure(Outcome::Busy,
                       QStringLiteral("stayed locked by another program for %1").arg(detail::WaitText(wait)));
    };

    while (true) {
        struct stat opened {};
        LockFile lock = OpenRegular(name, opened);
        if (lock.fd_ < 0)
            return lock;

        while (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error != EWOULDBLOCK)
                return Failure(Outcome::Failed, QStringLiteral("cannot be locked (%1)").arg(SystemErrorText(error)));
            if (!waiter.Pause())
                return busy();
        }

        // A holder that removed or replaced the file let us lock one that is
        // no longer the lock file: the lock counts only on the file there now.
        struct stat current {};
        if (::lstat(name.constData(), &current) == 0 && current.st_dev == opened.st_dev &&
            current.st_ino == opened.st_ino) {
            lock.outcome_ = Outcome::Held;
            return lock;
        }
        if (waiter.Expired())
            return busy();
    }
}

}  // namespace plat
