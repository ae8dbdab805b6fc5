// The lock the settings store and the registry take on a file beside what
// they change: what it waits for, what it never waits for, and how it says
// why it was not taken.

#include "platform/files/LockFile.h"
#include "tests/support/FifoTrap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <csignal>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using plat::LockFile;

namespace {

class LockFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const char* name = "store.ini.lock") const { return dir_.path() + "/" + name; }

    QTemporaryDir dir_;
};

// Counts the calls of a waiting callback and lets a test wait for the first.
class WaitSignal {
public:
    std::function<void()> Callback()
    {
        return [this] {
            std::lock_guard lock(mutex_);
            ++calls_;
            cv_.notify_all();
        };
    }
    bool WaitForCall(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [this] { return calls_ > 0; });
    }
    int Calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int calls_ = 0;
};

}  // namespace

TEST_F(LockFileTest, ALockHeldElsewhereIsWaitedForOnceAnnouncedAndTakenWhenFreed)
{
    LockFile first = LockFile::Take(Path(), 0ms);
    ASSERT_TRUE(first.Held()) << first.Why().toStdString();

    WaitSignal waiting;
    auto second = std::async(std::launch::async, [&] { return LockFile::Take(Path(), 20s, waiting.Callback()); });
    ASSERT_TRUE(waiting.WaitForCall(10s)) << "the second taker never said that it waits";
    EXPECT_EQ(second.wait_for(0ms), std::future_status::timeout) << "taken while the first still held it";

    first = LockFile();  // lets it go
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    const LockFile taken = second.get();
    EXPECT_TRUE(taken.Held()) << taken.Why().toStdString();
    EXPECT_EQ(waiting.Calls(), 1) << "the wait is announced once";
}

TEST_F(LockFileTest, ALockKeptPastTheWaitIsReportedAsBusyWithTheTimeWaited)
{
    const LockFile holder = LockFile::Take(Path(), 0ms);
    ASSERT_TRUE(holder.Held());
    WaitSignal waiting;
    const LockFile late = LockFile::Take(Path(), 300ms, waiting.Callback());
    EXPECT_FALSE(late.Held());
    EXPECT_EQ(late.Result(), LockFile::Outcome::Busy);
    EXPECT_EQ(late.Why(), "stayed locked by another program for 0.3 seconds");
    EXPECT_EQ(waiting.Calls(), 1);
}

TEST_F(LockFileTest, ALockFileLeftByAKilledHolderDoesNotBlock)
{
    // What an earlier version left behind when it was killed: its process
    // number, name and host in a file nobody holds.
    QFile leftover(Path());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("2147483646\nVelmor\nsomehost\n");
    leftover.close();

    // And a holder killed while it held the lock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LockFile held = LockFile::Take(Path(), 0ms);
        const char byte = held.Held() ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, 'y');
    EXPECT_FALSE(LockFile::Take(Path(), 0ms).Held()) << "the living holder keeps it";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    const LockFile lock = LockFile::Take(Path(), 0ms);
    EXPECT_TRUE(lock.Held()) << lock.Why().toStdString();
}

TEST_F(LockFileTest, WhatStandsAtTheLockFilesPlaceIsNamedWithoutBlocking)
{
    {
        testenv::FifoTrap fifo(Path("fifo.lock"));
        ASSERT_TRUE(fifo.Made());
        const LockFile lock = LockFile::Take(Path("fifo.lock"), 10s);
        EXPECT_FALSE(fifo.Sprung()) << "the open blocked on the FIFO";
        EXPECT_EQ(lock.Result(), LockFile::Outcome::NotRegular);
        EXPECT_EQ(lock.Why(), "is a FIFO, not a regular file");
        EXPECT_TRUE(fifo.StillThere());
    }

    ASSERT_TRUE(QDir().mkpath(Path("folder.lock")));
    LockFile lock = LockFile::Take(Path("folder.lock"), 10s);
    EXPECT_EQ(lock.Result(), LockFile::Outcome::NotRegular);
    EXPECT_EQ(lock.Why(), "is a directory, not a regular file");

    // A link is not followed, even to a regular file.
    QFile target(Path("target"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    ASSERT_TRUE(QFile::link(Path("target"), Path("link.lock")));
    lock = LockFile::Take(Path("link.lock"), 10s);
    EXPECT_EQ(lock.Result(), LockFile::Outcome::NotRegular);
    EXPECT_EQ(lock.Why(), "is a symbolic link, not a regular file");

    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(Path("socket.lock"));
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    lock = LockFile::Take(Path("socket.lock"), 10s);
    close(sock);
    EXPECT_EQ(lock.Why(), "is a socket, not a regular file");
}

TEST_F(LockFileTest, ALockFileThatCannotBeMadeSaysTheSystemsReason)
{
    const LockFile lock = LockFile::Take(dir_.path() + "/no folder/store.ini.lock", 10s);
    EXPECT_EQ(lock.Result(), LockFile::Outcome::Failed);
    EXPECT_EQ(lock.Why(), "cannot be made (No such file or directory)");
}

TEST_F(LockFileTest, ALockFileReplacedByItsHolderIsNotTakenOnTheOldFile)
{
    LockFile first = LockFile::Take(Path(), 0ms);
    ASSERT_TRUE(first.Held());

    WaitSignal waiting;
    auto second = std::async(std::launch::async, [&] { return LockFile::Take(Path(), 1500ms, waiting.Callback()); });
    ASSERT_TRUE(waiting.WaitForCall(10s));
    // The first holder removes the lock file and locks a new one in its
    // place before it lets the old one go: the old file locks no more.
    ASSERT_TRUE(QFile::remove(Path()));
    const LockFile renewed = LockFile::Take(Path(), 0ms);
    ASSERT_TRUE(renewed.Held());
    first = LockFile();

    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    const LockFile late = second.get();
    EXPECT_FALSE(late.Held()) << "locked the removed file while the new one was held";
    EXPECT_EQ(late.Result(), LockFile::Outcome::Busy);
}
