// The browser window's commands: the seven toolbar keys (and keys that are
// none of them), the Edit and Help menus and the indicator's click.
#include "tests/RoamwellDLL/ComponentFixture.h"

#include <QMenu>
#include <QMenuBar>

using namespace modRoamwel;

namespace {

// The name mixes a folder separator, spaces, quotes and shell characters, so it reaches the
// browser or the editor unchanged only if nothing splits or expands it; a trip through a shell
// would create the file x that the editor test checks for.
const QString AwkwardName = QStringLiteral("My Pages/pins $(touch x) 'a' \"b\" ;&|`c` %f.htm");

// The fixture saves every environment variable that NoEditorsButTheTests changes, so that each
// test leaves the process environment as it found it.
class Commands : public ComponentFixture {
protected:
    void SetUp() override
    {
        ComponentFixture::SetUp();
        // qgetenv gives a null QByteArray for an unset variable, and TearDown unsets those again
        // instead of setting them to an empty value.
        for (const char* v : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "VISUAL", "EDITOR"})
            saved.emplace_back(v, qgetenv(v));
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        ComponentFixture::TearDown();
    }
    // These text boxes on the form are where the Search and Sitepins commands and the Edit
    // Sitepins item read their addresses.
    static frmPreferences& Prefs() { return frmBrowser::Preferences(); }

    // Only the test's own folders are searched for an editor.
    void NoEditorsButTheTests()
    {
        // PATH names only the test's bin folder, so the only editor that can be found is one the
        // test writes there. The XDG variables point at empty test folders, and VISUAL and EDITOR
        // are removed, so no other route can name an editor.
        qputenv("PATH", Folder(QStringLiteral("bin")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", Folder(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", Folder(QStringLiteral("data-sys")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", Folder(QStringLiteral("config-sys")).toLocal8Bit());
        qunsetenv("VISUAL");
        qunsetenv("EDITOR");
    }
    // mkpath also succeeds when the folder already exists, so calling this twice with one name
    // gives the same usable path.
    QString Folder(const QString& name)
    {
        const QString path = files.path() + u'/' + name;
        QDir().mkpath(path);
        return path;
    }

    // Pairs of a variable name and its value before the test, filled in SetUp and written back in
    // TearDown.
    std::vector<std::pair<const char*, QByteArray>> saved;
};

// The real buttons are clicked in BrowserInputTest.cpp; keys that no button
// has reach the handler only from here.
TEST_F(Commands, ButtonClickHandlerStartsTheBusyPollWhateverTheKey)
{
    frmBrowser& b = Open();
    // No earlier or later page yet.
    for (const QString& key : {QStringLiteral("Back"), QStringLiteral("Forward")}) {
        // The timer is switched off before each click, so finding it on afterwards proves that
        // this click started it.
        b.tmrTimer.Enabled = false;
        b.tbToolBar_ButtonClick(key);
        EXPECT_TRUE(b.tmrTimer.Enabled.Get()) << key.toStdString();
        // With no earlier or later page, Back and Forward load nothing, and Busy stays false.
        EXPECT_FALSE(b.brwWebBrowser.Busy()) << key.toStdString();
    }
    // With an earlier page and a home to go to, keys that are none of the
    // seven words exactly do nothing but start the poll.
    Surf(b, server.Url("/a.htm"));
    // A home address is set so that "HOME" or "Home " would visibly move the window if they were
    // matched loosely. The address box and the history after the loop show that they were not.
    StartAddress = server.Url("/b.htm");
    const QStringList list = History(b);
    for (const QString& key : {QStringLiteral("back"), QStringLiteral("HOME"), QStringLiteral("Home "),
                               QStringLiteral("Print"), QString()}) {
        b.tmrTimer.Enabled = false;
        b.tbToolBar_ButtonClick(key);
        EXPECT_TRUE(b.tmrTimer.Enabled.Get()) << key.toStdString();
        EXPECT_FALSE(b.brwWebBrowser.Busy()) << key.toStdString();
    }
    EXPECT_EQ(b.cboAddress.Text.Get(), server.Url("/a.htm"));
    EXPECT_EQ(History(b), list);
    EXPECT_TRUE(errors.empty());
    // The poll finds nothing loading and stops itself.
    EXPECT_TRUE(testenv::WaitUntil([&] { return !b.tmrTimer.Enabled.Get(); }, 5000));
    EXPECT_EQ(b.Caption.Get(), QStringLiteral("Page A"));
}

TEST_F(Commands, BackForwardAndRefreshStepThroughTheWindowsPages)
{
    frmBrowser& b = Open();
    const QString first = b.brwWebBrowser.LocationURL();
    const QString second = Page(QStringLiteral("second.htm"), QStringLiteral("Second"));
    Surf(b, second);

    int before = downloads;
    // Back goes through the toolbar as a user press, while Forward and Refresh call the handler
    // directly. Both routes must reach the same pages.
    b.tbToolBar.PressByUser(QStringLiteral("Back"));
    WaitIdle(b, before);
    EXPECT_EQ(b.brwWebBrowser.LocationURL(), first);

    before = downloads;
    b.tbToolBar_ButtonClick(QStringLiteral("Forward"));
    WaitIdle(b, before);
    // Page returns a file path and LocationURL a URL, so the path is turned into its file URL
    // before the comparison.
    EXPECT_EQ(b.brwWebBrowser.LocationURL(), FileUrl(second));

    before = downloads;
    b.tbToolBar_ButtonClick(QStringLiteral("Refresh"));
    WaitIdle(b, before);
    EXPECT_EQ(b.brwWebBrowser.LocationURL(), FileUrl(second));
    EXPECT_EQ(b.Caption.Get(), QStringLiteral("Second"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Commands, StopEndsThePollAndClearsSurfingEvenWhenNothingLoads)
{
    frmBrowser& b = Open();
    // A loading state is faked with nothing actually loading. Stop must still end the poll and
    // clear Surfing, and the caption goes back to the open page's title.
    b.Caption = QStringLiteral("-Surfing-");
    b.tmrTimer.Enabled = true;
    Surfing = true;
    b.tbToolBar_ButtonClick(QStringLiteral("Stop"));
    EXPECT_FALSE(b.tmrTimer.Enabled.Get());
    EXPECT_FALSE(Surfing);
    EXPECT_EQ(b.Caption.Get(), QStringLiteral("Home Page"));
}

TEST_F(Commands, HomeGoesToTheStartAddress)
{
    frmBrowser& b = Open();
    const QString home = Page(QStringLiteral("my home.htm"), QStringLiteral("My Home"));
    StartAddress = home;
    const int before = downloads;
    b.tbToolBar_ButtonClick(QStringLiteral("Home"));
    // The address box takes the start address as plain text at once, before the load finishes; the
    // browser's location is then the file URL.
    EXPECT_EQ(b.cboAddress.Text.Get(), home);
    WaitIdle(b, before);
    EXPECT_EQ(b.brwWebBrowser.LocationURL(), FileUrl(home));
}

TEST_F(Commands, SearchAppendsItsAddressEveryTime)
{
    frmBrowser& b = Open();
    const QString search = Page(QStringLiteral("search.htm"), QStringLiteral("Search"));
    Prefs().txtSearch.Text = search;
    for (int i = 0; i < 2; ++i) {
        const int before = downloads;
        b.tbToolBar_ButtonClick(QStringLiteral("Search"));
        WaitIdle(b, before);
    }
    const QStringList list = History(b);
    // At least three entries are expected: the reached URL moved to the top, plus the two appended
    // copies of the plain path.
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list.first(), FileUrl(search));  // the page reached moves to the top
    EXPECT_EQ(list.count(search), 2);          // the appended copies gather at the end
    EXPECT_EQ(list.mid(list.size() - 2), (QStringList{search, search}));

    // An empty search address starts only the poll.
    Prefs().txtSearch.Text = QString();
    // With empty search text the click only starts the poll, and the history stays exactly as it
    // was after the two searches.
    b.tmrTimer.Enabled = false;
    b.tbToolBar_ButtonClick(QStringLiteral("Search"));
    EXPECT_TRUE(b.tmrTimer.Enabled.Get());
    EXPECT_EQ(History(b), list);
}

TEST_F(Commands, SitepinsOpensTheSavedSitesPageAndAnEmptyPathIsNoFailure)
{
    frmBrowser& b = Open();
    const QString pins = Page(AwkwardName, QStringLiteral("Pins"));
    Prefs().txtSitepinFile.Text = pins;
    int before = downloads;
    b.tbToolBar_ButtonClick(QStringLiteral("Sitepins"));
    EXPECT_EQ(b.cboAddress.Text.Get(), pins);
    WaitIdle(b, before);
    EXPECT_EQ(b.Caption.Get(), QStringLiteral("Pins"));

    // An empty sitepin path empties the address box but loads nothing. The caption keeps "Pins"
    // after the poll stops, and no error is raised.
    Prefs().txtSitepinFile.Text = QString();
    b.tbToolBar_ButtonClick(QStringLiteral("Sitepins"));
    EXPECT_TRUE(b.cboAddress.Text.Get().isEmpty());
    EXPECT_FALSE(b.brwWebBrowser.Busy()) << "the empty text goes nowhere";
    EXPECT_TRUE(testenv::WaitUntil([&] { return !b.tmrTimer.Enabled.Get(); }, 5000));
    EXPECT_EQ(b.Caption.Get(), QStringLiteral("Pins"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Commands, TheEditorGetsTheSitepinFileAsOneAbsolutePath)
{
    frmBrowser& b = Open();
    NoEditorsButTheTests();
    const QString gedit = Folder(QStringLiteral("bin")) + QStringLiteral("/gedit");
    // A do-nothing shell script named gedit is placed in the only folder on PATH, so it is the
    // editor the lookup finds.
    Write(gedit, "#!/bin/sh\n", true);

    // A stored path that an editor could take for an option or a command
    // reaches it as the file it names in the current folder.
    for (const QString& stored : {files.path() + u'/' + AwkwardName, QStringLiteral("+!touch x"), QStringLiteral("-R")}) {
        // Launches are counted per stored path, so each path must cause exactly one start.
        starts.clear();
        Prefs().txtSitepinFile.Text = stored;
        b.mnuEditSitepins.RaiseClick();
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].program, gedit);
        // QFileInfo resolves "+!touch x" and "-R" against the current folder, so the editor gets
        // an argument starting with "/", which cannot be read as an option or an editor command.
        // The awkward absolute path passes through as it is.
        EXPECT_EQ(starts[0].arguments, QStringList{QFileInfo(stored).absoluteFilePath()});
        EXPECT_TRUE(starts[0].arguments.first().startsWith(u'/'));
    }
    EXPECT_TRUE(messages.empty());
    // No file x in the current folder shows that the stored text was never run by a shell.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));
}

TEST_F(Commands, WithoutAnyEditorAMessageSaysSoAndTheWindowGoesOn)
{
    frmBrowser& b = Open();
    NoEditorsButTheTests();
    // No gedit has been written yet, so nothing can be found: there is no launch, and exactly one
    // message names the stored path.
    Prefs().txtSitepinFile.Text = QStringLiteral("/somewhere/sitepin.htm");

    b.mnuEditSitepins.RaiseClick();
    EXPECT_TRUE(starts.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].prompt.contains(QStringLiteral("/somewhere/sitepin.htm")));
    EXPECT_TRUE(errors.empty());

    // An editor that is found but will not start ends the same way.
    Write(Folder(QStringLiteral("bin")) + QStringLiteral("/gedit"), "#!/bin/sh\n", true);
    // The launch is recorded and then fails with ErrFileNotFound. The click must turn this into a
    // second message rather than an error.
    plat::SetProcessStarter([this](const QString& program, const QStringList& arguments) -> long long {
        starts.push_back({program, arguments});
        plat::Raise(plat::ErrFileNotFound);
    });
    b.mnuEditSitepins.RaiseClick();
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(errors.empty());

    // The window still navigates after both failures.
    const QString next = Page(QStringLiteral("still.htm"), QStringLiteral("Still Here"));
    Surf(b, next);
    EXPECT_EQ(b.Caption.Get(), QStringLiteral("Still Here"));
}

TEST_F(Commands, HelpfileOpensTheHelpPageBesideTheComponent)
{
    frmBrowser& b = Open();
    const int before = downloads;
    b.mnuHelpfile_Click();
    EXPECT_EQ(b.cboAddress.Text.Get(), ComponentFolder() + QStringLiteral("/helpfile.htm"));
    WaitIdle(b, before);
    EXPECT_EQ(b.Caption.Get(), QStringLiteral("Roamwell Help"));
}

// The menu bar as the user opens it: the File items greyed, Add Sitepin
// hidden, "&Prefrences" spelt as it always was.
TEST_F(Commands, TheMenuBarOffersItsItemsAsDesigned)
{
    frmBrowser& b = Open();
    // Each menu's items are joined into one text, with " (greyed)" added to disabled items, so a
    // single comparison checks their order, their text and whether they are enabled.
    auto* bar = b.Window()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (QAction* menu : bar->actions()) {
        QStringList items;
        for (QAction* item : menu->menu()->actions())
            items << item->text() + (item->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
        menus << menu->text() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    EXPECT_EQ(menus, (QStringList{"&File: &Open (greyed), &Save (greyed), &Print (greyed)",
                                  "&Edit: &Sitepins, &Prefrences", "&Help: &Helpfile, &About"}));
}

TEST_F(Commands, PreferencesAndAboutAreModalAndGoWithTheWindow)
{
    frmBrowser& b = Open();
    // The second callable runs while the first is showing the modal form, and the button it
    // presses ends that modal state.
    WhileModal([&] { b.mnuEditPrefs_Click(); },
               [&] {
                   EXPECT_TRUE(Prefs().IsVisible());
                   EXPECT_EQ(Prefs().Window()->windowModality(), Qt::ApplicationModal);
                   Prefs().cmdCancel.PressByUser();
               });
    EXPECT_FALSE(Prefs().IsVisible());

    auto& about = plat::Default<RoamwellDLL::frmAbout>();
    WhileModal([&] { b.mnuAbout_Click(); },
               [&] {
                   EXPECT_TRUE(about.IsVisible());
                   EXPECT_EQ(about.Window()->windowModality(), Qt::ApplicationModal);
                   about.cmdOK.PressByUser();
               });
    // OK unloads the About form, while Cancel only hid the preferences form.
    EXPECT_FALSE(about.Loaded());

    // Unloading the browser must also destroy both default form instances.
    ASSERT_TRUE(b.Unload());
    EXPECT_FALSE(plat::DefaultInstance<RoamwellDLL::frmAbout>::Exists());
    EXPECT_FALSE(plat::DefaultInstance<frmPreferences>::Exists());
}

}  // namespace
