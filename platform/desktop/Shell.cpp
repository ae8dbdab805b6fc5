/*
 * Starts a program detached through QProcess, or passes it to an installed starter instead; the
 * starter is copied under its mutex and called outside it, and the window style is ignored.
 */
#include "platform/desktop/Shell.h"

#include "platform/runtime/Errors.h"

#include <QProcess>
#include <mutex>

namespace plat {

namespace {

std::mutex starterMutex;
ProcessStarter processStarter;

}  // namespace

long long Shell(const QString& program, const QStringList& arguments, int /*windowStyle*/)
{
    ProcessStarter starter;
    {
        std::lock_guard lock(starterMutex);
        starter = processStarter;
    }
    if (starter)
        return starter(program, arguments);

    qint64 pid = 0;
    // An empty program name or a failed start raises instead of returning a process id.
    if (program.isEmpty() || !QProcess::startDetached(program, arguments, QString(), &pid))
        Raise(ErrFileNotFound);
    return pid;
}

void SetProcessStarter(ProcessStarter starter)
{
    std::lock_guard lock(starterMutex);
    processStarter = std::move(starter);
}

}  // namespace plat
