/*
 * Answers questions about the running program (its path, file name, title and version) and ends
 * the process. The path comes from the /proc/self/exe link, resolved on the first call and kept.
 * Title and version share one state behind a mutex, so any thread may read or set them. ModuleFile
 * asks the dynamic loader which loaded object holds an address. End copies the end handler out
 * under its lock, runs it, then flushes output and exits without unwinding.
 */
#include "platform/runtime/App.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <dlfcn.h>
#include <iostream>
#include <link.h>
#include <mutex>
#include <unistd.h>

namespace plat {

namespace {

struct AppState {
    std::mutex mutex;
    QString title;
    bool titleSet = false;
    int major = 1;
    int minor = 0;
    int revision = 0;
};

AppState& State()
{
    static AppState state;
    return state;
}

std::mutex endMutex;
EndHandler endHandler;

}  // namespace

QString App::ExePath()
{
    static const QString path = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absoluteFilePath();
    return path;
}

QString App::Path()
{
    return QFileInfo(ExePath()).absolutePath();
}

QString App::EXEName()
{
    return QFileInfo(ExePath()).fileName();
}

QString App::Title()
{
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    // Until SetTitle is called, the title is the program's file name up to its last dot:
    // /opt/tool.bin.x gives tool.bin.
    return s.titleSet ? s.title : QFileInfo(ExePath()).completeBaseName();
}

void App::SetTitle(const QString& title)
{
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    s.title = title;
    s.titleSet = true;
}

int App::Major()
{
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    return s.major;
}

int App::Minor()
{
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    return s.minor;
}

int App::Revision()
{
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    return s.revision;
}

void App::SetVersion(int major, int minor, int revision)
{
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    s.major = major;
    s.minor = minor;
    s.revision = revision;
}

QString ModuleFile(const void* address)
{
    Dl_info info{};
    link_map* map = nullptr;
    // An address inside no loaded object gives an empty string, and ModuleFolder then gives an
    // empty folder.
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return {};
    // The program itself has no name in the loader's list.
    if (!map->l_name || !*map->l_name)
        return App::ExePath();
    const QString name = QFile::decodeName(map->l_name);
    const QString canonical = QFileInfo(name).canonicalFilePath();
    // Symbolic links are resolved; a file with no canonical path (one since removed) falls back to
    // its absolute path.
    return canonical.isEmpty() ? QFileInfo(name).absoluteFilePath() : canonical;
}

QString ModuleFolder(const void* address)
{
    const QString file = ModuleFile(address);
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

void End(int exitCode)
{
    EndHandler handler;
    {
        std::lock_guard lock(endMutex);
        // The handler is called outside the lock, so a handler that calls SetEndHandler does not
        // wait on the lock End already holds.
        handler = endHandler;
    }
    if (handler)
        handler(exitCode);  // a test's handler throws; one that returns ends the process anyway

    // At once: no destructors, no closing events, nothing queued runs.
    std::cout.flush();
    std::cerr.flush();
    // _exit does none of the flushing that exit does, so every C stream is flushed here first.
    std::fflush(nullptr);
    ::_exit(exitCode);
}

void SetEndHandler(EndHandler handler)
{
    std::lock_guard lock(endMutex);
    endHandler = std::move(handler);
}

}  // namespace plat
