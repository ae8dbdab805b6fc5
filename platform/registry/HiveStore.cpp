/*
 * Keeps one loaded copy of each registry hive per process and reloads it whenever the file
 * changes. Load opens and pins the file, checks it, and parses it either into a whole Hive or only
 * into a HiveIndex; a file that cannot be used reads as an empty hive with a recorded problem.
 * Current gives the up-to-date entry, reloading it when the path or the file's stamp has changed
 * and turning an index into a whole tree on demand. ReadKey uses the index to read only the
 * sections of one key and falls back to a whole load when the file changed underneath. Every
 * function here locks cacheMutex around Current.
 */
#include "platform/registry/HiveStore.h"

#include "platform/files/Diagnostics.h"
#include "platform/registry/HiveCache.h"
#include "platform/registry/Registry.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <future>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace plat::registry {

// Guards cache, reported and the loads that fill them.
std::mutex cacheMutex;

namespace {

// Hive files larger than this are refused as corrupt: no registry grows so
// big, and the tree of one could not be held in memory.
constexpr off_t MaxHiveBytes = off_t(256) << 20;

Loaded cache[2];                                   // by HiveId
WriteFailure lastWriteFailure[2];                  // by HiveId, until a write succeeds
std::set<std::pair<QString, long long>> reported;  // unusable versions already reported
// Counts failed opens and every parse pass, whole or index; HiveLoadCount reports it.
std::atomic<std::uint64_t> loadCount{0};

}  // namespace

int Slot(HiveId id)
{
    // Machine maps to 1 and any other id to 0.
    return id == HiveId::Machine ? 1 : 0;
}

Loaded& Cached(HiveId id)
{
    return cache[Slot(id)];
}

WriteFailure& LastWriteFailure(HiveId id)
{
    return lastWriteFailure[Slot(id)];
}

// Reads exactly length bytes at offset without moving the file position, retrying after a signal
// and after short reads. false with *error 0 means the file ended first; any other failure leaves
// errno in *error.
bool ReadAt(int fd, qint64 offset, qint64 length, char* into, int* error)
{
    while (length > 0) {
        const ssize_t n = ::pread(fd, into, static_cast<size_t>(length), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : 0;
            return false;
        }
        into += n;
        offset += n;
        length -= n;
    }
    return true;
}

namespace {

// Keeps the pin and stamp but leaves an empty hive and no index, so readers see no keys; problem
// and refusal tell callers why.
Loaded Unusable(Loaded out, const QString& problem, std::int32_t refusal)
{
    out.problem = problem;
    out.refusal = refusal;
    out.hive = std::make_shared<Hive>();
    out.index.reset();
    // The file's version, made from its inode, modification time and size: a changed file is
    // reported again, an unchanged one only once.
    const long long version = static_cast<long long>(out.stamp.inode) ^ out.stamp.modifiedNs ^ out.stamp.size;
    if (reported.insert({out.path, version}).second)
        std::fprintf(stderr, "registry: %s; it reads as empty and will not be written\n", qPrintable(problem));
    return out;
}

// Parses the pinned file, whole or into an index, reading no more than the
// size seen, a piece at a time: a big hive is never held whole as text.
ParseResult ParsePinned(const Loaded& entry, const QString& rootName, bool tree, int* readError)
{
    ++loadCount;
    qint64 offset = 0;
    const HiveTextSource source = [&](char* into, qsizetype most) -> qsizetype {
        // Capped at the size fstat saw, so text added since is not read: with 100 bytes seen and
        // 90 already read, a request for 64 gets 10.
        const qint64 n = std::min<qint64>(most, entry.stamp.size - offset);
        if (n > 0 && !ReadAt(entry.pin.Fd(), offset, n, into, readError))
            return *readError ? -1 : 0;  // a file that shrank meanwhile ends there
        offset += n;
        return n;
    };
    // tree decides between the whole hive and an index.
    return tree ? ParseHive(source, rootName) : IndexHive(source, rootName);
}

// Caller holds cacheMutex.
Loaded Load(const QString& path, const QString& rootName, bool tree)
{
    Loaded out;
    out.path = path;
    // O_NONBLOCK keeps the open from waiting on a FIFO; the file type is checked after fstat.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        ++loadCount;
        if (errno == ENOENT || errno == ENOTDIR) {  // a hive nobody wrote yet
            out.hive = std::make_shared<Hive>();
            return out;
        }
        return Unusable(std::move(out), QStringLiteral("%1 cannot be read (%2)").arg(path, SystemErrorText(errno)),
                        ERROR_ACCESS_DENIED);
    }
    // From here every read goes through this descriptor and so sees the file that was opened.
    out.pin = Pin(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Unusable(std::move(out), QStringLiteral("%1 cannot be read (%2)").arg(path, SystemErrorText(errno)),
                        ERROR_ACCESS_DENIED);
    out.stamp = StampOf(st);
    // Directories, devices and FIFOs are refused.
    if (!S_ISREG(st.st_mode))
        return Unusable(std::move(out), QStringLiteral("%1 is not a regular file").arg(path), ERROR_ACCESS_DENIED);
    if (st.st_size > MaxHiveBytes)
        return Unusable(std::move(out),
                        QStringLiteral("%1 is corrupt (%2 bytes, more than a hive may hold)").arg(path).arg(st.st_size),
                        ERROR_REGISTRY_CORRUPT);

    int readError = 0;
    ParseResult parsed = ParsePinned(out, rootName, tree, &readError);
    // A failed read also makes the parse fail; readError tells the two apart, so it is checked
    // first.
    if (readError)
        return Unusable(std::move(out), QStringLiteral("%1 cannot be read (%2)").arg(path, SystemErrorText(readError)),
                        ERROR_ACCESS_DENIED);
    if (!parsed.hive && !parsed.index)
        return Unusable(std::move(out),
                        QStringLiteral("%1 is corrupt (line %2: %3)").arg(path).arg(parsed.line).arg(parsed.reason),
                        ERROR_REGISTRY_CORRUPT);
    if (parsed.hive)
        out.hive = std::make_shared<Hive>(std::move(*parsed.hive));
    else
        out.index = std::make_shared<const HiveIndex>(std::move(*parsed.index));
    return out;
}

}  // namespace

// Reloads the entry when it has not been read, when the hive's path has changed, or when the
// file's stamp no longer matches. With tree, a cached index is replaced by the whole tree, parsed
// from the pinned file. Load always leaves a hive or an index.
Loaded& Current(HiveId id, bool tree)
{
    Loaded& entry = Cached(id);
    const QString path = HivePath(id);
    if (!entry.Read() || entry.path != path || !(entry.stamp == StampOfPath(path))) {
        entry = Load(path, HiveRootName(id), tree);
    } else if (tree && !entry.hive) {
        int readError = 0;
        ParseResult parsed = ParsePinned(entry, HiveRootName(id), true, &readError);
        if (parsed.hive) {
            entry.hive = std::make_shared<Hive>(std::move(*parsed.hive));
            // The tree answers everything the index did, so the index is dropped.
            entry.index.reset();
        } else {  // changed in place since it was indexed
            entry = Load(path, HiveRootName(id), true);
        }
    }
    return entry;
}

std::shared_ptr<const Hive> ReadHive(HiveId id)
{
    std::lock_guard lock(cacheMutex);
    return Current(id, true).hive;
}

std::shared_ptr<const Key> ReadKey(HiveId id, const QString& path)
{
    std::lock_guard lock(cacheMutex);
    // The first try may use the index; the second asks for the whole tree.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Loaded& now = Current(id, attempt > 0);
        if (now.hive) {
            const Key* key = now.hive->Find(path);
            // The pointer shares ownership of the whole hive, so the key outlives a reload of the
            // cache.
            return key ? std::shared_ptr<const Key>(now.hive, key) : nullptr;
        }
        const std::vector<HiveIndex::Span> spans = now.index->SpansOf(path);
        if (spans.empty())
            return now.index->Contains(path) ? std::make_shared<Key>() : nullptr;
        qint64 size = 0;
        for (const HiveIndex::Span& span : spans)
            size += span.length;
        // The key's sections are read into one buffer in file order and parsed as text made only
        // of sections.
        QByteArray text(static_cast<qsizetype>(size), Qt::Uninitialized);
        char* into = text.data();
        bool whole = true;
        int readError = 0;
        for (const HiveIndex::Span& span : spans) {
            whole = whole && ReadAt(now.pin.Fd(), span.offset, span.length, into, &readError);
            into += span.length;
        }
        // What was read is the version indexed unless the file changed in place meanwhile.
        struct stat st {};
        if (whole && ::fstat(now.pin.Fd(), &st) == 0 && StampOf(st) == now.stamp) {
            ParseResult parsed = ParseHiveSections(text, HiveRootName(id));
            if (parsed.hive) {
                Key* key = parsed.hive->Find(path);
                // The key is moved out of the small tree built just for this call.
                return std::make_shared<Key>(key ? std::move(*key) : Key());
            }
        }
        now = Loaded{};  // read the file afresh, whole
    }
    return nullptr;
}

bool KeyExists(HiveId id, const QString& path)
{
    std::lock_guard lock(cacheMutex);
    const Loaded& now = Current(id, false);
    // An index is enough here, so no whole tree is parsed.
    return now.hive ? now.hive->Find(path) != nullptr : now.index->Contains(path);
}

void ReadAhead(HiveId id)
{
    // Kept until the end of the program, whose exit then waits for a read
    // still running rather than take the cache from under it.
    static std::mutex startMutex;
    static std::future<void> reads[2];
    std::lock_guard start(startMutex);
    std::future<void>& read = reads[Slot(id)];
    // Each hive is read ahead at most once per process: the future is never taken, so it stays
    // valid.
    if (read.valid())
        return;
    read = std::async(std::launch::async, [id] {
        std::lock_guard lock(cacheMutex);
        // Fills the cache with at least an index, so the first real read finds it ready.
        Current(id, false);
    });
}

QString HiveProblem(HiveId id, bool forWriting)
{
    const QString path = HivePath(id);
    {
        std::lock_guard lock(cacheMutex);
        const Loaded& now = Current(id, false);
        // A load problem outranks any write failure.
        if (!now.problem.isEmpty())
            return QStringLiteral("the registry hive %1; it reads as empty and was left unchanged").arg(now.problem);
        if (!forWriting)
            return {};
        const WriteFailure& failed = LastWriteFailure(id);
        // A failed write is reported only while it concerns the hive's current path.
        if (failed.path == path && !failed.why.isEmpty())
            return QStringLiteral("the registry hive %1 could not be written (%2)").arg(path, failed.why);
    }
    // Checked after the lock is released.
    if (!HiveWritable(id))
        return QStringLiteral("no write access to the registry hive %1").arg(path);
    return {};
}

std::uint64_t HiveLoadCount()
{
    // Read without cacheMutex, since the counter is atomic.
    return loadCount;
}

}  // namespace plat::registry
