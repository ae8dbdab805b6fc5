// The real game program on a real X server with settings that a damaged or
// hostile file gave it: a high-score name of twenty megabytes, and a stored
// browser size that no screen holds. The game starts, shows what it can,
// opens its help, and leaves the stored texts as they were unless it saves
// them itself.
#include "platform/settings/Settings.h"
#include "tests/support/TestEnv.h"
#include "tests/support/X11Session.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <X11/Xlib.h>  // last: its macros (None, Status) meet nothing after it

namespace {

// The private X server's screen (X11Session), in pixels and in twips.
constexpr int ScreenWidthPixels = 1280;
constexpr int ScreenHeightPixels = 1024;
constexpr float ScreenWidth = ScreenWidthPixels * 15;
constexpr float ScreenHeight = ScreenHeightPixels * 15;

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

    // Waits until the condition holds, or the time is up; says whether it holds.
    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Menus open in windows that the window manager leaves alone: their
    // number on the screen tells when a popup menu is up.
    int UnmanagedWindowsShown()
    {
        ::Display* d = x.Display();
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
            return 0;
        int shown = 0;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(d, children[i], &attributes) && attributes.override_redirect &&
                attributes.map_state == IsViewable)
                ++shown;
        }
        if (children)
            XFree(children);
        return shown;
    }

    // Help from the board's popup menu, as the user picks it: a right click
    // on "Menu" in the top-left corner, then the menu's last item.
    void ChooseHelp(const testenv::WindowInfo& board)
    {
        const int before = UnmanagedWindowsShown();
        x.Click(board, 20, 6, 3);
        ASSERT_TRUE(WaitFor([&] { return UnmanagedWindowsShown() > before; }, 10000)) << "no popup menu";
        x.PressKey("Up");
        x.PressKey("Return");
    }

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

TEST_F(HostileSettings, AStoredBrowserSizeBeyondTheScreenStillLetsHelpOpen)
{
    plat::SaveSetting("Roamwell", "Browser", "Height", "2147483647");
    plat::SaveSetting("Roamwell", "Browser", "Width", "99999999");
    ASSERT_TRUE(StartGame());
    const auto board = x.WaitForWindow(QStringLiteral("High Score:"), 60000);
    ASSERT_TRUE(board.has_value()) << GameErrors();

    ChooseHelp(*board);
    const auto help = x.WaitForWindow(QStringLiteral("Velmor Help"), 60000);
    ASSERT_TRUE(help.has_value()) << "game " << (game.state() == QProcess::Running ? "running" : "ended") << ": "
                                  << GameErrors();
    EXPECT_LE(help->width, ScreenWidthPixels);
    EXPECT_LE(help->height, ScreenHeightPixels);
    EXPECT_EQ(game.state(), QProcess::Running);

    // Closing the help window saves a size that opens again; the state is
    // the last of the placement it writes.
    x.RequestClose(*help);
    ASSERT_TRUE(WaitFor([] { return plat::GetSetting("Roamwell", "Browser", "Windowstate") == "0"; }, 20000));
    EXPECT_LE(plat::GetSetting("Roamwell", "Browser", "Height").toFloat(), ScreenHeight);
    EXPECT_LE(plat::GetSetting("Roamwell", "Browser", "Width").toFloat(), ScreenWidth);
    EXPECT_EQ(game.state(), QProcess::Running);

    x.RequestClose(*board);
    ASSERT_TRUE(game.waitForFinished(30000));
    EXPECT_EQ(game.exitCode(), 0) << GameErrors();
}

}  // namespace
