// Addresses whose answer is a file to save, typed into the real browser
// window with real keys on a private X server: the save dialog asks where,
// in the user's download folder; the page, caption and history stay as
// they were, the status bar says what it says for any load, and a message
// box tells how the download ended.
#include "tests/RoamwellDLL/BrowserFixture.h"

#include "platform/desktop/Dialogs.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/X11Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

auto* const desktop = ::testing::AddGlobalTestEnvironment(new testenv::X11Application);

const QByteArray Binary = "Content-Type: application/octet-stream\r\n";

class DownloadInBrowser : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        folder = config.MakeDownloadFolder();
        ASSERT_FALSE(folder.isEmpty());
        server.AddFile("/get/manual", QByteArray(150000, 'm'),
                       Binary + "Content-Disposition: attachment; filename=\"manual.pdf\"\r\n");
        server.AddFile("/files/notes.txt", "Notes, saved whole.\n", Binary);
    }
    void TearDown() override
    {
        plat::SetSaveFileHandler({});
        plat::SetMsgBoxHandler({});
        BrowserFixture::TearDown();
    }
    // The save dialog and the message box answered by the test.
    void Script()
    {
        plat::SetSaveFileHandler([this](const plat::SaveFileRequest& request) {
            offered << request.initialPath;
            return answer;
        });
        plat::SetMsgBoxHandler([this](const QString& prompt, int, const QString&) {
            messages << prompt;
            return int(plat::vbOK);
        });
    }

    // The window shown on its home page, the focus in the address box.
    frmBrowser& ShowHome()
    {
        frmBrowser& b = Open();
        b.Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(b.Window(), 20000));
        b.cboAddress.SetFocus();
        EXPECT_TRUE(testenv::WaitUntil([&] { return b.cboAddress.Widget()->hasFocus(); }, 5000));
        steps.clear();
        return b;
    }
    void Type(frmBrowser& b, const QString& address)
    {
        b.cboAddress.Text = QString();
        testenv::X11Application::Session().TypeText(address);
        testenv::X11Application::Session().PressKey("Return");
    }
    // The page, caption and history are those of the home page, and the
    // status bar went from "Surfing to: " the file's address to "Done".
    void ExpectHomeKept(frmBrowser& b, const QString& file)
    {
        EXPECT_EQ(b.brwWebBrowser.LocationURL(), server.Url("/home.htm"));
        EXPECT_EQ(b.Caption.Get(), "Home Page");
        EXPECT_EQ(History(b), QStringList{server.Url("/home.htm")});
        ASSERT_EQ(steps.size(), 2) << steps.join("; ").toStdString();
        EXPECT_EQ(steps[0].section(" | ", 0, 0), "Surfing to: " + server.Url(file));
        EXPECT_EQ(steps[1], "Done | Home Page");
    }
    QStringList Listing() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }

    QString folder;
    std::optional<QString> answer;
    QStringList offered;
    QStringList messages;
};

TEST_F(DownloadInBrowser, ATypedAddressOfAFileIsSavedWhereTheUserSaysAndThePageStays)
{
    Script();
    frmBrowser& b = ShowHome();
    answer = folder + "/manual.pdf";
    Type(b, server.Url("/get/manual"));
    ASSERT_TRUE(testenv::WaitUntil([&] { return !messages.isEmpty() && !b.tmrTimer.Enabled.Get(); }));
    EXPECT_EQ(offered, QStringList{folder + "/manual.pdf"});
    EXPECT_EQ(messages, QStringList{"The file was saved as " + folder + "/manual.pdf."});
    QFile saved(folder + "/manual.pdf");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == QByteArray(150000, 'm'));
    EXPECT_EQ(Listing(), QStringList{"manual.pdf"});
    ExpectHomeKept(b, "/get/manual");

    // Cancel in the dialog: nothing saved, nothing said.
    steps.clear();
    messages.clear();
    answer = std::nullopt;
    Type(b, server.Url("/files/notes.txt"));
    ASSERT_TRUE(testenv::WaitUntil([&] { return offered.size() == 2 && steps.size() == 2 && !b.tmrTimer.Enabled.Get(); }));
    EXPECT_EQ(offered.last(), folder + "/notes.txt");
    EXPECT_FALSE(testenv::WaitUntil([&] { return !messages.isEmpty(); }, 1500));
    EXPECT_EQ(Listing(), QStringList{"manual.pdf"});
    ExpectHomeKept(b, "/files/notes.txt");
    EXPECT_TRUE(errors.empty());
}

TEST_F(DownloadInBrowser, ADownloadCutOffHalfWayLeavesNoFileAndTheUserIsTold)
{
    Script();
    frmBrowser& b = ShowHome();
    server.Hold("/get/manual");
    answer = folder + "/manual.pdf";
    Type(b, server.Url("/get/manual"));
    ASSERT_TRUE(testenv::WaitUntil([&] { return !Listing().isEmpty(); }));
    server.Cut();
    ASSERT_TRUE(testenv::WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{"The file could not be saved as " + folder
                                    + "/manual.pdf.\nThe server did not send the whole file"});
    EXPECT_TRUE(testenv::WaitUntil([&] { return Listing().isEmpty(); })) << Listing().join(' ').toStdString();
    ExpectHomeKept(b, "/get/manual");
}

// Calls answer from inside the modal loop of the next dialog of type D, once
// that dialog is the active window, as a person would answer it.
template <class D>
void WhenActive(std::function<void(D*)> answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isActiveWindow())
            return;
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start(10);
}

TEST_F(DownloadInBrowser, TheRealSaveDialogAndMessageBoxAnsweredWithKeys)
{
    // No scripted answers: the runtime's own dialog opens in the download
    // folder with the suggested name, and Enter saves under it.
    frmBrowser& b = ShowHome();
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString shownFolder, shownName, told;
    QStringList whileAsked{"<not asked>"};
    WhenActive<QFileDialog>([&](QFileDialog* dialog) {
        mode = dialog->acceptMode();
        shownFolder = dialog->directory().absolutePath();
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            shownName = name->text();
        whileAsked = Listing();
        WhenActive<QMessageBox>([&](QMessageBox* box) {
            told = box->text();
            testenv::X11Application::Session().PressKey("Return");
        });
        testenv::X11Application::Session().PressKey("Return");
    });
    Type(b, server.Url("/files/notes.txt"));
    ASSERT_TRUE(testenv::WaitUntil([&] { return !told.isEmpty() && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(shownFolder, QDir(folder).absolutePath());
    EXPECT_EQ(shownName, "notes.txt");
    EXPECT_TRUE(whileAsked.isEmpty()) << "nothing written while the dialog asks: " << whileAsked.join(' ').toStdString();
    EXPECT_EQ(told, "The file was saved as " + folder + "/notes.txt.");
    QFile saved(folder + "/notes.txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "Notes, saved whole.\n");
    ExpectHomeKept(b, "/files/notes.txt");
}

}  // namespace
