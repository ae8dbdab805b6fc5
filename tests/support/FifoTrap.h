#pragma once
// A FIFO put where a program expects a file. An open that does not guard
// against it blocks until a writer (or reader) comes; so that such a test
// fails instead of hanging, the trap opens the FIFO itself once its time is
// up, which lets every blocked open return, and records that it had to.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {

class FifoTrap {
public:
    explicit FifoTrap(const QString& path, std::chrono::milliseconds timeout = std::chrono::seconds(20))
        : path_(QFile::encodeName(path)), made_(::mkfifo(path_.constData(), 0600) == 0)
    {
        watch_ = std::thread([this, timeout] {
            std::unique_lock lock(mutex_);
            if (done_ || cv_.wait_for(lock, timeout, [this] { return done_; }))
                return;
            sprung_ = true;
            // Opened for reading and writing, a FIFO wakes both kinds of
            // blocked open; again and again, while the code keeps trying.
            while (!done_) {
                const int fd = ::open(path_.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
            }
        });
    }
    FifoTrap(const FifoTrap&) = delete;
    FifoTrap& operator=(const FifoTrap&) = delete;
    ~FifoTrap()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        watch_.join();
    }

    bool Made() const { return made_; }
    // Whether something was still blocked on the FIFO when the time was up
    // (or went on using it after).
    bool Sprung() const
    {
        std::lock_guard lock(mutex_);
        return sprung_;
    }
    // Whether the FIFO still stands where it was put.
    bool StillThere() const
    {
        struct stat st {};
        return ::lstat(path_.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    QByteArray path_;
    bool made_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    bool sprung_ = false;
    std::thread watch_;
};

}  // namespace testenv
