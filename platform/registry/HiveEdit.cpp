#include "platform/registry/HiveStore.h"

#include "platform/files/LockFile.h"
#include "platform/files/ReplaceFile.h"
#include "platform/registry/HiveCache.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

namespace plat::registry {

namespace {

// How long a change waits for another process that holds the hive's lock
// before it gives up, as the settings store does.
constexpr std::chrono::milliseconds LockWait{30000};

// "<hive>.lock" beside the hive: the hive itself is replaced on every
// write, so it cannot carry the lock.
QString LockPath(const QString& hivePath)
{
    return hivePath + QStringLiteral(".lock");
}

// A wait is announced once on stderr, naming the file, so that a tool run
// from a terminal does not sit there without a word.
LockFile LockHive(const QString& hivePath)
{
    const QString lockPath = LockPath(hivePath);
    return LockFile::Take(lockPath, LockWait, [&lockPath] {
        std::fprintf(stderr, "registry: waiting for %s, which another program holds locked (at most %d seconds)\n",
                     qPrintable(PrintableText(lockPath)), int(LockWait.count() / 1000));
        std::fflush(stderr);
    });
}

QString LockProblem(const QString& hivePath, const LockFile& lock)
{
    return QStringLiteral("its lock file %1 %2").arg(LockPath(hivePath), lock.Why());
}

std::int32_t WriteFailed(HiveId id, const QString& path, const QString& why)
{
    std::fprintf(stderr, "registry: cannot write %s: %s\n", qPrintable(path), qPrintable(why));
    std::lock_guard guard(cacheMutex);
    LastWriteFailure(id) = WriteFailure{path, why};
    return ERROR_CANTWRITE;
}

// Writes the hive in memory to its file, atomically. Caller holds the file
// lock and cacheMutex (through `guard`, which this may release).
std::int32_t WriteHiveFile(HiveId id, const QString& path, std::unique_lock<std::mutex>& guard)
{
    Loaded& now = Cached(id);
    QString why;
    const bool written = ReplaceFile(
        path,
        [&](FileWriter& out) {
            return now.hive->WriteText(HiveRootName(id), [&](QByteArrayView piece) { return out.Write(piece); });
        },
        &why);
    if (!written) {
        now = Loaded{};  // the hive in memory holds a change the file lacks
        guard.unlock();
        return WriteFailed(id, path, why);
    }
    LastWriteFailure(id) = WriteFailure{};
    // Keep what was written as the current version; nobody else can have
    // replaced it while we hold the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        now.pin = Pin(fd);
        now.stamp = StampOf(st);
    } else {
        if (fd >= 0)
            ::close(fd);
        now = Loaded{};
    }
    return ERROR_SUCCESS;
}

}  // namespace

}  // namespace plat::registry

namespace plat {

struct RegBatch::State {
    QString paths[2];
    LockFile locks[2];
    bool changed[2] = {false, false};
    QString lockProblems[2];  // why a lock could not be taken: the batch does not wait for it twice
};

}  // namespace plat

namespace plat::registry {

namespace {
thread_local RegBatch::State* batch = nullptr;
}  // namespace

std::int32_t EditHive(HiveId id, const HiveEdit& edit)
{
    const QString path = HivePath(id);
    if (!HiveWritable(id))
        return ERROR_ACCESS_DENIED;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return WriteFailed(id, path, QStringLiteral("its folder cannot be made"));

    // A batch takes the lock at its first change of the hive and keeps it.
    const int slot = Slot(id);
    const bool batched = batch && (!batch->locks[slot].Held() || batch->paths[slot] == path);
    LockFile lock;
    if (!batched || !batch->locks[slot].Held()) {
        if (batched && batch->paths[slot] == path && !batch->lockProblems[slot].isEmpty())
            return WriteFailed(id, path, batch->lockProblems[slot]);
        lock = LockHive(path);
        if (!lock.Held()) {
            const QString problem = LockProblem(path, lock);
            if (batched) {
                batch->paths[slot] = path;
                batch->lockProblems[slot] = problem;
            }
            return WriteFailed(id, path, problem);
        }
        if (batched) {
            batch->paths[slot] = path;
            batch->locks[slot] = std::move(lock);
        }
    }

    std::unique_lock guard(cacheMutex);
    // Whatever another process wrote before we took the lock is in the file
    // now; the hive parsed before serves only while the file is unchanged.
    Loaded& now = Current(id, true);
    if (!now.problem.isEmpty())
        return now.refusal;
    // Readers may still hold the hive handed out before: change a copy then.
    if (now.hive.use_count() > 1)
        now.hive = std::make_shared<Hive>(*now.hive);

    bool changed = false;
    std::int32_t rc = ERROR_SUCCESS;
    try {
        rc = edit(*now.hive, changed);
    } catch (...) {
        now = Loaded{};  // half changed: read the file again next time
        throw;
    }
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    if (batched) {
        batch->changed[slot] = true;
        return ERROR_SUCCESS;
    }
    return WriteHiveFile(id, path, guard);
}

}  // namespace plat::registry

namespace plat {

RegBatch::RegBatch()
{
    if (registry::batch)
        return;  // within another batch, which writes for both
    state_ = std::make_unique<State>();
    registry::batch = state_.get();
}

RegBatch::~RegBatch()
{
    if (!state_)
        return;
    registry::batch = nullptr;
    std::lock_guard guard(registry::cacheMutex);
    for (registry::HiveId id : {registry::HiveId::User, registry::HiveId::Machine})
        if (state_->changed[registry::Slot(id)])
            registry::Cached(id) = registry::Loaded{};  // never written: what the file holds is the hive
}

LONG RegBatch::Commit()
{
    if (!state_)
        return ERROR_SUCCESS;
    LONG rc = ERROR_SUCCESS;
    for (registry::HiveId id : {registry::HiveId::User, registry::HiveId::Machine}) {
        const int slot = registry::Slot(id);
        if (!state_->changed[slot])
            continue;
        std::unique_lock guard(registry::cacheMutex);
        const LONG written = registry::WriteHiveFile(id, state_->paths[slot], guard);
        state_->changed[slot] = false;
        if (rc == ERROR_SUCCESS)
            rc = written;
    }
    for (auto& lock : state_->locks)
        lock = LockFile();
    return rc;
}

}  // namespace plat
