// The component's about box as the Help menu shows it, on a private X
// server: its texts, picture and icon, and its two buttons by their keys.
// The environment registered here serves SysInfoTest.cpp too.
#include "tests/RoamwellDLL/ComponentFixture.h"

#include "tests/support/X11Application.h"

#include <QTest>

namespace {

auto* const desktop = ::testing::AddGlobalTestEnvironment(new testenv::X11Application);

class AboutBox : public ComponentFixture {
protected:
    static testenv::X11Session& X() { return testenv::X11Application::Session(); }
    // Shown over the browser window, active, as the Help menu leaves it.
    RoamwellDLL::frmAbout& Shown()
    {
        if (!plat::Default<frmBrowser>().Loaded()) {
            Open().Show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(plat::Default<frmBrowser>().Window(), 10000));
        }
        auto& about = plat::Default<RoamwellDLL::frmAbout>();
        about.Show();
        // Active as the window system has it, the focus on "OK".
        EXPECT_TRUE(testenv::WaitUntil(
            [&] {
                return X().ActiveWindow() == about.Window()->winId() && about.Window()->isActiveWindow() &&
                       about.cmdOK.Widget()->hasFocus();
            },
            10000));
        return about;
    }
};

TEST_F(AboutBox, ShowsTheComponentsOwnNameAndVersion)
{
    plat::App::SetTitle(QStringLiteral("Host Program"));
    plat::App::SetVersion(7, 8, 9);
    RoamwellDLL::frmAbout& about = Shown();
    EXPECT_EQ(about.Caption.Get(), QStringLiteral("About RoamwellDLL"));
    EXPECT_EQ(about.lblTitle.Caption.Get(), QStringLiteral("RoamwellDLL"));
    EXPECT_EQ(about.lblVersion.Caption.Get(), QStringLiteral("Version 1.0.0"));
    EXPECT_FALSE(about.lblDescription.Caption.Get().isEmpty());
    EXPECT_FALSE(about.lblDisclaimer.Caption.Get().isEmpty());
    EXPECT_EQ(about.picIcon.Picture().size(), QSize(139, 214));
    EXPECT_EQ(about.Icon().cacheKey(), plat::Default<frmBrowser>().Icon().cacheKey());
}

TEST_F(AboutBox, EnterAndEscPressOk)
{
    RoamwellDLL::frmAbout& about = Shown();
    X().PressKey("Return");
    ASSERT_TRUE(testenv::WaitUntil([&] { return !about.Loaded(); }, 5000));

    Shown();  // loads it again
    EXPECT_EQ(about.lblVersion.Caption.Get(), QStringLiteral("Version 1.0.0"));
    X().PressKey("Escape");
    ASSERT_TRUE(testenv::WaitUntil([&] { return !about.Loaded(); }, 5000));
    EXPECT_TRUE(messages.empty());
}

TEST_F(AboutBox, AltSAsksForSystemInformationAndHearsItIsUnavailable)
{
    RoamwellDLL::frmAbout& about = Shown();
    X().HoldKey("Alt_L", true);
    X().PressKey("s");
    X().HoldKey("Alt_L", false);
    ASSERT_TRUE(testenv::WaitUntil([&] { return !messages.empty(); }, 5000));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_TRUE(about.Loaded());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
