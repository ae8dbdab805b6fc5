#include "platform/settings/Settings.h"

#include "platform/files/FileStamp.h"
#include "platform/files/LockFile.h"
#include "platform/files/ReplaceFile.h"
#include "platform/runtime/Errors.h"
#include "platform/settings/HugePages.h"
#include "platform/settings/IniDocument.h"
#include "platform/settings/IniReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr std::chrono::milliseconds LockWait{30000};
// Far beyond any settings file: a file larger than this is neither read nor
// written.
constexpr qint64 MaxFileBytes = ini::MaxBytes;
// Any change to a file shows in its status-change time, which no program
// can set back. Once that time lies further behind the moment the file was
// read than one tick of the file system's clock, every later change leaves a
// different stamp, so a copy read then stays good for as long as the stamp
// does. Before that, a change within the same tick could keep the stamp, and
// the file is read again to compare. Times without a fraction of a second
// come from a file system that keeps whole seconds.
constexpr qint64 SettledAfterNs = 100'000'000;
constexpr qint64 SettledAfterWholeSecondsNs = 2'000'000'000;

// A settings file kept open for its reader, which reads lines back from it
// at each lookup: only while the file is still the version that was read,
// which its stamp tells.
struct OpenFile {
    int fd = -1;
    FileStamp version;
    bool tracking = true;        // a change of the stamp fails a read
    std::atomic<int> error = 0;  // the errno of the last read that failed, if any

    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }

    qsizetype Read(qint64 offset, char* into, qsizetype most)
    {
        while (true) {
            const ssize_t n = ::pread(fd, into, size_t(most), off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                return -1;
            }
            struct stat st {};
            if (tracking && (::fstat(fd, &st) != 0 || !(StampOf(st) == version)))
                return -1;
            return n;
        }
    }
};

// A settings file as it was read, for its values. A save reads and parses
// the file whole.
struct Snapshot {
    FileStamp stamp;
    bool settled = false;  // no later change can leave the same stamp
    std::shared_ptr<const ini::IniReader> reader;
    std::shared_ptr<OpenFile> file;  // that it reads from, unless it holds the text
};

struct Reading {
    std::shared_ptr<const Snapshot> snapshot;  // none when the file cannot be read
    QString why;                               // then the reason
};

// Every settings file this process has read, as last read, so that a file
// is read once for each change rather than once for each value.
struct Cache {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<const Snapshot>> files;
    QHash<QString, std::shared_future<void>> readsAhead;  // begun by ReadSettingsAhead
    QSet<QString> warned;                                 // unreadable files already reported
};

Cache& Files()
{
    // Never destroyed: a read begun ahead may still be running at exit.
    static Cache* cache = new Cache;
    return *cache;
}

void Keep(const QString& path, std::shared_ptr<const Snapshot> snapshot)
{
    Cache& cache = Files();
    std::lock_guard lock(cache.mutex);
    cache.warned.remove(path);
    if (snapshot)
        cache.files.insert(path, std::move(snapshot));
    else
        cache.files.remove(path);
}

std::shared_ptr<const Snapshot> NoFile()
{
    static const auto none = std::make_shared<const Snapshot>(
        Snapshot{{}, false, std::make_shared<const ini::IniReader>(ini::IniReader::Read(QByteArray())), nullptr});
    return none;
}

QString TooLarge()
{
    return QStringLiteral("Larger than %1 bytes").arg(MaxFileBytes);
}

// The stamp of an open settings file, or nothing, with the reason, when it
// is no file to read settings from.
std::optional<FileStamp> Readable(int fd, QString& why)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = SystemErrorText(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        why = SystemErrorText(EISDIR);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = QStringLiteral("Not a regular file");
        return std::nullopt;
    }
    if (st.st_size > MaxFileBytes) {
        why = TooLarge();
        return std::nullopt;
    }
    return StampOf(st);
}

// The whole file read from an open descriptor, and its stamp; the read is
// tried again while the file changes under it.
std::optional<std::pair<QByteArray, FileStamp>> ReadWhole(int fd, QString& why)
{
    for (int attempt = 0;; ++attempt) {
        const auto before = Readable(fd, why);
        if (!before)
            return std::nullopt;
        const QString tooLarge = TooLarge();
        QByteArray bytes;
        bytes.resize(qsizetype(before->size));
        AdviseHugePages(bytes.data(), size_t(bytes.size()));
        qsizetype got = 0;
        while (true) {
            if (got == bytes.size())  // it grew; one byte beyond the limit tells a file too large
                bytes.resize(std::min<qsizetype>(bytes.size() + 65536, MaxFileBytes + 1));
            const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = SystemErrorText(errno);
                return std::nullopt;
            }
            if (n == 0)
                break;
            got += n;
            if (got > MaxFileBytes) {
                why = tooLarge;
                return std::nullopt;
            }
        }
        bytes.truncate(got);
        struct stat after {};
        if (::fstat(fd, &after) != 0) {
            why = SystemErrorText(errno);
            return std::nullopt;
        }
        if (*before == StampOf(after) || attempt == 2)
            return std::pair{std::move(bytes), StampOf(after)};
    }
}

// The settings file at path as it is now: from the cache while its stamp
// says it is unchanged, read again otherwise. The file is read a piece at a
// time for where its lines are; it is never held whole.
Reading LoadNow(const QString& path)
{
    std::shared_ptr<const Snapshot> cached;
    {
        Cache& cache = Files();
        std::lock_guard lock(cache.mutex);
        cached = cache.files.value(path);
    }
    if (cached && cached->settled && StampOfPath(path) == cached->stamp)
        return {cached, {}};

    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // O_NONBLOCK: a FIFO must not hang us.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            Keep(path, nullptr);
            return {NoFile(), {}};
        }
        return {nullptr, SystemErrorText(errno)};
    }
    auto file = std::make_shared<OpenFile>();
    file->fd = fd;
    std::optional<ini::IniReader> reader;
    // Read again while the file changes under the read; the third time it is
    // taken as it comes.
    for (int attempt = 0; !reader; ++attempt) {
        QString why;
        const auto stamp = Readable(fd, why);
        if (!stamp)
            return {nullptr, why};
        file->version = *stamp;
        file->tracking = attempt < 2;
        try {
            reader = ini::IniReader::Read(
                [file](qint64 offset, char* into, qsizetype most) { return file->Read(offset, into, most); },
                stamp->size);
        } catch (const std::length_error&) {
            return {nullptr, TooLarge()};
        }
        if (!reader && file->error)
            return {nullptr, SystemErrorText(file->error.load())};
    }
    if (!file->tracking) {
        QString why;
        const auto stamp = Readable(fd, why);
        if (!stamp)
            return {nullptr, why};
        file->version = *stamp;
        file->tracking = true;
    }

    const FileStamp& stamp = file->version;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->stamp = stamp;
    const bool wholeSeconds = stamp.modifiedNs % 1'000'000'000 == 0 && stamp.changedNs % 1'000'000'000 == 0;
    snapshot->settled = stamp.changedNs < Nanoseconds(now) - (wholeSeconds ? SettledAfterWholeSecondsNs : SettledAfterNs);
    snapshot->reader = std::make_shared<const ini::IniReader>(std::move(*reader));
    snapshot->file = std::move(file);
    Keep(path, snapshot);
    return {snapshot, {}};
}

// The whole of the settings file at path, for a save: empty when there is
// none, nothing (with the reason) when it cannot be read.
std::optional<QByteArray> ReadFile(const QString& path, QString& why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QByteArray();
        why = SystemErrorText(errno);
        return std::nullopt;
    }
    auto read = ReadWhole(fd, why);
    ::close(fd);
    if (!read)
        return std::nullopt;
    return std::move(read->first);
}

// Waits for a read of the file begun ahead, so that it cannot finish after
// a later read or save.
void AwaitReadAhead(const QString& path)
{
    std::shared_future<void> ahead;
    {
        Cache& cache = Files();
        std::lock_guard lock(cache.mutex);
        ahead = cache.readsAhead.take(path);
    }
    if (ahead.valid())
        ahead.wait();
}

// As LoadNow, once a read of the file begun ahead has finished.
Reading Load(const QString& path)
{
    AwaitReadAhead(path);
    return LoadNow(path);
}

// Says once, until the file can be read again, that its values read as their defaults.
void WarnUnreadable(const QString& app, const QString& path, const QString& why)
{
    {
        Cache& cache = Files();
        std::lock_guard lock(cache.mutex);
        if (cache.warned.contains(path))
            return;
        cache.warned.insert(path);
    }
    std::fprintf(stderr, "%s: the settings file %s cannot be read (%s); its settings read as their defaults\n",
                 qPrintable(app), qPrintable(QDir::toNativeSeparators(path)), qPrintable(why));
    std::fflush(stderr);
}

[[noreturn]] void FileError(const QString& path, const QString& what)
{
    Raise(ErrPathFileAccess, QStringLiteral("%1: the settings file %2 %3")
                                 .arg(ErrorText(ErrPathFileAccess), QDir::toNativeSeparators(path), what));
}

// Read, change and write the file as one step, under a lock shared with every
// other process of this user (threads of this process queue on the mutex).
void Update(const QString& app, const std::function<void(ini::IniDocument&)>& change)
{
    static std::mutex processMutex;
    std::lock_guard guard(processMutex);

    const QString path = SettingsFilePath(app);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        Raise(ErrPathNotFound, QStringLiteral("%1: the settings folder %2 cannot be made")
                                   .arg(ErrorText(ErrPathNotFound), QDir::toNativeSeparators(folder)));

    const QString lockPath = path + QStringLiteral(".lock");
    const LockFile lock = LockFile::Take(lockPath, LockWait);
    if (!lock.Held())
        FileError(path, QStringLiteral("cannot be locked: its lock file %1 %2")
                            .arg(QDir::toNativeSeparators(lockPath), lock.Why()));

    AwaitReadAhead(path);
    QString unreadable;
    const std::optional<QByteArray> before = ReadFile(path, unreadable);
    if (!before)  // replacing a file we cannot read would lose it
        FileError(path, QStringLiteral("cannot be read (%1); it was left as it is").arg(unreadable));
    ini::IniDocument doc = ini::IniDocument::Parse(*before);
    change(doc);
    const QByteArray after = doc.Serialize();
    if (after == *before)
        return;
    if (after.size() > MaxFileBytes)  // it could not be read back
        FileError(path, QStringLiteral("would grow larger than %1 bytes; it was left as it is").arg(MaxFileBytes));
    QString why;
    if (!ReplaceFile(path, [&](FileWriter& out) { return out.Write(after); }, &why))
        FileError(path, QStringLiteral("could not be written (%1)").arg(why));

    // What was just written, as the next read would find it.
    const FileStamp written = StampOfPath(path);
    if (!written.exists) {
        Keep(path, nullptr);
        return;
    }
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->stamp = written;
    snapshot->reader = std::make_shared<const ini::IniReader>(ini::IniReader::Read(after));
    Keep(path, snapshot);
}

}  // namespace

QString SettingsFilePath(const QString& app)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    QString name = app;
    name.replace(u'/', u'_');
    name.replace(QChar(u'\0'), u'_');
    if (name.isEmpty() || name == u"." || name == u"..")
        name.prepend(u'_');
    return base + QStringLiteral("/appsettings/") + name + QStringLiteral(".ini");
}

void ReadSettingsAhead(const QString& app)
{
    const QString path = SettingsFilePath(app);
    Cache& cache = Files();
    std::lock_guard lock(cache.mutex);
    if (!cache.readsAhead.contains(path))
        cache.readsAhead.insert(path, std::async(std::launch::async, [path] { LoadNow(path); }).share());
}

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue)
{
    if (section.isEmpty() || key.isEmpty())
        return defaultValue;
    const QString path = SettingsFilePath(app);
    // A lookup reads lines back from the file; when it has changed since it
    // was read, it is read again.
    QString why;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Reading file = Load(path);
        if (!file.snapshot) {
            WarnUnreadable(app, path, file.why);
            return defaultValue;
        }
        bool failed = false;
        const auto value = file.snapshot->reader->Value(section, key, &failed);
        if (!failed)
            return value.value_or(defaultValue);
        const int error = file.snapshot->file ? file.snapshot->file->error.load() : 0;
        why = error ? SystemErrorText(error) : QStringLiteral("It changed each time it was read");
    }
    WarnUnreadable(app, path, why);
    return defaultValue;
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    if (section.isEmpty() || key.isEmpty())
        Raise(ErrInvalidCall);
    Update(app, [&](ini::IniDocument& doc) { doc.SetValue(section, key, value); });
}

void DeleteSetting(const QString& app, const QString& section, const QString& key)
{
    if (section.isEmpty())
        Raise(ErrInvalidCall);
    if (!QFileInfo::exists(SettingsFilePath(app)))
        return;
    Update(app, [&](ini::IniDocument& doc) {
        if (key.isEmpty())
            doc.RemoveSection(section);
        else
            doc.Remove(section, key);
    });
}

}  // namespace plat
