// Links that ask for a new window, clicked with the real mouse in the real
// browser window on a private X server with a window manager: the page
// opens in the browser window itself, with the status bar, caption and
// address history following it, and the toolbar's Back returns; a window a
// script asks for on its own opens nowhere.
#include "tests/RoamwellDLL/BrowserFixture.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/X11Application.h"

#include <QToolButton>

namespace {

auto* const desktop = ::testing::AddGlobalTestEnvironment(new testenv::X11Application);

// The three kinds of new-window link, each a band 50 pixels high; the title
// gains " ready" once the page has been drawn.
const QByteArray LinksPage =
    "<html><head><title>Links</title><style>"
    "div { position: absolute; left: 0; width: 400px; height: 50px; }"
    "div > * { display: block; width: 100%; height: 100%; margin: 0; border: 0; padding: 0; }"
    "</style></head><body style='margin: 0'>"
    "<div style='top: 0'><a href='/blank.htm' target='_blank'>blank</a></div>"
    "<div style='top: 60px'><a href='/named.htm' target='other'>named</a></div>"
    "<div style='top: 120px'><button onclick=\"window.open('/opened.htm')\">open</button></div>"
    "<script>requestAnimationFrame(function() { requestAnimationFrame(function() {"
    " document.title += ' ready'; }); });</script></body></html>";

class NewWindowInBrowser : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        server.AddPage("/links.htm", LinksPage);
        server.AddPage("/blank.htm", testenv::TitledPage("Blank Target"));
        server.AddPage("/named.htm", testenv::TitledPage("Named Target"));
        server.AddPage("/opened.htm", testenv::TitledPage("Opened By Script"));
    }

    // The browser window shown on its first page, active and drawn.
    frmBrowser& ShowOn(const QString& path)
    {
        frmBrowser& b = Open(path);
        b.Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(b.Window(), 20000));
        return b;
    }
    void WaitDrawn(frmBrowser& b)
    {
        ASSERT_TRUE(testenv::WaitUntil([&] { return b.brwWebBrowser.LocationName().endsWith(" ready"); }))
            << b.brwWebBrowser.LocationName().toStdString();
        steps.clear();
        navigations.clear();
    }
    static void ClickBand(frmBrowser& b, int band)
    {
        testenv::X11Application::Click(*b.brwWebBrowser.Widget(), QPoint(200, 60 * band + 25));
    }
    static void ClickToolbar(frmBrowser& b, const QString& caption)
    {
        for (QToolButton* button : b.tbToolBar.Widget()->findChildren<QToolButton*>())
            if (button->text() == caption) {
                testenv::X11Application::Click(*button, button->rect().center());
                return;
            }
        ADD_FAILURE() << "no toolbar button " << caption.toStdString();
    }
    // The status texts of the steps recorded.
    QStringList Statuses() const
    {
        QStringList texts;
        for (const QString& step : steps)
            texts << step.section(" | ", 0, 0);
        return texts;
    }
};

TEST_F(NewWindowInBrowser, AClickOnANewWindowLinkOpensItHereAsAnyNavigationAndBackReturns)
{
    const struct {
        int band;
        const char* path;
        const char* title;
    } links[] = {{0, "/blank.htm", "Blank Target"}, {1, "/named.htm", "Named Target"}, {2, "/opened.htm", "Opened By Script"}};
    frmBrowser& b = ShowOn("/links.htm");
    const QString linksUrl = server.Url("/links.htm");
    for (const auto& link : links) {
        SCOPED_TRACE(link.path);
        WaitDrawn(b);
        const QString url = server.Url(link.path);
        const int before = downloads;
        ClickBand(b, link.band);
        ASSERT_TRUE(testenv::WaitUntil([&] { return downloads > before && b.Caption.Get() == link.title; }));
        EXPECT_EQ(Statuses(), (QStringList{"Surfing to: " + url, "Site Found: " + url, "Done"}));
        EXPECT_EQ(steps.last(), "Done | " + QString(link.title));
        EXPECT_EQ(History(b).mid(0, 2), (QStringList{url, linksUrl}));

        ClickToolbar(b, "Back");
        ASSERT_TRUE(testenv::WaitUntil([&] { return b.brwWebBrowser.LocationURL() == linksUrl && !b.tmrTimer.Enabled.Get(); }));
        EXPECT_EQ(History(b).first(), linksUrl);
        EXPECT_EQ(b.cboAddress.Text.Get(), linksUrl);
    }
    EXPECT_EQ(History(b).size(), 4) << "each address once";
    EXPECT_TRUE(errors.empty());
}

TEST_F(NewWindowInBrowser, AWindowAScriptAsksForOnItsOwnTakesTheUserNowhere)
{
    server.AddPage("/pushy.htm",
                   "<html><head><title>Pushy</title></head><body><script>"
                   "window.open('/popup1.htm');"
                   "setTimeout(function() { window.open('/popup2.htm', 'other'); document.title = 'Pushy tried'; }, 100);"
                   "</script></body></html>");
    frmBrowser& b = ShowOn("/pushy.htm");
    ASSERT_TRUE(testenv::WaitUntil([&] { return b.brwWebBrowser.LocationName() == "Pushy tried"; }));
    steps.clear();
    EXPECT_FALSE(testenv::WaitUntil([&] { return !steps.isEmpty(); }, 1500)) << steps.join("; ").toStdString();
    EXPECT_EQ(History(b), QStringList{server.Url("/pushy.htm")});
    EXPECT_EQ(b.statbar.Panels(1).Text.Get(), "Done");
    EXPECT_EQ(server.Requests("/popup1.htm") + server.Requests("/popup2.htm"), 0);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
