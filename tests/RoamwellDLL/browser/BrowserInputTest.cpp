// The browser window on a real X server, given real keys and clicks: Enter
// in the address box goes to exactly the text typed, once, whatever the
// history holds; an entry picked with the mouse is gone to once; the
// toolbar's seven buttons stand in their order; the indicator leads to the
// maker's site.
#include "tests/RoamwellDLL/BrowserFixture.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/X11Application.h"

#include "platform/forms/Twips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QToolButton>
#include <algorithm>

using namespace modRoamwel;

namespace {

auto* const desktop = ::testing::AddGlobalTestEnvironment(new testenv::X11Application);

class BrowserInput : public BrowserFixture {
protected:
    static testenv::X11Session& X() { return testenv::X11Application::Session(); }

    // The window shown on its home page with two more pages in its history,
    // the focus in the address box. Ticks of the busy poll are counted.
    frmBrowser& OpenWithHistory()
    {
        frmBrowser& b = Open();
        Surf(b, server.Url("/a.htm"));
        Surf(b, server.Url("/b.htm"));
        const auto poll = b.tmrTimer.Tick;
        b.tmrTimer.Tick = [this, poll] {
            poll();
            ++pollTicks;
        };
        b.Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(b.Window(), 20000));
        b.cboAddress.SetFocus();
        EXPECT_TRUE(testenv::WaitUntil([&] { return b.cboAddress.Widget()->hasFocus(); }, 5000));
        return b;
    }

    // Empties the box, types the address, presses Enter and waits for the
    // load. A second navigation would have started before the poll could
    // find the page idle and stop.
    void TypeAndEnter(frmBrowser& b, const QString& address)
    {
        b.cboAddress.Text = QString();
        navigations.clear();
        const int before = downloads;
        X().TypeText(address);
        X().PressKey("Return");
        WaitIdle(b, before);
        EXPECT_FALSE(b.brwWebBrowser.Busy());
    }

    // Shown on its home page only.
    frmBrowser& Shown()
    {
        frmBrowser& b = Open();
        b.Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(b.Window(), 20000));
        return b;
    }

    int pollTicks = 0;
};

TEST_F(BrowserInput, EnterGoesToTheTypedAddressOnceWhateverTheHistoryHolds)
{
    frmBrowser& b = OpenWithHistory();
    ASSERT_EQ(History(b), (QStringList{server.Url("/b.htm"), server.Url("/a.htm"), server.Url("/home.htm")}));
    const int homeRequests = server.Requests("/home.htm");
    const int aRequests = server.Requests("/a.htm");

    // A prefix of an entry is not completed into it.
    TypeAndEnter(b, server.Url("/h"));
    EXPECT_EQ(navigations, QStringList{server.Url("/h")});
    EXPECT_EQ(server.Requests("/h"), 1);
    EXPECT_EQ(server.Requests("/home.htm"), homeRequests);

    // An entry in another case is another address.
    TypeAndEnter(b, server.Url("/A.htm"));
    EXPECT_EQ(navigations, QStringList{server.Url("/A.htm")});
    EXPECT_EQ(server.Requests("/A.htm"), 1);
    EXPECT_EQ(server.Requests("/a.htm"), aRequests);

    // An exact entry that is not the selected one: one navigation, not two.
    TypeAndEnter(b, server.Url("/a.htm"));
    EXPECT_EQ(navigations, QStringList{server.Url("/a.htm")});
    EXPECT_EQ(server.Requests("/a.htm"), aRequests + 1);

    // The selected entry itself, typed again.
    TypeAndEnter(b, server.Url("/a.htm"));
    EXPECT_EQ(navigations, QStringList{server.Url("/a.htm")});
    EXPECT_EQ(server.Requests("/a.htm"), aRequests + 2);
    EXPECT_EQ(History(b), (QStringList{server.Url("/a.htm"), server.Url("/A.htm"), server.Url("/h"),
                                       server.Url("/b.htm"), server.Url("/home.htm")}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(BrowserInput, EnterInAnEmptyBoxGoesNowhereAndTheWindowGoesOn)
{
    frmBrowser& b = OpenWithHistory();
    const QStringList history = History(b);
    b.cboAddress.Text = QString();
    navigations.clear();
    const int ticks = pollTicks;

    X().PressKey("Return");
    // The key started the busy poll, whose first tick found nothing loading.
    ASSERT_TRUE(testenv::WaitUntil([&] { return pollTicks > ticks && !b.tmrTimer.Enabled.Get(); }, 5000));
    EXPECT_FALSE(b.brwWebBrowser.Busy());
    EXPECT_TRUE(navigations.isEmpty());
    EXPECT_EQ(b.Caption.Get(), "Page B");
    EXPECT_EQ(History(b), history);
    EXPECT_TRUE(errors.empty());

    // The box still takes an address and its Enter.
    TypeAndEnter(b, server.Url("/a.htm"));
    EXPECT_EQ(navigations, QStringList{server.Url("/a.htm")});
}

TEST_F(BrowserInput, AnEntryPickedFromTheListWithTheMouseIsGoneToOnce)
{
    frmBrowser& b = OpenWithHistory();
    const int requests = server.Requests("/a.htm");
    const int before = downloads;
    navigations.clear();

    auto* box = qobject_cast<QComboBox*>(b.cboAddress.Widget());
    ASSERT_NE(box, nullptr);
    testenv::X11Application::Click(*box, QPoint(box->width() - 8, box->height() / 2));  // the arrow
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(testenv::WaitUntil([&] { return list->isVisible(); }, 5000));
    const QRect entry = list->visualRect(list->model()->index(1, 0));
    ASSERT_TRUE(entry.isValid());
    testenv::X11Application::Click(*list->viewport(), entry.center());

    WaitIdle(b, before);
    EXPECT_FALSE(b.brwWebBrowser.Busy());
    EXPECT_EQ(navigations, QStringList{server.Url("/a.htm")});
    EXPECT_EQ(server.Requests("/a.htm"), requests + 1);
    // Its arrival selected the top entry again and went nowhere more.
    EXPECT_EQ(History(b), (QStringList{server.Url("/a.htm"), server.Url("/b.htm"), server.Url("/home.htm")}));
    EXPECT_EQ(b.cboAddress.ListIndex, 0);
    EXPECT_EQ(b.cboAddress.Text.Get(), server.Url("/a.htm"));
    EXPECT_TRUE(errors.empty());
}

// Each button clicked where it stands, from the left: the keys come in the
// order the user reads the words under the pictures.
TEST_F(BrowserInput, TheToolbarsSevenButtonsStandInTheirOrder)
{
    frmBrowser& b = Shown();
    QStringList clicked;
    const auto dispatch = b.tbToolBar.ButtonClick;
    b.tbToolBar.ButtonClick = [&](const QString& key) { clicked << key; };
    QWidget* bar = b.tbToolBar.Widget();
    const int width = plat::ToPixels(b.tbToolBar.ButtonWidth());
    for (int i = 0; i < 7; ++i) {
        testenv::X11Application::Click(*bar, QPoint(i * width + width / 2, bar->height() / 2));
        EXPECT_TRUE(testenv::WaitUntil([&] { return clicked.size() > i; }, 5000)) << "button " << i + 1;
    }
    b.tbToolBar.ButtonClick = dispatch;
    const QStringList seven{"Back", "Forward", "Stop", "Refresh", "Home", "Search", "Sitepins"};
    EXPECT_EQ(clicked, seven);

    QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
    std::sort(buttons.begin(), buttons.end(), [](QToolButton* l, QToolButton* r) { return l->x() < r->x(); });
    QStringList words;
    for (QToolButton* button : buttons)
        if (button->isVisible())
            words << button->text();
    EXPECT_EQ(words, seven);
}

TEST_F(BrowserInput, AClickOnTheIndicatorGoesToTheMakersSite)
{
    frmBrowser& b = Shown();
    ASSERT_TRUE(b.picVantle.Visible);
    navigations.clear();
    QWidget* box = b.picVantle.Widget();
    testenv::X11Application::Click(*box, QPoint(box->width() / 2, box->height() / 2));
    ASSERT_TRUE(testenv::WaitUntil([&] { return !navigations.isEmpty(); }, 20000));
    EXPECT_EQ(navigations.first(), RoamwellSettings::MakerSite);
    EXPECT_EQ(b.cboAddress.Text.Get(), RoamwellSettings::MakerSite);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
