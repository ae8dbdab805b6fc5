// Navigation: the status and caption a load shows, the address history,
// what the address box's key handler does with Enter, the busy poll, and
// pages with frames. Real keys and picks: BrowserInputTest.cpp.
#include "tests/RoamwellDLL/BrowserFixture.h"

using namespace modRoamwel;

namespace {

using BrowserNavigation = BrowserFixture;

// Keeps the status part of each recorded step, the text before the first " | ", so "Done | Slow
// Page" gives "Done"; a step without the separator is kept whole.
QStringList Statuses(const QStringList& steps)
{
    QStringList out;
    for (const QString& s : steps)
        out << s.section(QStringLiteral(" | "), 0, 0);
    return out;
}

TEST_F(BrowserNavigation, OneLoadShowsItsStatusAndCaptionInOrder)
{
    frmBrowser& b = Open();
    const QString slow = server.Url("/slow.htm");
    server.AddPage("/slow.htm", testenv::TitledPage("Slow Page", QString(5000, QLatin1Char('.'))));
    // Hold keeps the answer back until Release, so the in-between state ("-Surfing-" caption,
    // Surfing set, indicator drawing) can be seen before the page arrives.
    server.Hold("/slow.htm");
    steps.clear();
    // The count of finished downloads taken here lets WaitIdle wait for this load only; while the
    // page is held it must not move.
    const int before = downloads;

    b.SurfTo(slow);
    EXPECT_EQ(b.cboAddress.Text.Get(), slow);
    // While the page loads: the poll shows it and the indicator draws.
    ASSERT_TRUE(testenv::WaitUntil([&] { return b.Caption.Get() == "-Surfing-" && Surfing; }, 20000));
    ASSERT_TRUE(testenv::WaitUntil([&] { return b.picVantle.FiguresDrawn() > 0; }, 5000));
    EXPECT_TRUE(b.tmrTimer.Enabled);
    EXPECT_EQ(downloads, before);

    server.Release();
    WaitIdle(b, before);
    // One load gives three statuses in this order; the caption half of the last step is the page's
    // title.
    EXPECT_EQ(Statuses(steps), (QStringList{"Surfing to: " + slow, "Site Found: " + slow, "Done"}));
    EXPECT_EQ(steps.last(), "Done | Slow Page");
    EXPECT_EQ(b.Caption.Get(), "Slow Page");
    EXPECT_FALSE(Surfing);
    EXPECT_FALSE(b.tmrTimer.Enabled);
    // The figures stay; the indicator's next ticks add none.
    const int drawn = b.picVantle.FiguresDrawn();
    EXPECT_GT(drawn, 0);
    int ticks = 0;
    // The indicator's handler is wrapped to count its ticks and put back afterwards, so the
    // fixture's later code runs the original handler.
    const auto tick = b.tmrVantle.Tick;
    b.tmrVantle.Tick = [&] {
        tick();
        ++ticks;
    };
    EXPECT_TRUE(testenv::WaitUntil([&] { return ticks >= 2; }, 5000));
    b.tmrVantle.Tick = tick;
    EXPECT_EQ(b.picVantle.FiguresDrawn(), drawn);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BrowserNavigation, ARevisitMovesItsAddressToTheTopWithoutGrowingTheList)
{
    frmBrowser& b = Open();
    Surf(b, server.Url("/a.htm"));
    Surf(b, server.Url("/b.htm"));
    EXPECT_EQ(History(b), (QStringList{server.Url("/b.htm"), server.Url("/a.htm"), server.Url("/home.htm")}));
    // The history lists the newest first; a revisit takes its address out of its old place and
    // puts it on top, so three entries stay three.
    Surf(b, server.Url("/a.htm"));
    EXPECT_EQ(History(b), (QStringList{server.Url("/a.htm"), server.Url("/b.htm"), server.Url("/home.htm")}));
    EXPECT_EQ(b.cboAddress.ListIndex, 0);
    EXPECT_EQ(b.cboAddress.Text.Get(), server.Url("/a.htm"));
}

TEST_F(BrowserNavigation, AnAddressDifferingOnlyInCaseIsAddedAnew)
{
    // Both spellings are served with their own titles, so each load reaches a real page and not an
    // error.
    server.AddPage("/Page.htm", testenv::TitledPage("Upper"));
    server.AddPage("/page.htm", testenv::TitledPage("Lower"));
    frmBrowser& b = Open();
    Surf(b, server.Url("/page.htm"));
    Surf(b, server.Url("/Page.htm"));
    EXPECT_EQ(History(b), (QStringList{server.Url("/Page.htm"), server.Url("/page.htm"), server.Url("/home.htm")}));
}

TEST_F(BrowserNavigation, OnlyTheFirstOfTwoEqualEntriesIsRemoved)
{
    frmBrowser& b = Open();
    Surf(b, server.Url("/b.htm"));
    Surf(b, server.Url("/a.htm"));
    // The extra entry goes to the end; surfing to it then removes only the first equal entry
    // (index 1) and puts the address on top, so the trailing repeat stays and the list keeps four
    // entries.
    b.cboAddress.AddItem(server.Url("/b.htm"));  // a repeat at the end, as Search leaves one
    ASSERT_EQ(History(b), (QStringList{server.Url("/a.htm"), server.Url("/b.htm"), server.Url("/home.htm"),
                                       server.Url("/b.htm")}));
    Surf(b, server.Url("/b.htm"));
    EXPECT_EQ(History(b), (QStringList{server.Url("/b.htm"), server.Url("/a.htm"), server.Url("/home.htm"),
                                       server.Url("/b.htm")}));
}

TEST_F(BrowserNavigation, ThePollStopsItselfAtTheFirstIdleTick)
{
    frmBrowser& b = Open();
    EXPECT_EQ(b.tmrTimer.Interval.Get(), 20);
    b.tmrTimer.Enabled = true;
    b.Caption = QStringLiteral("stale");
    Surfing = true;
    // Fire runs one tick at once, without waiting for the interval; finding the page idle, the
    // tick turns the poll off, puts the page's title back over "stale" and clears Surfing.
    b.tmrTimer.Fire();
    EXPECT_FALSE(b.tmrTimer.Enabled);
    EXPECT_EQ(b.Caption.Get(), "Home Page");
    EXPECT_FALSE(Surfing);
}

// The real Enter key is in BrowserInputTest.cpp; what the key handler does
// with the key after it is only seen here.
TEST_F(BrowserNavigation, KeyPressHandlerLeavesEnterToTheBoxAndAnEmptySurfKeepsTheBoxText)
{
    frmBrowser& b = Open();
    b.cboAddress.Text = QString();
    // The key code is passed as a variable the handler may change; here it stays 13, and the
    // handler has started the busy poll.
    int16_t key = 13;  // Enter
    b.cboAddress_KeyPress(key);
    EXPECT_EQ(key, 13);
    EXPECT_TRUE(b.tmrTimer.Enabled);

    b.cboAddress.Text = server.Url("/a.htm");
    // An empty address makes SurfTo go to the text already in the box, and Busy straight after the
    // call shows that the navigation has begun.
    b.SurfTo(QString());
    EXPECT_EQ(b.cboAddress.Text.Get(), server.Url("/a.htm"));
    EXPECT_TRUE(b.brwWebBrowser.Busy()) << "it goes to the text in the box";
    WaitIdle(b, downloads);
    EXPECT_EQ(b.Caption.Get(), "Page A");
    EXPECT_TRUE(errors.empty());
}

TEST_F(BrowserNavigation, EachFrameOfAPageReportsItsArrival)
{
    // Two frames in one frameset give three arrivals: the page first, then each frame, each with
    // its own "Site Found" status.
    server.AddPage("/frames.htm", "<html><head><title>Framed</title></head><frameset cols='50%,50%'>"
                                  "<frame src='/a.htm'><frame src='/b.htm'></frameset></html>");
    frmBrowser& b = Open();
    arrivals.clear();
    steps.clear();
    Surf(b, server.Url("/frames.htm"));
    ASSERT_EQ(arrivals.size(), 3) << arrivals.join(' ').toStdString();
    EXPECT_EQ(arrivals[0], server.Url("/frames.htm"));
    EXPECT_TRUE(Statuses(steps).contains("Site Found: " + server.Url("/a.htm")));
    EXPECT_TRUE(Statuses(steps).contains("Site Found: " + server.Url("/b.htm")));
    // Each arrival put the page's own address on top, once.
    EXPECT_EQ(History(b), (QStringList{server.Url("/frames.htm"), server.Url("/home.htm")}));
    EXPECT_EQ(b.Caption.Get(), "Framed");
    EXPECT_EQ(steps.last(), "Done | Framed");
}

TEST_F(BrowserNavigation, AFailedLoadIsStillReportedAndKeptInTheHistory)
{
    frmBrowser& b = Open();
    const QString missing = server.Url("/missing.htm");
    // ClosedPort gives a port that nothing listens on, so this load is refused rather than
    // answered.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(testenv::PageServer::ClosedPort());
    Surf(b, missing);
    // A missing page still ends its load with a caption and the "Done" status.
    EXPECT_EQ(b.Caption.Get(), "Not Found");
    EXPECT_EQ(b.statbar.Panels(1).Text.Get(), "Done");
    Surf(b, refused);
    // Both failed addresses enter the history, the newest on top, and the poll has stopped.
    EXPECT_EQ(History(b), (QStringList{refused, missing, server.Url("/home.htm")}));
    EXPECT_FALSE(b.tmrTimer.Enabled);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
