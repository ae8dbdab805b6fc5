// Links and scripts that ask for a new window, clicked with the real mouse
// on a private X server: the page asked for opens in the control itself,
// and a window a script asks for on its own opens nowhere.
#include "tests/platform/web/WebPageFixture.h"

#include "tests/support/X11Application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

auto* const desktop = ::testing::AddGlobalTestEnvironment(new testenv::X11Application);

// Bands 50 pixels high, one under the other, that a click finds by number.
// The title turns "<title> ready" once the page has been drawn, and so can
// be clicked.
QByteArray Bands(const QString& title, const QStringList& bands)
{
    QString html = QStringLiteral("<html><head><title>%1</title><style>"
                                  "div { position: absolute; left: 0; width: 400px; height: 50px; }"
                                  "div > * { display: block; width: 100%; height: 100%; margin: 0; border: 0; padding: 0; }"
                                  "</style></head><body style='margin: 0'>").arg(title);
    for (int i = 0; i < bands.size(); ++i)
        html += QStringLiteral("<div style='top: %1px'>%2</div>").arg(60 * i).arg(bands[i]);
    html += QStringLiteral("<script>requestAnimationFrame(function() { requestAnimationFrame(function() {"
                           " document.title += ' ready'; }); });</script></body></html>");
    return html.toUtf8();
}

class NewWindow : public WebPageFixture {
protected:
    void SetUp() override
    {
        WebPageFixture::SetUp();
        server.AddPage("/links.htm", Bands("Links", {"<a href='/blank.htm' target='_blank'>blank</a>",
                                                     "<a href='/named.htm' target='other'>named</a>",
                                                     "<button onclick=\"window.open('/opened.htm')\">open</button>"}));
        server.AddPage("/blank.htm", testenv::TitledPage("Blank Target"));
        server.AddPage("/named.htm", testenv::TitledPage("Named Target"));
        server.AddPage("/opened.htm", testenv::TitledPage("Opened By Script"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Window(), 10000));
    }

    // Loads a page of bands and waits until it can be clicked.
    void ShowBands(const QString& address)
    {
        Load(address);
        ASSERT_TRUE(testenv::WaitUntil([&] { return brw().LocationName().endsWith(" ready"); }))
            << brw().LocationName().toStdString();
        ForgetEvents();
    }
    void ClickBand(int band) { testenv::X11Application::Click(*brw().Widget(), QPoint(200, 60 * band + 25)); }

    // Waits a while for a navigation, which must not come.
    bool NavigationCame() { return testenv::WaitUntil([&] { return !before.isEmpty(); }, 1500); }
};

TEST_F(NewWindow, AClickOnEachKindOfNewWindowLinkOpensThePageHereAndBackReturns)
{
    const struct {
        int band;
        const char* path;
        const char* title;
    } links[] = {{0, "/blank.htm", "Blank Target"}, {1, "/named.htm", "Named Target"}, {2, "/opened.htm", "Opened By Script"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.path);
        ShowBands(server.Url("/links.htm"));
        ClickBand(link.band);
        ASSERT_TRUE(testenv::WaitUntil([&] { return downloads > 0; }));
        const QString url = server.Url(link.path);
        EXPECT_EQ(before, QStringList{url});
        EXPECT_EQ(complete, QStringList{url});
        EXPECT_EQ(downloads, 1);
        EXPECT_EQ(brw().LocationURL(), url);
        EXPECT_EQ(brw().LocationName(), link.title);
        EXPECT_EQ(server.Requests(link.path), 1) << "fetched once, for this control only";

        brw().GoBack();
        ASSERT_TRUE(testenv::WaitUntil([&] { return downloads > 1; }));
        EXPECT_EQ(brw().LocationURL(), server.Url("/links.htm"));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(NewWindow, AWindowAScriptAsksForOnItsOwnOpensNowhere)
{
    // On load, by a script's click on a link, and from a timer; then the
    // page shows what the script was given back.
    server.AddPage("/pushy.htm",
                   "<html><head><title>Pushy</title></head><body>"
                   "<a id='l' href='/popup2.htm' target='_blank'>x</a><script>"
                   "var onLoad = window.open('/popup1.htm');"
                   "document.getElementById('l').click();"
                   "setTimeout(function() {"
                   "  var onTimer = window.open('/popup3.htm', 'other');"
                   "  document.title = 'tried ' + (onLoad ? 'open' : 'blocked') + ' ' + (onTimer ? 'open' : 'blocked');"
                   "}, 100);"
                   "</script></body></html>");
    Load(server.Url("/pushy.htm"));
    ForgetEvents();
    ASSERT_TRUE(testenv::WaitUntil([&] { return brw().LocationName().startsWith("tried"); }));
    EXPECT_EQ(brw().LocationName(), "tried blocked blocked");
    EXPECT_FALSE(NavigationCame()) << before.join(' ').toStdString();
    EXPECT_EQ(brw().LocationURL(), server.Url("/pushy.htm"));
    for (const char* popup : {"/popup1.htm", "/popup2.htm", "/popup3.htm"})
        EXPECT_EQ(server.Requests(popup), 0) << popup;
    EXPECT_FALSE(brw().Busy());
}

TEST_F(NewWindow, ANewWindowGoesOnlyWhereALinkOfThePageCouldGo)
{
    // A web page's link cannot lead to a local file, nor run a script in
    // the page that holds its frame, and a new window does not either.
    QTemporaryDir dir;
    const QString local = dir.filePath("local.htm");
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testenv::TitledPage("Local Target"));
    file.close();
    const QString localUrl = QUrl::fromLocalFile(local).toString();
    server.AddPage("/reaching.htm", Bands("Reaching", {"<a href='" + localUrl + "' target='_blank'>file</a>",
                                                       "<a href=\"javascript:document.title='ran'\" target='_blank'>script</a>",
                                                       "<a href='data:text/html,<title>Data</title>' target='_blank'>data</a>"}));
    for (int band = 0; band < 3; ++band) {
        SCOPED_TRACE(band);
        ShowBands(server.Url("/reaching.htm"));
        ClickBand(band);
        EXPECT_FALSE(NavigationCame()) << before.join(' ').toStdString();
        EXPECT_EQ(brw().LocationName(), "Reaching ready");
    }

    // From a local page, the local file is where its links go.
    const QString links = dir.filePath("links.htm");
    QFile page(links);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(Bands("Local Links", {"<a href='local.htm' target='_blank'>file</a>"}));
    page.close();
    ShowBands(links);
    ClickBand(0);
    ASSERT_TRUE(testenv::WaitUntil([&] { return downloads > 0; }));
    EXPECT_EQ(brw().LocationURL(), localUrl);
    EXPECT_EQ(brw().LocationName(), "Local Target");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
