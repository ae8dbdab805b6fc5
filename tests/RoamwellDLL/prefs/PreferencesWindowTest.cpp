// The preferences form on a private X server with a window manager: the
// style the user picks with the mouse goes back to the stored one whenever
// the form is painted again, that is when another window uncovers it or it
// comes back from the taskbar; the close box only hides it.
#include "tests/RoamwellDLL/ComponentFixture.h"

#include "tests/support/X11Application.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

using namespace modRoamwel;

namespace {

auto* const desktop = ::testing::AddGlobalTestEnvironment(new testenv::X11Application);

class PreferencesWindow : public ComponentFixture {
protected:
    static testenv::X11Session& X() { return testenv::X11Application::Session(); }
    static frmPreferences& Prefs() { return frmBrowser::Preferences(); }
    static unsigned long XId(plat::Form& f) { return f.Window()->winId(); }

    // The preferences form shown over the browser's, as the Edit menu shows it.
    frmPreferences& ShowPreferences()
    {
        StartAddress = Page(QStringLiteral("start.htm"), QStringLiteral("Start"));
        frmBrowser& b = Browser();
        b.Load();
        WaitIdle(b);
        frmPreferences& p = Prefs();
        p.Show();
        EXPECT_TRUE(testenv::WaitUntil([&] { return X().WmState(XId(p)) == 1; }, 10000));
        EXPECT_TRUE(QTest::qWaitForWindowActive(p.Window(), 10000));
        HandledAllFromX(p);
        return p;
    }
    // Picks the bar style with the mouse, as the user does.
    static void ClickBar(frmPreferences& p)
    {
        QWidget* option = p.optionPacedial(1).Widget();
        const QPoint at = option->mapTo(p.Window(), QPoint(8, option->height() / 2));
        X().Click({XId(p)}, at.x(), at.y());
        ASSERT_TRUE(testenv::WaitUntil([&] { return p.optionPacedial(1).Value.Get(); }, 5000));
        HandledAllFromX(p);
    }

    // Returns once the event loop has handled all that the X server sent this
    // program so far, and the paints that asked for: a message sent to the
    // form's window now arrives after all of it.
    static void HandledAllFromX(plat::Form& f)
    {
        struct Marker : QAbstractNativeEventFilter {
            xcb_atom_t type = 0;
            bool seen = false;
            bool nativeEventFilter(const QByteArray& kind, void* message, qintptr*) override
            {
                const auto* event = static_cast<const xcb_generic_event_t*>(message);
                if (kind != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE ||
                    static_cast<const xcb_client_message_event_t*>(message)->type != type)
                    return false;
                seen = true;
                return true;
            }
        } marker;
        Display* d = X().Display();
        marker.type = static_cast<xcb_atom_t>(XInternAtom(d, "ROAMWELL_TEST_MARKER", False));
        qGuiApp->installNativeEventFilter(&marker);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = XId(f);
        event.xclient.message_type = marker.type;
        event.xclient.format = 32;
        XSendEvent(d, XId(f), False, NoEventMask, &event);
        XSync(d, False);
        EXPECT_TRUE(testenv::WaitUntil([&] { return marker.seen; }, 5000));
        qGuiApp->removeNativeEventFilter(&marker);
        // The window system's events behind the marker, then the paints they posted.
        for (int round = 0; round < 2; ++round) {
            bool ran = false;
            QTimer::singleShot(0, [&] { ran = true; });
            EXPECT_TRUE(testenv::WaitUntil([&] { return ran; }, 5000));
        }
    }
};

TEST_F(PreferencesWindow, APaintShowsTheStoredStyleAgain)
{
    frmPreferences& p = ShowPreferences();
    ASSERT_TRUE(PacedialCircle);
    ClickBar(p);
    EXPECT_FALSE(p.optionPacedial(0).Value);
    // The buttons and boxes redrawing themselves (hover, cursor) change nothing.
    p.cmdSave.Widget()->repaint();
    p.txtHome.Widget()->repaint();
    p.optionPacedial(1).Widget()->repaint();
    HandledAllFromX(p);
    EXPECT_TRUE(p.optionPacedial(1).Value);

    // Covered by another window and uncovered: the form's area is painted again.
    const unsigned long cover = X().Cover(X().ClientRect(XId(p)).adjusted(-10, -30, 10, 10));
    HandledAllFromX(p);
    EXPECT_TRUE(p.optionPacedial(1).Value) << "covering alone paints nothing";
    X().Uncover(cover);
    ASSERT_TRUE(testenv::WaitUntil([&] { return p.optionPacedial(0).Value.Get(); }, 5000));
    EXPECT_FALSE(p.optionPacedial(1).Value);
    EXPECT_TRUE(PacedialCircle);
    EXPECT_EQ(Stored("Preferences", "Pacedial"), QStringLiteral("<missing>"));
}

TEST_F(PreferencesWindow, ComingBackFromTheTaskbarShowsTheStoredStyleAgain)
{
    frmPreferences& p = ShowPreferences();
    ClickBar(p);
    X().Minimize(XId(p));
    ASSERT_TRUE(testenv::WaitUntil([&] { return X().WmState(XId(p)) == 3; }, 5000));
    HandledAllFromX(p);
    EXPECT_TRUE(p.optionPacedial(1).Value);
    X().Restore(XId(p));
    ASSERT_TRUE(testenv::WaitUntil([&] { return p.optionPacedial(0).Value.Get(); }, 5000));
    EXPECT_FALSE(p.optionPacedial(1).Value);
}

// The close box acts as Cancel: the form stays loaded, so that its texts go on
// being the search address and saved-sites path the browser window uses.
TEST_F(PreferencesWindow, TheCloseBoxHidesTheFormAndKeepsItsTexts)
{
    frmPreferences& p = ShowPreferences();
    p.txtSitepinFile.TypeByUser(QStringLiteral("/my/pins.htm"));
    X().RequestClose({XId(p)});
    ASSERT_TRUE(testenv::WaitUntil([&] { return X().WmState(XId(p)) != 1; }, 5000));
    EXPECT_FALSE(p.IsVisible());
    EXPECT_TRUE(p.Loaded());
    EXPECT_EQ(p.txtSitepinFile.Text.Get(), QStringLiteral("/my/pins.htm"));
    EXPECT_EQ(Stored("Preferences", "SitepinFile"), QStringLiteral("<missing>"));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
