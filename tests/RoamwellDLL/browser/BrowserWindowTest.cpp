// The browser window on a private X server with a window manager, shown as
// the component shows it: its first show, its placement over repeated
// opens and closes with the close box in every order of maximising,
// minimising and restoring, a stored minimised state, a stored size no
// screen holds, the status bar's text where the user can read it, and the
// mouse wheel over the address box.
#include "tests/RoamwellDLL/BrowserFixture.h"

#include "platform/forms/Twips.h"
#include "tests/support/X11Application.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

namespace {

auto* const desktop = ::testing::AddGlobalTestEnvironment(new testenv::X11Application);
namespace placement = RoamwellSettings::Browser;

class BrowserWindow : public BrowserFixture {
protected:
    static testenv::X11Session& X() { return testenv::X11Application::Session(); }
    static unsigned long XId(frmBrowser& b) { return b.Window()->winId(); }

    // Shows the window as the component's Start does, and waits until the
    // window manager has placed it and its first page is in.
    void ShowAndWait(frmBrowser& b)
    {
        const int before = downloads;
        b.Show();
        const long placed = b.WindowState == plat::vbMinimized ? 3 : 1;
        ASSERT_TRUE(testenv::WaitUntil([&] { return X().WmState(XId(b)) == placed; }, 10000));
        if (before == 0 || !b.brwWebBrowser.LocationURL().isEmpty())
            WaitIdle(b, before);
        testenv::Settle(200);
    }
    // The close box, and the close that follows.
    static void CloseBox(frmBrowser& b)
    {
        X().RequestClose({XId(b)});
        ASSERT_TRUE(testenv::WaitUntil([&] { return !b.Loaded(); }, 10000));
    }
    static std::string StoredPlacement()
    {
        const QStringList stored{Stored(placement::Top), Stored(placement::Left), Stored(placement::Height),
                                 Stored(placement::Width), Stored(placement::Windowstate)};
        return stored.join(u' ').toStdString();
    }
    // A control's rectangle in the window's client area (menu bar included).
    static QRect InWindow(frmBrowser& b, QWidget* w) { return QRect(w->mapTo(b.Window(), QPoint(0, 0)), w->size()); }
};

// The private X server's screen (X11Session), in twips.
constexpr float ScreenWidth = 1280 * 15;
constexpr float ScreenHeight = 1024 * 15;

TEST_F(BrowserWindow, AtFirstShowTheLayoutFillsTheRealClientAreaAndTheStatusShows)
{
    Store(RoamwellSettings::Preferences::HomeAddress, server.Url("/home.htm"));
    frmBrowser& b = Browser();
    ShowAndWait(b);
    EXPECT_FLOAT_EQ(b.Height, 7000);
    EXPECT_FLOAT_EQ(b.Width, 9000);

    const QRect client = X().ClientRect(XId(b));
    const QRect bar = InWindow(b, b.statbar.Widget());
    EXPECT_EQ(bar.bottom() + 1, client.height()) << "the status bar ends with the window";
    EXPECT_EQ(bar.width(), client.width());
    EXPECT_EQ(InWindow(b, b.brwWebBrowser.Widget()).bottom() + 1, bar.top()) << "the page reaches the status bar";
    EXPECT_NEAR(b.ScaleHeight(), plat::ToTwips(client.height() - b.Surface()->y()), plat::TwipsPerPixel);

    // "Done" stands clear of the progress bar over the status bar's left end.
    EXPECT_EQ(b.statbar.Panels(1).Text.Get(), QStringLiteral("Done"));
    auto* label = b.statbar.Widget()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
    const int textLeft = InWindow(b, label).left() + label->contentsRect().left() + (label->contentsRect().width() - textWidth) / 2;
    EXPECT_GE(textLeft, InWindow(b, b.progbar.Widget()).right());
    EXPECT_TRUE(errors.empty());
}

TEST_F(BrowserWindow, FiveOpensAndClosesOfTheUntouchedWindowStoreWhatWasLoaded)
{
    Store(RoamwellSettings::Preferences::HomeAddress, server.Url("/home.htm"));
    frmBrowser& b = Browser();
    for (int cycle = 1; cycle <= 5; ++cycle) {
        ShowAndWait(b);
        EXPECT_EQ(X().ClientRect(XId(b)).size(), QSize(596, 463)) << "cycle " << cycle;
        CloseBox(b);
        EXPECT_NEAR(Stored(placement::Top).toFloat(), 400, plat::TwipsPerPixel) << StoredPlacement();
        EXPECT_NEAR(Stored(placement::Left).toFloat(), 100, plat::TwipsPerPixel) << StoredPlacement();
        EXPECT_NEAR(Stored(placement::Height).toFloat(), 7000, plat::TwipsPerPixel) << StoredPlacement();
        EXPECT_NEAR(Stored(placement::Width).toFloat(), 9000, plat::TwipsPerPixel) << StoredPlacement();
        EXPECT_EQ(Stored(placement::Windowstate), "0");
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(BrowserWindow, ClosingInTheNormalStateSavesThePlacementTheUserGaveIt)
{
    Store(RoamwellSettings::Preferences::HomeAddress, server.Url("/home.htm"));
    frmBrowser& b = Browser();
    ShowAndWait(b);
    // Dragged to another corner and sized by the user, through the window manager.
    X().MoveResize(XId(b), QRect(100, 80, 640, 480));
    ASSERT_TRUE(testenv::WaitUntil([&] { return X().ClientRect(XId(b)).size() == QSize(640, 480); }, 5000));
    testenv::Settle(200);
    CloseBox(b);
    EXPECT_EQ(StoredPlacement(), "1200 1500 7260 9660 0");
}

TEST_F(BrowserWindow, ClosingMaximisedSavesTheLastNormalPlacementAndTheNextLoadIsMaximised)
{
    Store(RoamwellSettings::Preferences::HomeAddress, server.Url("/home.htm"));
    frmBrowser& b = Browser();
    ShowAndWait(b);
    X().SetMaximized(XId(b), true);
    ASSERT_TRUE(testenv::WaitUntil([&] { return b.WindowState == plat::vbMaximized; }, 5000));
    ASSERT_TRUE(testenv::WaitUntil([&] { return X().ClientRect(XId(b)).width() > 1200; }, 5000));
    testenv::Settle(200);
    // Laid out across the maximised window.
    EXPECT_EQ(InWindow(b, b.statbar.Widget()).bottom() + 1, X().ClientRect(XId(b)).height());
    CloseBox(b);
    EXPECT_EQ(StoredPlacement(), "400 100 7000 9000 2");

    ShowAndWait(b);
    EXPECT_EQ(b.WindowState, plat::vbMaximized);
    EXPECT_GT(X().ClientRect(XId(b)).width(), 1200);
    CloseBox(b);
    EXPECT_EQ(StoredPlacement(), "400 100 7000 9000 2");
}

TEST_F(BrowserWindow, AStoredMinimisedStateAppliesAtEveryLoadAndStaysInTheTaskbar)
{
    Store(RoamwellSettings::Preferences::HomeAddress, server.Url("/home.htm"));
    Store(placement::Windowstate, "1");
    frmBrowser& b = Browser();
    for (int cycle = 1; cycle <= 3; ++cycle) {
        ShowAndWait(b);
        EXPECT_EQ(b.WindowState, plat::vbMinimized) << "cycle " << cycle;
        // What the component's Surf does after showing it keeps it there too.
        b.ZOrder(0);
        testenv::Settle(200);
        EXPECT_EQ(X().WmState(XId(b)), 3) << "cycle " << cycle;
        EXPECT_NE(X().ActiveWindow(), XId(b)) << "cycle " << cycle;
        CloseBox(b);
        EXPECT_EQ(Stored(placement::Windowstate), "1") << "cycle " << cycle;
    }

    // Restored by the user, it is laid out at its real size.
    ShowAndWait(b);
    X().Restore(XId(b));
    ASSERT_TRUE(testenv::WaitUntil([&] { return b.WindowState == plat::vbNormal && X().WmState(XId(b)) == 1; }, 5000));
    testenv::Settle(300);
    const QRect client = X().ClientRect(XId(b));
    EXPECT_EQ(InWindow(b, b.statbar.Widget()).bottom() + 1, client.height());
    EXPECT_FLOAT_EQ(b.cboAddress.Width, b.ScaleWidth() - 40);
    EXPECT_TRUE(errors.empty());
}

// ---- the placement loaded, kept whatever the user does before closing ----

// What the user does to the window between its load and the close box.
enum class Act { Maximise, Unmaximise, Minimise, Restore };

struct CloseOrder {
    const char* name;
    const char* loadedState;  // the stored "Windowstate"
    std::vector<Act> steps;
    const char* savedState;   // the "Windowstate" the close writes
};

std::ostream& operator<<(std::ostream& out, const CloseOrder& order)
{
    return out << order.name;
}

class BrowserPlacementOrder : public BrowserWindow, public ::testing::WithParamInterface<CloseOrder> {
protected:
    // Has the window manager do what a taskbar or the title bar's buttons
    // do, and waits until the window and the form have both followed.
    static void Do(frmBrowser& b, Act step)
    {
        const unsigned long id = XId(b);
        switch (step) {
        case Act::Maximise:
            X().SetMaximized(id, true);
            ASSERT_TRUE(testenv::WaitUntil(
                [&] { return b.WindowState == plat::vbMaximized && X().ClientRect(id).width() > 1200; }, 5000));
            break;
        case Act::Unmaximise:
            X().SetMaximized(id, false);
            ASSERT_TRUE(testenv::WaitUntil(
                [&] { return b.WindowState == plat::vbNormal && X().ClientRect(id).width() < 1200; }, 5000));
            break;
        case Act::Minimise:
            X().Minimize(id);
            ASSERT_TRUE(testenv::WaitUntil([&] { return b.WindowState == plat::vbMinimized && X().WmState(id) == 3; }, 5000));
            break;
        case Act::Restore:
            X().Restore(id);
            ASSERT_TRUE(testenv::WaitUntil([&] { return b.WindowState != plat::vbMinimized && X().WmState(id) == 1; }, 5000));
            break;
        }
        testenv::Settle(200);  // the window manager's last configure events
    }
};

TEST_P(BrowserPlacementOrder, ClosingWritesThePlacementLoaded)
{
    const CloseOrder& order = GetParam();
    Store(RoamwellSettings::Preferences::HomeAddress, server.Url("/home.htm"));
    Store(placement::Top, "1800");
    Store(placement::Left, "1500");
    Store(placement::Height, "6000");
    Store(placement::Width, "8000");
    Store(placement::Windowstate, order.loadedState);
    // A window instance of its own: the normal placement it records lives
    // as long as the instance, and must come from this load alone.
    ASSERT_FALSE(plat::DefaultInstance<frmBrowser>::Exists());
    frmBrowser& b = Browser();
    ShowAndWait(b);
    for (Act step : order.steps) {
        Do(b, step);
        if (HasFatalFailure())
            return;
    }
    CloseBox(b);
    EXPECT_NEAR(Stored(placement::Top).toFloat(), 1800, plat::TwipsPerPixel) << StoredPlacement();
    EXPECT_NEAR(Stored(placement::Left).toFloat(), 1500, plat::TwipsPerPixel) << StoredPlacement();
    EXPECT_NEAR(Stored(placement::Height).toFloat(), 6000, plat::TwipsPerPixel) << StoredPlacement();
    EXPECT_NEAR(Stored(placement::Width).toFloat(), 8000, plat::TwipsPerPixel) << StoredPlacement();
    EXPECT_EQ(Stored(placement::Windowstate), order.savedState);
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryOrder, BrowserPlacementOrder,
    ::testing::Values(CloseOrder{"OpenedMaximisedClosed", "2", {}, "2"},
                      CloseOrder{"OpenedMaximisedMinimisedClosed", "2", {Act::Minimise}, "1"},
                      CloseOrder{"OpenedMaximisedMinimisedRestoredClosed", "2", {Act::Minimise, Act::Restore}, "2"},
                      CloseOrder{"OpenedMaximisedUnmaximisedClosed", "2", {Act::Unmaximise}, "0"},
                      CloseOrder{"OpenedMinimisedClosed", "1", {}, "1"},
                      CloseOrder{"OpenedMinimisedRestoredClosed", "1", {Act::Restore}, "0"},
                      CloseOrder{"OpenedNormalMinimisedClosed", "0", {Act::Minimise}, "1"},
                      CloseOrder{"OpenedNormalMaximisedClosed", "0", {Act::Maximise}, "2"},
                      CloseOrder{"OpenedNormalMaximisedMinimisedClosed", "0", {Act::Maximise, Act::Minimise}, "1"}),
    [](const ::testing::TestParamInfo<CloseOrder>& info) { return std::string(info.param.name); });

// ---- a stored size that no screen holds ----

TEST_F(BrowserWindow, AStoredSizeBeyondTheScreenIsLimitedToItAndThePageOpens)
{
    Store(RoamwellSettings::Preferences::HomeAddress, server.Url("/home.htm"));
    struct Size {
        const char* height;
        const char* width;
    };
    for (const Size stored : {Size{"2147483647", "9000"}, Size{"7000", "99999999"}, Size{"2147483647", "99999999"}}) {
        SCOPED_TRACE(std::string("stored height ") + stored.height + ", width " + stored.width);
        Store(placement::Height, stored.height);
        Store(placement::Width, stored.width);
        frmBrowser& b = Browser();
        const int before = downloads;
        b.Load();
        // Before the window is shown, and before the page in it is sized.
        EXPECT_LE(b.Height, ScreenHeight);
        EXPECT_LE(b.Width, ScreenWidth);
        EXPECT_LE(b.brwWebBrowser.Widget()->height(), 1024);
        EXPECT_LE(b.brwWebBrowser.Widget()->width(), 1280);
        if (QLatin1String(stored.height) != QLatin1String("7000")) {
            EXPECT_FLOAT_EQ(b.Height, ScreenHeight);
        }
        if (QLatin1String(stored.width) != QLatin1String("9000")) {
            EXPECT_FLOAT_EQ(b.Width, ScreenWidth);
        }
        WaitIdle(b, before);

        b.Show();
        ASSERT_TRUE(testenv::WaitUntil([&] { return X().WmState(XId(b)) == 1; }, 10000));
        testenv::Settle(200);
        EXPECT_EQ(b.Caption.Get(), "Home Page");
        const QRect client = X().ClientRect(XId(b));
        EXPECT_LE(client.width(), 1280);
        EXPECT_LE(client.height(), 1024);
        CloseBox(b);
        // What the close wrote opens without trouble next time.
        EXPECT_LE(Stored(placement::Height).toFloat(), ScreenHeight) << StoredPlacement();
        EXPECT_LE(Stored(placement::Width).toFloat(), ScreenWidth) << StoredPlacement();
    }
    EXPECT_TRUE(errors.empty());
}

// ---- the mouse wheel over the address box ----

class BrowserWheel : public BrowserWindow {
protected:
    // The window on its home page with two more pages in its history.
    frmBrowser& OpenWithHistory()
    {
        frmBrowser& b = Open();
        Surf(b, server.Url("/a.htm"));
        Surf(b, server.Url("/b.htm"));
        b.Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(b.Window(), 20000));
        // The Clicks that lead somewhere: the one that the history's own
        // rewrite raises after each page comes in leads nowhere.
        auto click = b.cboAddress.Click;
        b.cboAddress.Click = [this, &b, click] {
            if (!b.UpdatingAddress)
                ++boxClicks;
            click();
        };
        wheels = std::make_unique<WheelCounter>(wheelsAtTheBox);
        for (QWidget* w : b.cboAddress.Widget()->findChildren<QWidget*>())
            w->installEventFilter(wheels.get());
        b.cboAddress.Widget()->installEventFilter(wheels.get());
        return b;
    }

    static bool FocusInPage(frmBrowser& b)
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* page = b.brwWebBrowser.Widget();
        return focus && (focus == page || page->isAncestorOf(focus));
    }

    // One notch of the wheel over the address box, as a mouse turns it
    // (X button 4 up, 5 down); waits until the box has had it, by which
    // time a Click it raised has started its navigation.
    void WheelOverTheAddressBox(frmBrowser& b, int button)
    {
        QWidget& box = *b.cboAddress.Widget();
        const int before = wheelsAtTheBox;
        testenv::X11Application::Click(box, QPoint(box.width() / 3, box.height() / 2), button);
        ASSERT_TRUE(testenv::WaitUntil([&] { return wheelsAtTheBox > before; }, 5000));
    }

    struct WheelCounter : QObject {
        explicit WheelCounter(int& count) : count_(count) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Wheel)
                ++count_;
            return false;
        }
        int& count_;
    };

    int boxClicks = 0;
    int wheelsAtTheBox = 0;
    std::unique_ptr<WheelCounter> wheels;
};

TEST_F(BrowserWheel, AWheelTurnOverTheAddressBoxWithTheFocusInThePageGoesNowhere)
{
    frmBrowser& b = OpenWithHistory();
    // The user clicks into the page: the keyboard focus is there.
    QWidget& page = *b.brwWebBrowser.Widget();
    testenv::X11Application::Click(page, QPoint(page.width() / 2, page.height() / 2));
    ASSERT_TRUE(testenv::WaitUntil([&] { return FocusInPage(b); }, 5000));
    navigations.clear();
    const int aRequests = server.Requests("/a.htm");
    const int homeRequests = server.Requests("/home.htm");

    WheelOverTheAddressBox(b, 5);  // down, towards the older pages
    WheelOverTheAddressBox(b, 5);
    WheelOverTheAddressBox(b, 4);
    EXPECT_EQ(boxClicks, 0);
    EXPECT_EQ(b.cboAddress.Text.Get(), server.Url("/b.htm"));
    EXPECT_FALSE(b.tmrTimer.Enabled.Get()) << "a navigation started";
    EXPECT_EQ(b.brwWebBrowser.LocationURL(), server.Url("/b.htm"));
    EXPECT_EQ(History(b), (QStringList{server.Url("/b.htm"), server.Url("/a.htm"), server.Url("/home.htm")}));
    EXPECT_TRUE(FocusInPage(b));
    EXPECT_TRUE(navigations.isEmpty()) << qPrintable(navigations.join(u' '));
    EXPECT_EQ(server.Requests("/a.htm"), aRequests);
    EXPECT_EQ(server.Requests("/home.htm"), homeRequests);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BrowserWheel, AWheelTurnOverTheFocusedAddressBoxGoesToTheNextEntry)
{
    frmBrowser& b = OpenWithHistory();
    b.cboAddress.SetFocus();
    ASSERT_TRUE(testenv::WaitUntil([&] { return b.cboAddress.Widget()->hasFocus(); }, 5000));
    navigations.clear();
    const int before = downloads;

    WheelOverTheAddressBox(b, 5);
    WaitIdle(b, before);
    EXPECT_EQ(boxClicks, 1);
    EXPECT_EQ(navigations, QStringList{server.Url("/a.htm")});
    EXPECT_EQ(b.brwWebBrowser.LocationURL(), server.Url("/a.htm"));
    EXPECT_EQ(History(b).first(), server.Url("/a.htm"));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
