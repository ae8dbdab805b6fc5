#include "platform/desktop/Shell.h"
#include "platform/runtime/Errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace plat;

namespace {

int ShellError(const QString& program, const QStringList& args = {})
{
    try {
        Shell(program, args);
    } catch (const RuntimeError& e) {
        return e.Number();
    }
    return 0;
}

}  // namespace

TEST(Shell, StandInStarterSeesProgramAndArguments)
{
    QString program;
    QStringList args;
    SetProcessStarter([&](const QString& p, const QStringList& a) {
        program = p;
        args = a;
        return 4242LL;
    });
    EXPECT_EQ(Shell("/opt/velmor/Velmor", {"--restart"}, 1), 4242);
    EXPECT_EQ(program, "/opt/velmor/Velmor");
    EXPECT_EQ(args, QStringList{"--restart"});
    SetProcessStarter({});
    EXPECT_EQ(ShellError("/no/such/program/anywhere"), ErrFileNotFound);  // the real starter is back
}

TEST(Shell, MissingProgramRaisesFileNotFound)
{
    EXPECT_EQ(ShellError("/no/such/program/anywhere"), ErrFileNotFound);
    EXPECT_EQ(ShellError("no-such-program-on-the-path-velmor"), ErrFileNotFound);
    EXPECT_EQ(ShellError(""), ErrFileNotFound);
    QTemporaryDir dir;
    EXPECT_EQ(ShellError(dir.path()), ErrFileNotFound);  // a folder is no program
}

TEST(Shell, ArgumentsReachTheProgramWithoutAShell)
{
    const QString touch = QStandardPaths::findExecutable("touch");
    ASSERT_FALSE(touch.isEmpty());
    QTemporaryDir dir;
    // A shell would split the spaces, cut at the semicolon, run the $(...) and expand the *. Here
    // the whole text must arrive as a single argument.
    const QString name = dir.path() + "/a b;c $(echo x) *";
    const long long pid = Shell(touch, {name});
    EXPECT_GT(pid, 0);

    QElapsedTimer waited;
    waited.start();
    // touch runs on its own, so the test polls for up to 10 s for the file to appear.
    while (!QFileInfo::exists(name) && waited.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(name));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // nothing was expanded
}
