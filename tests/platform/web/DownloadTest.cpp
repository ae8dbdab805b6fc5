// Answers that cannot be shown: the control asks where to save them with the
// runtime's save dialog (answered here by the test), writes them whole or
// not at all under the chosen name, tells the outcome in a message box, and
// leaves the page shown as it was.
#include "tests/platform/web/WebPageFixture.h"

#include "platform/desktop/Dialogs.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <optional>

namespace {

struct Message {
    QString prompt;
    int buttons;
    QString title;
};

class Download : public WebPageFixture {
protected:
    void SetUp() override
    {
        // The download folder is made before the base fixture's SetUp runs, and an ASSERT failing
        // inside SetUp ends it early, so a test never starts the control without a folder to save
        // into.
        folder = config.MakeDownloadFolder();
        ASSERT_FALSE(folder.isEmpty());

        WebPageFixture::SetUp();
        plat::SetSaveFileHandler([this](const plat::SaveFileRequest& request) {
            asked.push_back(request);
            inFolderWhileAsked = Listing();
            return answer;
        });
        // The box is always answered with OK, so nothing waits on a person, and each call is kept
        // in order for the exact checks on prompt and button style.
        plat::SetMsgBoxHandler([this](const QString& prompt, int buttons, const QString& title) {
            messages.push_back({prompt, buttons, title});
            return int(plat::vbOK);
        });
        // Every test starts with this titled page shown, which is what ExpectPageKept compares
        // against after the download. Events recorded while loading it are forgotten so that later
        // checks start from this point.
        server.AddPage("/page.htm", testenv::TitledPage("Shown Page"));
        Load(server.Url("/page.htm"));
        ForgetEvents();
    }
    void TearDown() override
    {
        // Both handlers capture this, so they are set back to empty once the fixture is torn down.
        // Otherwise a later call would reach a destroyed fixture.
        WebPageFixture::TearDown();
        plat::SetSaveFileHandler({});
        plat::SetMsgBoxHandler({});
    }

    // Every file in the download folder, hidden ones too.
    QStringList Listing() const
    {
        // Hidden and System are included so that a part-written file under a dot-name is counted.
        // Sorting by name keeps comparisons with QStringList literals stable.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    static QByteArray Contents(const QString& path)
    {
        QFile f(path);
        // An unreadable or absent file gives a marker instead of an empty array, so it can never
        // compare equal to a Body, which is never empty in these tests.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // A file of many distinct bytes, so that a part of it cannot pass for the whole.
    static QByteArray Body(int size)
    {
        // Each byte is i*7 plus one more for every 251 bytes, taken mod 256, so the pattern does
        // not repeat every 256 bytes. For example, i=1 gives 7, and i=251 gives (1757+1)&0xff =
        // 222.
        QByteArray body(size, '\0');
        for (int i = 0; i < size; ++i)
            body[i] = char((i * 7 + i / 251) & 0xff);
        return body;
    }
    // This waits for the first message box and returns false if none comes within the timeout.
    // Tests that expect silence pass a shorter wait.
    bool Told(int timeoutMs = 20000) { return testenv::WaitUntil([&] { return !messages.empty(); }, timeoutMs); }
    // The page shown before the download is still the one shown.
    void ExpectPageKept()
    {
        EXPECT_EQ(brw().LocationURL(), server.Url("/page.htm"));
        EXPECT_EQ(brw().LocationName(), "Shown Page");
        // The page's address must not be among the completed loads recorded since SetUp, meaning
        // the page was not loaded again around the download.
        EXPECT_FALSE(complete.contains(server.Url("/page.htm"))) << complete.join(' ').toStdString();
    }

    testenv::TempConfigHome config;
    QString folder;
    // An empty value answers as a cancelled dialog. It starts empty, so a test that sets nothing
    // cancels every save.
    std::optional<QString> answer;  // what the person picks in the save dialog
    std::vector<plat::SaveFileRequest> asked;
    // This is the folder listing as it stood when the dialog was last asked.
    QStringList inFolderWhileAsked;
    std::vector<Message> messages;
};

// A generic binary type, so the file is saved rather than shown. Tests append further header lines
// to it.
const QByteArray Binary = "Content-Type: application/octet-stream\r\n";
// With these the engine would keep a part it has, to resume it later.
const QByteArray Resumable = Binary + "ETag: \"v1\"\r\nLast-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\n";

TEST_F(Download, SaveWritesTheWholeFileUnderTheChosenNameAndSaysSo)
{
    const QByteArray body = Body(300000);
    // The address, the content type and the Content-Disposition name all differ, so the offered
    // name can only have come from the header.
    server.AddFile("/files/q3.dat", body, "Content-Type: text/csv\r\nContent-Disposition: attachment; filename=\"report.csv\"\r\n");
    // The person picks a file that is there already, and lets it be replaced.
    const QString chosen = folder + "/kept.csv";
    // The chosen file already exists with other, non-empty content. Only the exact-equality check
    // below shows that it was fully replaced and not appended to or left as it was.
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file, longer than nothing");
    old.close();
    answer = chosen;

    brw().Navigate(server.Url("/files/q3.dat"));
    ASSERT_TRUE(Told());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initialPath, folder + "/report.csv") << "the suggested name, in the download folder";
    EXPECT_EQ(asked[0].title, "Save As");
    // Only the pre-existing file was in the folder while the dialog was open.
    EXPECT_EQ(inFolderWhileAsked, QStringList{"kept.csv"}) << "nothing written before the answer";
    EXPECT_TRUE(Contents(chosen) == body) << "saved " << Contents(chosen).size() << " bytes of " << body.size();
    // No hidden partial or temporary file remains once the save is reported.
    EXPECT_EQ(Listing(), QStringList{"kept.csv"}) << "nothing left beside it";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, "The file was saved as " + chosen + ".");
    EXPECT_EQ(messages[0].buttons, plat::vbInformation);
    ExpectPageKept();
    EXPECT_EQ(before, QStringList{server.Url("/files/q3.dat")});
    EXPECT_TRUE(errors.empty());
}

TEST_F(Download, WithoutASuggestedNameTheAddressNamesTheFile)
{
    server.AddFile("/files/tool.bin", Body(5000), Binary);
    answer = folder + "/tool.bin";
    brw().Navigate(server.Url("/files/tool.bin"));
    ASSERT_TRUE(Told());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initialPath, folder + "/tool.bin");
    EXPECT_TRUE(Contents(folder + "/tool.bin") == Body(5000));
    ExpectPageKept();

    // An address without a file name of its own.
    server.AddFile("/files/", Body(50), Binary);
    // This second download is cancelled. Only the name it offers matters here.
    answer = std::nullopt;
    brw().Navigate(server.Url("/files/"));
    ASSERT_TRUE(testenv::WaitUntil([&] { return asked.size() == 2; }));
    // An address ending in a slash has no last segment to name the file, so "download" is offered.
    EXPECT_EQ(asked[1].initialPath, folder + "/download");
}

TEST_F(Download, ASuggestedNameStaysInTheDownloadFolderAndInView)
{
    const QString longName = QString(300, 'n') + ".txt";
    const struct {
        QByteArray suggested;
        QString offered;
    } cases[] = {
        {"../../.profile", "profile"},
        {"/etc/passwd", "passwd"},
        {"..", "download"},
        {longName.toUtf8(), QString(116, 'n') + ".txt"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suggested.toStdString());
        // Each case gets its own address, so the server's request count can be checked per case.
        const QString path = QStringLiteral("/files/%1.dat").arg(++n);
        server.AddFile(path, "x", Binary + "Content-Disposition: attachment; filename=\"" + c.suggested + "\"\r\n");
        asked.clear();
        const int requests = server.Requests(path);
        brw().Navigate(server.Url(path));
        ASSERT_TRUE(testenv::WaitUntil([&] { return !asked.empty(); }));
        EXPECT_EQ(asked[0].initialPath, folder + "/" + c.offered);
        // Exactly one request per navigation, so sanitising the suggested name never fetches the
        // file again.
        EXPECT_EQ(server.Requests(path), requests + 1);
    }
    // No answer is set in this test, so every dialog was cancelled and nothing may land in the
    // folder, whatever name was suggested.
    EXPECT_TRUE(Listing().isEmpty());
}

TEST_F(Download, CancelWritesNothingAndLeavesThePage)
{
    server.AddFile("/files/report.pdf", Body(20000), Binary + "Content-Disposition: attachment; filename=\"report.pdf\"\r\n");
    answer = std::nullopt;
    brw().Navigate(server.Url("/files/report.pdf"));
    // This waits both for the dialog and for the fixture's count of downloads to move, so the
    // cancellation has had a download to act on.
    ASSERT_TRUE(testenv::WaitUntil([&] { return !asked.empty() && downloads > 0; }));
    // A cancel gives no message, so this waits only two seconds for one to be sure none comes.
    EXPECT_FALSE(Told(2000)) << "a cancelled save is not reported";
    EXPECT_TRUE(Listing().isEmpty()) << Listing().join(' ').toStdString();
    // The config home is searched too, so a cancelled file left outside the download folder also
    // fails the test.
    EXPECT_TRUE(QDir(config.Path()).entryList({"report*"}, QDir::Files).isEmpty());
    ExpectPageKept();
    EXPECT_FALSE(brw().Busy());
}

TEST_F(Download, UntilWholeTheFileStandsUnderAHiddenNameOnly)
{
    const QByteArray body = Body(200000);
    server.AddFile("/files/big.iso", body, Binary);
    // The response is held part-way, so the folder can be inspected while the file is still
    // arriving.
    server.Hold("/files/big.iso");
    answer = folder + "/big.iso";
    brw().Navigate(server.Url("/files/big.iso"));
    ASSERT_TRUE(testenv::WaitUntil([&] { return !Listing().isEmpty(); }));
    const QStringList meanwhile = Listing();
    ASSERT_EQ(meanwhile.size(), 1) << meanwhile.join(' ').toStdString();
    // The file growing meanwhile is the only one in the folder, and it is under a dot-name that
    // hides it.
    EXPECT_TRUE(meanwhile[0].startsWith(".")) << meanwhile[0].toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/big.iso"));
    EXPECT_TRUE(messages.empty());

    // Once released, the whole body arrives. The hidden file must then give way to the chosen name
    // alone.
    server.Release();
    ASSERT_TRUE(Told());
    EXPECT_TRUE(Contents(folder + "/big.iso") == body);
    EXPECT_EQ(Listing(), QStringList{"big.iso"});
}

TEST_F(Download, ADownloadCutOffHalfWayLeavesNoFileAndSaysSo)
{
    // Resumable headers are used here, so the test shows that even a part the engine could keep is
    // removed.
    server.AddFile("/files/cut.zip", Body(200000), Resumable);
    server.Hold("/files/cut.zip");
    answer = folder + "/cut.zip";
    brw().Navigate(server.Url("/files/cut.zip"));
    ASSERT_TRUE(testenv::WaitUntil([&] { return !Listing().isEmpty(); }));
    server.Cut();
    ASSERT_TRUE(Told());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, "The file could not be saved as " + folder + "/cut.zip.\nThe server did not send the whole file");
    EXPECT_EQ(messages[0].buttons, plat::vbExclamation);
    // The partial file may be removed after the message is shown, so this waits for the folder to
    // empty instead of checking once.
    EXPECT_TRUE(testenv::WaitUntil([&] { return Listing().isEmpty(); })) << Listing().join(' ').toStdString();
    ExpectPageKept();
}

TEST_F(Download, ClosingTheControlWhileAFileComesLeavesNothingAndTellsNobody)
{
    server.AddFile("/files/long.bin", Body(200000), Resumable);
    server.Hold("/files/long.bin");
    answer = folder + "/long.bin";
    brw().Navigate(server.Url("/files/long.bin"));
    ASSERT_TRUE(testenv::WaitUntil([&] { return !Listing().isEmpty(); }));
    // Destroying the form closes the control while the held download is still part-way.
    form.reset();
    EXPECT_TRUE(testenv::WaitUntil([&] { return Listing().isEmpty(); })) << Listing().join(' ').toStdString();
    // Closing gives no message, so this waits only a second to see that none comes.
    EXPECT_FALSE(Told(1000));
}

}  // namespace
