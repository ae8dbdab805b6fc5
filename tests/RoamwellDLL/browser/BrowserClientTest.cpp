// The browser component as a second client uses it: the real library,
// registered for the test's user and created through COM by its class id,
// its window driven with the real mouse and keyboard on a private X server
// with a window manager. A link that asks for a new window opens its page
// in the component's window, and a typed address of a file is saved where
// the user says.
#include "platform/com/Activation.h"
#include "platform/desktop/Dialogs.h"
#include "tests/RoamwellDLL/com/ComponentClient.h"
#include "tests/support/PageServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnv.h"
#include "tests/support/X11Application.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

auto* const desktop = ::testing::AddGlobalTestEnvironment(new testenv::X11Application);

class SecondClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testenv::RegisterBrowserComponent());
        ASSERT_TRUE(server.Listening());
        folder = config.MakeDownloadFolder();
        ASSERT_FALSE(folder.isEmpty());
        plat::SetSaveFileHandler([this](const plat::SaveFileRequest& request) {
            offered << request.initialPath;
            return std::optional<QString>(folder + "/chosen.bin");
        });
        plat::SetMsgBoxHandler([this](const QString& prompt, int, const QString&) {
            messages << prompt;
            return int(plat::vbOK);
        });
    }
    void TearDown() override
    {
        if (QWidget* w = Window())
            w->close();
        plat::SetSaveFileHandler({});
        plat::SetMsgBoxHandler({});
    }

    // The component's window and its parts, as they stand on the screen.
    static QWidget* Window()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmBrowser") && w->isVisible())
                return w;
        return nullptr;
    }
    static QWidget* Page()
    {
        for (QWidget* w : Window()->findChildren<QWidget*>())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String("QWebEngineView"))
                return w;
        return nullptr;
    }
    static QString PageTitle() { return Page()->property("title").toString(); }

    testenv::TempConfigHome config;
    testenv::ApplicationFirst app;
    testenv::PageServer server;
    QString folder;
    QStringList offered;
    QStringList messages;
};

TEST_F(SecondClient, ANewWindowLinkAndAFileToSaveThroughTheComponentCreatedByClassId)
{
    server.AddPage("/links.htm", "<html><head><title>Links</title></head><body style='margin: 0'>"
                                 "<a href='/blank.htm' target='_blank' style='display: block; width: 400px; height: 50px'>go</a>"
                                 "<script>requestAnimationFrame(function() { requestAnimationFrame(function() {"
                                 " document.title += ' ready'; }); });</script></body></html>");
    server.AddPage("/blank.htm", testenv::TitledPage("Blank Target"));
    server.AddFile("/data", QByteArray(70000, 'd'), "Content-Type: application/octet-stream\r\n");

    plat::ComPtr<_clsRoamwell> object;
    ASSERT_EQ(plat::CoCreateInstance(CLSID_clsRoamwell, &object), plat::S_OK);
    ASSERT_EQ(componentclient::Start(object.Get(), server.Url("/links.htm")), plat::S_OK);
    ASSERT_TRUE(testenv::WaitUntil([] { return Window() && Page() && PageTitle() == "Links ready"; }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()->windowHandle(), 20000));

    testenv::X11Application::Click(*Page(), QPoint(200, 25));
    ASSERT_TRUE(testenv::WaitUntil([] { return Window()->windowTitle() == "Blank Target"; }));
    EXPECT_EQ(server.Requests("/blank.htm"), 1);

    // The address box, clicked into and typed over.
    auto* box = Window()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    testenv::X11Application::Click(*box, box->rect().center());
    ASSERT_TRUE(testenv::WaitUntil([&] { return box->hasFocus(); }));
    auto& x = testenv::X11Application::Session();
    x.HoldKey("Control_L", true);
    x.PressKey("a");
    x.HoldKey("Control_L", false);
    x.TypeText(server.Url("/data"));
    x.PressKey("Return");
    ASSERT_TRUE(testenv::WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(offered, QStringList{folder + "/data"});
    EXPECT_EQ(messages, QStringList{"The file was saved as " + folder + "/chosen.bin."});
    QFile saved(folder + "/chosen.bin");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == QByteArray(70000, 'd'));
    EXPECT_EQ(Window()->windowTitle(), "Blank Target") << "the page shown stays";
}

}  // namespace
