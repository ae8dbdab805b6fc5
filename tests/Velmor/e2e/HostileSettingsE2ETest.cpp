// The real game program on a real X server with settings that a damaged or
// hostile file gave it: a high-score name of twenty megabytes. The game
// starts, shows what it can, and leaves the stored text as it was.
#include "platform/runtime/Settings.h"
#include "tests/support/TestEnv.h"
#include "tests/support/X11Session.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

class HostileSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testenv::RegisterBrowserComponent());
        ASSERT_TRUE(x.Started()) << "Xvfb with openbox did not start";
    }
    void TearDown() override
    {
        if (game.state() != QProcess::NotRunning) {
            game.kill();
            game.waitForFinished(5000);
        }
    }

    bool StartGame()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", x.DisplayName());
        env.insert("XDG_CONFIG_HOME", config.Path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        game.setProcessEnvironment(env);
        game.start(QStringLiteral(VELMOR_EXE), {});
        return game.waitForStarted(5000);
    }
    std::string GameErrors() { return game.readAllStandardError().left(4000).toStdString(); }

    testenv::TempConfigHome config;
    testenv::X11Session x{testenv::X11Session::Manager::Openbox};
    QProcess game;
};

TEST_F(HostileSettings, AHighScoreNameOfTwentyMegabytesShowsCutInTheTitleAndStaysStored)
{
    const QString name = QStringLiteral("Ysolde") + QString(20 * 1024 * 1024, u'e');
    plat::SaveSetting("Velmor", "Game", "Highscorename", name);
    ASSERT_TRUE(StartGame());

    const auto board = x.WaitForWindow(QStringLiteral("High Score:"), 60000);
    ASSERT_TRUE(board.has_value()) << GameErrors();
    // About a thousand characters of the title, then an ellipsis.
    EXPECT_EQ(board->title.size(), 1000);
    EXPECT_TRUE(board->title.startsWith(QStringLiteral("High Score:  1000     Ysoldeeee"))) << board->title.left(60).toStdString();
    EXPECT_TRUE(board->title.endsWith(QStringLiteral("eee\u2026"))) << board->title.right(10).toStdString();
    // Outer 7880 x 7950 twips less the 60-twip frame: the window as ever.
    EXPECT_EQ(board->width, 521);
    EXPECT_EQ(board->height, 526);

    x.RequestClose(*board);
    ASSERT_TRUE(game.waitForFinished(30000));
    EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(game.exitCode(), 0) << GameErrors();
    // The board's close saved its placement and left the name as it was.
    EXPECT_EQ(plat::GetSetting("Velmor", "Game", "Windowstate"), "0");
    const QString stored = plat::GetSetting("Velmor", "Game", "Highscorename");
    EXPECT_TRUE(stored == name) << "stored name of " << stored.size() << " characters, starting "
                                << stored.left(20).toStdString();
}

}  // namespace
