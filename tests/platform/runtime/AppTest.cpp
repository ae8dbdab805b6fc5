/*
 * These tests check how the program ends and what App reports about the running executable. End
 * passes its code to a handler that can be replaced. A handler that throws lets the test see the
 * code without the process ending, and setting an empty handler afterwards restores the default
 * for later tests. The real ending is tested in a separate helper process. App's path, file name
 * and default title are compared with what /proc/self/exe points to. ModuleFile maps an address to
 * the file of the module that holds it.
 */
#include "platform/runtime/App.h"
#include "platform/runtime/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// This is thrown by the test handler to carry End's code back to the catch.
struct Ended {
    int code;
};

}  // namespace

TEST(End, TestHandlerReceivesTheCode)
{
    SetEndHandler([](int code) { throw Ended{code}; });
    try {
        End(7);
        FAIL();
    } catch (const Ended& e) {
        EXPECT_EQ(e.code, 7);
    }
    SetEndHandler({});
}

TEST(End, FlushesOutputAndRunsNoDestructors)
{
    QProcess helper;
    // The helper is expected to exit normally with the code given and to print exactly "bye".
    helper.start(RUNTIME_HELPER, {"end", "3"});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 3);
    EXPECT_EQ(helper.readAllStandardOutput(), "bye");
}

TEST(AppObject, NamesAndFoldersOfTheRunningProgram)
{
    const QFileInfo exe(QFile::symLinkTarget("/proc/self/exe"));
    EXPECT_EQ(App::Path(), exe.absolutePath());
    EXPECT_FALSE(App::Path().endsWith('/'));
    EXPECT_EQ(App::EXEName(), exe.fileName());
    EXPECT_EQ(App::Title(), exe.completeBaseName());
    App::SetTitle("Velmor");
    EXPECT_EQ(App::Title(), "Velmor");
    EXPECT_EQ(App::Major(), 1);
    EXPECT_EQ(App::Minor(), 0);
    EXPECT_EQ(App::Revision(), 0);
    App::SetVersion(2, 3, 4);
    // With version 2.3.4: 2*100 + 3*10 + 4 = 234.
    EXPECT_EQ(App::Major() * 100 + App::Minor() * 10 + App::Revision(), 234);
}

TEST(AppObject, ModuleOfAnAddress)
{
    static int insideTheProgram = 0;
    EXPECT_EQ(ModuleFile(&insideTheProgram), App::ExePath());

    const QString library = ModuleFile(reinterpret_cast<const void*>(&ErrorText));
    EXPECT_EQ(QFileInfo(library).fileName(), "libplat_runtime.so");
    EXPECT_EQ(ModuleFolder(reinterpret_cast<const void*>(&ErrorText)), QFileInfo(library).absolutePath());
    EXPECT_TRUE(QFileInfo(library).isAbsolute());
    // A null address has no module and gives an empty string.
    EXPECT_EQ(ModuleFile(nullptr), QString());
}
