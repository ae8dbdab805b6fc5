// What the board's four menu commands do once chosen in the popup (setup,
// background colour, about box and help), through the label's mouse-down
// handler with a scripted choice; the real clicks are in tests/Velmor/input.
#include "tests/Velmor/setup/SetupFixture.h"

#include "platform/forms/Twips.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <optional>
#include <vector>

namespace {

// Counts the visible top-level widgets whose object name matches; each match adds its bool as 0 or
// 1, so two open About boxes would give 2.
int VisibleWindowsNamed(const QString& name)
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += w->objectName() == name && w->isVisible();
    return count;
}

}  // namespace

using BoardMenu = SetupTest;

TEST_F(BoardMenu, MenuHandlerWithSetupChosenShowsTheDialogModeless)
{
    frmBoard& board = LoadBoard();
    // The popup handler returns the item a user would pick, so the label's MouseDown runs that
    // item's command without a menu ever appearing.
    plat::Form::SetPopupMenuHandler([&](plat::Menu&) { return &board.mnuSetup; });
    board.lblMenu.MouseDown(plat::vbLeftButton, 0, 0, 0);
    ASSERT_TRUE(plat::DefaultInstance<frmOptions>::Exists());
    EXPECT_TRUE(plat::Default<frmOptions>().IsVisible());
    EXPECT_FALSE(plat::Default<frmOptions>().Window()->isModal());
}

TEST_F(BoardMenu, MenuHandlerWithAColourConfirmedSetsTheBackgroundAndStoresIt)
{
    frmBoard& board = LoadBoard();
    std::vector<std::optional<int32_t>> offered;
    // 0x336699 is 3368601 in decimal, the text the setting is expected to hold afterwards.
    std::optional<int32_t> answer = 0x336699;
    // Records the starting colour of every opening in offered and returns whatever answer holds at
    // that moment, so assigning answer scripts the next confirmation.
    plat::SetColorDialogHandler([&](std::optional<int32_t> initial) {
        offered.push_back(initial);
        return answer;
    });
    plat::Form::SetPopupMenuHandler([&](plat::Menu&) { return &board.mnuBackgroundColor; });

    // The right button opens the same menu as the left button used further down.
    board.lblMenu.MouseDown(plat::vbRightButton, 0, 0, 0);
    EXPECT_EQ(board.BackColor, 0x336699);
    EXPECT_EQ(Stored("Game", "Backcolor"), "3368601");

    answer = 0x0000FF;
    board.lblMenu.MouseDown(plat::vbLeftButton, 0, 0, 0);
    EXPECT_EQ(board.BackColor, 0x0000FF);
    EXPECT_EQ(Stored("Game", "Backcolor"), "255");
    // One entry per opening of the colour dialog, and each is nullopt.
    EXPECT_EQ(offered, (std::vector<std::optional<int32_t>>{std::nullopt, std::nullopt}))
        << "the game gives the dialog no starting colour, not even the last one chosen";
    EXPECT_EQ(board.cdlgOptions.Color, 0x0000FF) << "the control keeps the last colour chosen";
}

TEST_F(BoardMenu, ColourHandlerCancelledChangesAndWritesNothing)
{
    // Stored before the board loads, so the board starts with 32768 as its background.
    Store("Game", "Backcolor", "32768");
    frmBoard& board = LoadBoard();
    std::vector<std::optional<int32_t>> offered;
    // An empty answer is how the handler reports a cancelled dialog.
    std::optional<int32_t> answer;
    plat::SetColorDialogHandler([&](std::optional<int32_t> initial) {
        offered.push_back(initial);
        return answer;
    });

    board.mnuBackgroundColor_Click();  // cancelled as the first choice of the run
    // The background is still the colour the board read from the setting at load.
    EXPECT_EQ(board.BackColor, 32768);
    EXPECT_EQ(Stored("Game", "Backcolor"), "32768");

    answer = 0x123456;
    board.mnuBackgroundColor_Click();
    answer.reset();
    Store("Game", "Backcolor", "99");  // as if changed elsewhere: a cancel must not overwrite it
    board.mnuBackgroundColor_Click();
    EXPECT_EQ(board.BackColor, 0x123456);
    EXPECT_EQ(Stored("Game", "Backcolor"), "99");
    // Three openings, none of them offered a starting colour.
    EXPECT_EQ(offered, (std::vector<std::optional<int32_t>>(3, std::nullopt)));
    EXPECT_EQ(board.cdlgOptions.Color, 0x123456) << "a cancel keeps the colour chosen before";
}

TEST_F(BoardMenu, MenuHandlerWithAboutChosenTwiceShowsOneAboutBox)
{
    frmBoard& board = LoadBoard();
    plat::Form::SetPopupMenuHandler([&](plat::Menu&) { return &board.mnuAbout; });
    board.lblMenu.MouseDown(plat::vbLeftButton, 0, 0, 0);
    frmAbout& about = plat::Default<frmAbout>();
    ASSERT_TRUE(about.IsVisible());

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The centre of the available screen area, in twips, less half the box's size gives the Left
    // and Top of a box centred on the screen.
    const float centredLeft = plat::ToTwips(screen.center().x()) - about.Width / 2;
    const float centredTop = plat::ToTwips(screen.center().y()) - about.Height / 2;
    // A window frame may shift the position the window system reports by a pixel or two.
    constexpr float frameSlack = 45;
    EXPECT_NEAR(about.Left, centredLeft, frameSlack);
    EXPECT_NEAR(about.Top, centredTop, frameSlack);

    // Moving the box off-centre lets the next About tell a fresh centring apart from merely
    // raising the open box.
    about.Move(0, 0);
    board.lblMenu.MouseDown(plat::vbLeftButton, 0, 0, 0);
    EXPECT_EQ(VisibleWindowsNamed("frmAbout"), 1);
    EXPECT_NEAR(about.Left, 0, frameSlack) << "a second About only brings the open box forward";

    // A user close unloads the box, so the next About loads it afresh and centres it again.
    EXPECT_TRUE(about.CloseByUser());
    EXPECT_FALSE(about.IsVisible());
    board.lblMenu.MouseDown(plat::vbLeftButton, 0, 0, 0);
    EXPECT_TRUE(about.IsVisible());
    EXPECT_NEAR(about.Left, centredLeft, frameSlack) << "loaded again, centred again";
    EXPECT_EQ(VisibleWindowsNamed("frmAbout"), 1);
}

TEST_F(BoardMenu, AboutBoxCopiesTheBoardsIconAndWallPicture)
{
    frmBoard& board = LoadBoard();
    board.mnuAbout_Click();
    frmAbout& about = plat::Default<frmAbout>();
    // Equal cache keys mean the box holds the board's own icon and pixmap data, not images that
    // merely look alike.
    EXPECT_EQ(about.Icon().cacheKey(), board.Icon().cacheKey());
    EXPECT_EQ(about.Picture().cacheKey(), board.imgLeft.Picture().cacheKey());
    // The box's inner size in its scale units, twips like its Left and Width.
    EXPECT_FLOAT_EQ(about.ScaleWidth(), 3825);
    EXPECT_FLOAT_EQ(about.ScaleHeight(), 2235);
    EXPECT_FALSE(about.ShowInTaskbar);
}

TEST_F(BoardMenu, AboutBoxShowsNameAndReleaseInTheirFace)
{
    LoadBoard().mnuAbout_Click();
    frmAbout& about = plat::Default<frmAbout>();
    struct Expected { const plat::Label& label; const char* caption; float points; };
    // One pass per label: the title in 24 points and the release line in 8.25 points, both bold
    // white text on a transparent background.
    for (const Expected& e : {Expected{about.Label1, "Velmor v1.2", 24}, Expected{about.Label4, "Release 1", 8.25f}}) {
        EXPECT_EQ(e.label.Caption.Get(), e.caption);
        EXPECT_EQ(e.label.FontName.Get(), "MS Sans Serif") << e.caption;
        EXPECT_TRUE(e.label.FontBold) << e.caption;
        EXPECT_FLOAT_EQ(e.label.FontSize, e.points) << e.caption;
        EXPECT_EQ(e.label.ForeColor, 0xFFFFFF) << e.caption;
        EXPECT_EQ(e.label.BackStyle, plat::vbTransparent) << e.caption;
    }
}

TEST_F(BoardMenu, MenuHandlerWithHelpChosenStartsTheHelpBrowserOnThePageBesideTheProgram)
{
    frmBoard& board = LoadBoard();
    // Cleared first, so any value afterwards can only come from this click.
    qunsetenv("HELP_BROWSER_STANDIN_START");
    plat::Form::SetPopupMenuHandler([&](plat::Menu&) { return &board.mnuHelp; });
    // The middle button opens the menu too.
    board.lblMenu.MouseDown(plat::vbMiddleButton, 0, 0, 0);
    // Start writes its address and flag into this variable, joined by a space: VelmorHelp.htm in
    // the program's folder, and False as the flag.
    EXPECT_EQ(qEnvironmentVariable("HELP_BROWSER_STANDIN_START"), plat::App::Path() + "/VelmorHelp.htm False")
        << "the page beside the program, in a modeless browser window";
}
