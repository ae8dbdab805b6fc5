/*
 * Locates each hive file and its root name, and judges whether this process may write the hive.
 * The file must be regular and pass both access(2) and its own mode bits, and its folder must
 * allow writing and searching. A file not yet there is judged by its nearest existing folder.
 */
#include "platform/registry/HiveStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace plat::registry {

QString HivePath(HiveId id)
{
    if (id == HiveId::Machine) {
        const QString over = qEnvironmentVariable("PLAT_MACHINE_HIVE");
        return over.isEmpty() ? QStringLiteral("/etc/registry/machine.reg") : over;
    }
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/registry/user.reg");
}

QString HiveRootName(HiveId id)
{
    return id == HiveId::Machine ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
}

namespace {

bool InGroup(gid_t gid)
{
    if (gid == ::getegid())
        return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    // The list can change between the two calls, so only the count actually returned is searched,
    // and none when the call fails.
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid)
            return true;
    return false;
}

// access(2) lets root write anything; the mode bits are asked as well so that
// a hive made read-only stays read-only for every user.
bool ModeAllowsWrite(const struct stat& st)
{
    // Only the first matching class counts: an owner without S_IWUSR is refused even when group or
    // others may write.
    if (st.st_uid == ::geteuid())
        return st.st_mode & S_IWUSR;
    if (InGroup(st.st_gid))
        return st.st_mode & S_IWGRP;
    return st.st_mode & S_IWOTH;
}

bool FolderWritable(const QByteArray& folder)
{
    struct stat st {};
    return ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.constData(), W_OK | X_OK) == 0 && ModeAllowsWrite(st);
}

}  // namespace

bool HiveWritable(HiveId id)
{
    const QString path = QFileInfo(HivePath(id)).absoluteFilePath();
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    if (::stat(file.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::access(file.constData(), W_OK) != 0 || !ModeAllowsWrite(st))
            return false;
        return FolderWritable(QFile::encodeName(QFileInfo(path).absolutePath()));
    }
    // Not there yet: the nearest existing folder decides whether it can be made.
    QString folder = QFileInfo(path).absolutePath();
    // For a missing ~/.config/registry, for example, ~/.config is tested; the walk stops at /.
    while (!QFileInfo::exists(folder) && folder != QStringLiteral("/"))
        folder = QFileInfo(folder).absolutePath();
    return FolderWritable(QFile::encodeName(folder));
}

}  // namespace plat::registry
