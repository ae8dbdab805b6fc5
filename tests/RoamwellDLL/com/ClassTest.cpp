// The component's class, made in this process by its own class factory, and
// what its methods do to the thread's browser window: Start, Surf and
// ChangeHieght early- and late-bound.
#include "RoamwellDLL/frmBrowser.h"
#include "RoamwellDLL/modRoamwel.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/DefaultInstance.h"
#include "platform/runtime/Startup.h"
#include "platform/settings/Settings.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestEnv.h"
#include "tests/RoamwellDLL/com/ComponentClient.h"

#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>

// The component's own entry point, linked into this program with its code.
extern "C" plat::HRESULT DllGetClassObject(plat::REFCLSID rclsid, plat::REFIID riid, void** ppv);

using namespace RoamwellDLL;
using componentclient::Start;
using componentclient::Surf;

namespace {

// Each test makes objects through the component's own factory and checks the thread's single
// default frmBrowser. TearDown unloads that window and clears StartAddress, so the next test
// starts with no window loaded and no start address left over.
class RoamwellClass : public ::testing::Test {
protected:
    void SetUp() override { plat::EnsureApplication(); }
    void TearDown() override
    {
        // Unload runs only if the window is loaded, because some tests close it themselves or
        // never load it.
        frmBrowser& browser = plat::Default<frmBrowser>();
        if (browser.Loaded())
            browser.Unload();
        // StartAddress is module state that a Start or a window load sets, and later tests check
        // its value, so it must not carry over between tests.
        modRoamwel::StartAddress.clear();
    }

    // Gets the class factory from the exported DllGetClassObject, then asks it for a _clsRoamwell.
    // It uses EXPECT because gtest's ASSERT cannot be used in a function that returns a value. If
    // a step fails, it returns an empty ComPtr.
    static plat::ComPtr<_clsRoamwell> Create()
    {
        plat::ComPtr<plat::IClassFactory> factory;
        EXPECT_EQ(DllGetClassObject(CLSID_clsRoamwell, plat::IID_IClassFactory, factory.ReleaseAndGetVoidAddress()),
                  plat::S_OK);
        plat::ComPtr<_clsRoamwell> object;
        // With no factory, CreateInstance is skipped and the empty object pointer is returned.
        if (factory) {
            EXPECT_EQ(factory->CreateInstance(nullptr, _clsRoamwell::Iid, object.ReleaseAndGetVoidAddress()),
                      plat::S_OK);
        }
        return object;
    }

    // Builds the page under this test's config directory. Tests hand the returned path to Start
    // and Surf, and compare the window's Caption with the title.
    QString Page(const char* name, const char* title) { return componentclient::Page(config.Path(), name, title); }

    // This is a member so that its directory lasts for the whole test.
    testenv::TempConfigHome config;
};

TEST_F(RoamwellClass, CreatingAnObjectLoadsNoWindow)
{
    auto object = Create();
    ASSERT_TRUE(object);
    EXPECT_FALSE(plat::Default<frmBrowser>().Loaded());
}

TEST_F(RoamwellClass, LateBoundChangeHieghtLoadsTheWindowHiddenAndKeepsItsMinimum)
{
    auto object = Create();
    plat::ComPtr<plat::IDispatch> dispatch;
    // The call goes late-bound, through IDispatch by name with a 16-bit integer, as a script
    // client would make it.
    ASSERT_EQ(object.As(&dispatch), plat::S_OK);
    ASSERT_EQ(plat::CallByName(dispatch.Get(), QStringLiteral("ChangeHieght"), {plat::Variant(std::int16_t(4500))}),
              plat::S_OK);
    frmBrowser& browser = plat::Default<frmBrowser>();
    EXPECT_TRUE(browser.Loaded());
    EXPECT_FALSE(browser.IsVisible());
    EXPECT_FLOAT_EQ(browser.Height, 4500);
    // 2000 is below the window's minimum, so the height is clamped to 3000.
    std::int16_t tooLow = 2000;
    ASSERT_EQ(object->ChangeHieght(&tooLow), plat::S_OK);
    EXPECT_FLOAT_EQ(browser.Height, 3000);
}

TEST_F(RoamwellClass, StartShowsTheClientsPageAndASecondStartOnlyChangesHome)
{
    const QString first = Page("first.htm", "First page");
    const QString second = Page("second.htm", "Second page");
    auto object = Create();
    ASSERT_EQ(Start(object.Get(), first), plat::S_OK);
    frmBrowser& browser = plat::Default<frmBrowser>();
    EXPECT_TRUE(browser.IsVisible());
    // The Caption takes the page's title only once the page has loaded, so WaitUntil polls for it.
    ASSERT_TRUE(testenv::WaitUntil([&] { return browser.Caption.Get() == QLatin1String("First page"); }));

    // A second object drives the same window: a loaded window asks for no page.
    auto other = Create();
    // The window is already loaded, so this Start only replaces StartAddress and starts no
    // navigation.
    ASSERT_EQ(Start(other.Get(), second), plat::S_OK);
    EXPECT_EQ(modRoamwel::StartAddress, second);
    EXPECT_FALSE(browser.brwWebBrowser.Busy()) << "the displayed page stays";
    EXPECT_EQ(browser.Caption.Get(), QLatin1String("First page"));

    // Releasing the objects leaves the window open.
    object.Reset();
    other.Reset();
    EXPECT_TRUE(browser.IsVisible());
}

TEST_F(RoamwellClass, AModalStartReturnsOnlyOnceTheWindowIsClosed)
{
    const QString page = Page("modal.htm", "Modal page");
    auto object = Create();
    frmBrowser& browser = plat::Default<frmBrowser>();
    bool closedWhileStarting = false;
    QString shown;
    // A modal Start runs its own loop until the window closes. This timer fires inside that loop
    // every 5 ms, records the address box, and closes the window as the user would. Start can
    // return only after that close.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (browser.IsVisible()) {
            shown = browser.cboAddress.Text;
            closedWhileStarting = browser.CloseByUser();
        }
    });
    closer.start(5);
    ASSERT_EQ(Start(object.Get(), page, true), plat::S_OK);
    closer.stop();
    EXPECT_TRUE(closedWhileStarting);
    EXPECT_EQ(shown, page);
    EXPECT_FALSE(browser.Loaded());
}

TEST_F(RoamwellClass, SurfLoadsAndShowsTheWindowThenGoesToTheAddress)
{
    const QString home = Page("home.htm", "Home page");
    const QString next = Page("next.htm", "Next page");
    plat::SaveSetting(QStringLiteral("Roamwell"), QStringLiteral("Preferences"), QStringLiteral("HomeAddress"), home);
    frmBrowser& browser = plat::Default<frmBrowser>();
    QStringList asked;  // addresses given to the web page, in order
    // Keeps the window's own BeforeNavigate2 and calls it first, so navigation still works while
    // each address is recorded. Restore puts the original handler back when the scope ends, even
    // after a failed ASSERT.
    const auto navigate = browser.brwWebBrowser.BeforeNavigate2;
    browser.brwWebBrowser.BeforeNavigate2 = [&](const QString& address, bool& cancel) {
        navigate(address, cancel);
        asked << address;
    };
    struct Restore {
        frmBrowser& b;
        std::function<void(const QString&, bool&)> handler;
        ~Restore() { b.brwWebBrowser.BeforeNavigate2 = handler; }
    } restore{browser, navigate};

    auto object = Create();
    ASSERT_EQ(Surf(object.Get(), next), plat::S_OK);
    EXPECT_TRUE(browser.IsVisible());
    // Surf loads the window before it navigates, and that load copies the stored HomeAddress into
    // StartAddress.
    EXPECT_EQ(modRoamwel::StartAddress, home) << "the window's load ran first";
    EXPECT_EQ(browser.cboAddress.Text.Get(), next);
    ASSERT_TRUE(testenv::WaitUntil([&] { return browser.Caption.Get() == QLatin1String("Next page"); }));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), QUrl::fromLocalFile(next).toString());

    // An empty address goes again to whatever the address box holds.
    asked.clear();
    const QString box = browser.cboAddress.Text;
    // An empty address makes Surf navigate to whatever the address box already holds, so exactly
    // that one URL is asked for.
    ASSERT_EQ(Surf(object.Get(), QString()), plat::S_OK);
    EXPECT_EQ(browser.cboAddress.Text.Get(), box);
    EXPECT_TRUE(testenv::WaitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, QStringList{QUrl::fromLocalFile(next).toString()});
}

TEST_F(RoamwellClass, ChangeHieghtOnAShownWindowLaysItOutAndKeepsItsMinimum)
{
    const QString page = Page("page.htm", "A page");
    auto object = Create();
    ASSERT_EQ(Start(object.Get(), page), plat::S_OK);
    frmBrowser& browser = plat::Default<frmBrowser>();
    ASSERT_TRUE(browser.IsVisible());

    std::int16_t h = 6000;
    ASSERT_EQ(object->ChangeHieght(&h), plat::S_OK);
    EXPECT_FLOAT_EQ(browser.Height, 6000);
    // The page's bottom edge must meet the top of the status bar in the new height.
    EXPECT_FLOAT_EQ(browser.brwWebBrowser.Top + browser.brwWebBrowser.Height,
                    browser.ScaleHeight() - browser.statbar.Height)
        << "the page fills the window down to the status bar";
    // NormalHeight records the height set while the window is in the normal state.
    EXPECT_EQ(browser.NormalHeight, 6000);

    h = 2000;
    ASSERT_EQ(object->ChangeHieght(&h), plat::S_OK);
    EXPECT_FLOAT_EQ(browser.Height, 3000);
    EXPECT_FLOAT_EQ(browser.brwWebBrowser.Top + browser.brwWebBrowser.Height,
                    browser.ScaleHeight() - browser.statbar.Height);
}

}  // namespace
