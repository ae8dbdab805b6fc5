/*
 * Exercises the settings store end to end: SaveSetting, GetSetting, DeleteSetting,
 * ReadSettingsAhead and the typed Setting helpers, all against a real file. Before each test the
 * fixture points XDG_CONFIG_HOME at a fresh temporary folder, so every test starts without a
 * settings file and SettingsFilePath resolves inside that folder. Cases that need another process
 * start the SETTINGS_HELPER program with the same folder and read back its exit code and output.
 * Those cases are concurrent writers, ending right after a save, running without root's file-mode
 * override, and running under a file-size limit. Exact file bytes show what a save keeps, and
 * error numbers and descriptions show how failures are reported.
 */
#include "platform/runtime/Errors.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsTable.h"
#include "tests/support/FifoTrap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plat;

namespace {

// Each test gets its own temporary config folder, so tests share no file.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Must be set before any call to SettingsFilePath, since the path is built from it
        // (FileLivesUnderTheConfigFolder shows the layout).
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
    }
    // Unset so that no later test in the same process sees a folder that has already been deleted.
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    QString FilePath() const { return SettingsFilePath(app_); }

    // Returns an empty array when the file cannot be opened, so a missing file and an empty one
    // compare alike.
    QByteArray FileBytes() const
    {
        QFile f(FilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Writes as another program would, outside the store's lock; WriteOnly truncates, and the
    // folder is made first because a read alone never creates it.
    void WriteFileBytes(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(FilePath()).absolutePath());
        QFile f(FilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The caller owns the returned process and must wait for it. The helper gets the fixture's
    // folder explicitly so it resolves the same settings file.
    QProcess* StartHelper(const QStringList& args)
    {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir_.path());
        p->setProcessEnvironment(env);
        p->start(SETTINGS_HELPER, args);
        return p;
    }

    // exitCode stays -1, and both texts stay empty, when the helper does not finish within 30
    // seconds.
    struct HelperRun {
        int exitCode = -1;
        QString out;
        QString err;
    };
    HelperRun RunHelper(const QStringList& args)
    {
        std::unique_ptr<QProcess> helper(StartHelper(args));
        HelperRun run;
        // On a timeout the unfinished run is returned as is, and the unique_ptr deletes the
        // still-running process.
        if (!helper->waitForFinished(30000))
            return run;
        run.exitCode = helper->exitCode();
        run.out = QString::fromUtf8(helper->readAllStandardOutput());
        run.err = QString::fromUtf8(helper->readAllStandardError());
        return run;
    }

    QTemporaryDir dir_;
    // Names the file (Velmor.ini) and is the prefix the helper's error messages are expected to
    // start with.
    QString app_ = "Velmor";
};

}  // namespace

TEST_F(SettingsTest, FileLivesUnderTheConfigFolder)
{
    EXPECT_EQ(FilePath(), dir_.path() + "/appsettings/Velmor.ini");
    EXPECT_EQ(GetSetting(app_, "Game", "Size", "315"), "315");
    EXPECT_FALSE(QFile::exists(FilePath()));  // reading creates nothing
}

TEST_F(SettingsTest, AwkwardTextsRoundTripExactly)
{
    // Each value holds something a plain line would lose: blanks at either end, comment signs,
    // line breaks, backslashes, '=', brackets, tabs, non-ASCII text or a NUL. A save must encode
    // it so the read returns it exactly.
    const QStringList values{
        "", " ", "  leading", "trailing  ", "a;b#c", ";starts", "#starts", "multi\nline\r\nend\r",
        "back\\slash\\", "\\n is not a newline", "=equals=", "[not a section]", "tab\there\t",
        QString::fromUtf8("\xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9 \xe2\x9c\x93"), QString("nul") + QChar(0) + "inside",
        "C:\\Program Files\\Velmor\\sitepin.htm", "\\", "\\s", "ends with backslash\\",
    };
    // All values are saved before any is read, so each read finds its key among all the others.
    for (int i = 0; i < values.size(); ++i)
        SaveSetting(app_, "Odd", "Key" + QString::number(i), values[i]);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(GetSetting(app_, "Odd", "Key" + QString::number(i), "<none>"), values[i]) << i;

    // Names are text too.
    const QString section = "Sec]tion = [x] ; #";
    // The key's blanks at both ends, its '=' and its line break must all survive as part of the
    // name.
    const QString key = " Key=With\nAll;#[] ";
    SaveSetting(app_, section, key, "v");
    EXPECT_EQ(GetSetting(app_, section, key), "v");
    // Key0 was saved as "", so the read returns "" and not the default.
    EXPECT_EQ(GetSetting(app_, "Odd", "Key0", "<none>"), "");  // an empty value is not a missing one
}

TEST_F(SettingsTest, NamesMatchWhateverTheCaseAndKeepTheirFirstSpelling)
{
    SaveSetting(app_, "Game", "Highscore", "100");
    EXPECT_EQ(GetSetting(app_, "GAME", "highscore"), "100");
    // A second save with different casing finds the existing entry and overwrites it instead of
    // adding one.
    SaveSetting(app_, "game", "HIGHSCORE", "250");
    EXPECT_EQ(GetSetting(app_, "Game", "Highscore"), "250");

    const QByteArray file = FileBytes();
    // The section and key keep the spelling of the first save; only the value changes.
    EXPECT_EQ(file, "[Game]\nHighscore=250\n");
}

TEST_F(SettingsTest, EverySaveIsOnDiskBeforeItReturns)
{
    SaveSetting(app_, "Game", "Size", "315");
    EXPECT_TRUE(FileBytes().contains("Size=315"));

    // Another writer changes the file behind our back: the next read sees it.
    WriteFileBytes("[Game]\nSize=400\n");
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "400");
    // Same size and likely the same modification second as the previous write, so any check on the
    // file's state must notice more than these two.
    WriteFileBytes("[Game]\nSize=401\n");  // same length, same second
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "401");
}

TEST_F(SettingsTest, SaveJustBeforeEndIsKept)
{
    // save-end ends the helper through End right after the save, so the value can only persist if
    // SaveSetting wrote it before returning.
    std::unique_ptr<QProcess> helper(StartHelper({"save-end", app_, "Game", "Highscorename", "Ann"}));
    ASSERT_TRUE(helper->waitForFinished(30000));
    EXPECT_EQ(helper->exitCode(), 0);
    EXPECT_EQ(GetSetting(app_, "Game", "Highscorename"), "Ann");
}

TEST_F(SettingsTest, ProcessesSavingAtOnceLoseNothing)
{
    constexpr int processes = 4;
    constexpr int keysEach = 40;
    std::vector<std::unique_ptr<QProcess>> helpers;
    for (int p = 0; p < processes; ++p)
        helpers.emplace_back(StartHelper({"save", app_, "Shared", QString("p%1k").arg(p), QString::number(keysEach)}));
    for (auto& h : helpers) {
        ASSERT_TRUE(h->waitForFinished(60000));
        ASSERT_EQ(h->exitCode(), 0) << h->readAllStandardError().toStdString();
    }
    for (int p = 0; p < processes; ++p) {
        for (int k = 0; k < keysEach; ++k) {
            const QString key = QString("p%1k%2").arg(p).arg(k);
            EXPECT_EQ(GetSetting(app_, "Shared", key), "value-" + key);
        }
    }
}

TEST_F(SettingsTest, ThreadsSavingAtOnceLoseNothing)
{
    // Four threads of this process save 25 keys each; the value of t2k5, for example, is "205".
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int k = 0; k < 25; ++k)
                SaveSetting(app_, "Threads", QString("t%1k%2").arg(t).arg(k), QString::number(t * 100 + k));
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 25; ++k)
            EXPECT_EQ(GetSetting(app_, "Threads", QString("t%1k%2").arg(t).arg(k)), QString::number(t * 100 + k));
}

TEST_F(SettingsTest, DamagedFileReadsAsEmptyAndKeepsEveryByte)
{
    // The length is given explicitly because the literal holds NUL bytes that would otherwise end
    // it.
    QByteArray junk("\x00\x01\xff\xfe garbage\n\x89PNG\r\n\x1a\n", 22);
    junk += QByteArray(300, '\0');
    WriteFileBytes(junk);
    EXPECT_EQ(GetSetting(app_, "Game", "Size", "315"), "315");

    SaveSetting(app_, "Game", "Size", "330");
    const QByteArray after = FileBytes();
    // The save adds its section after the unreadable bytes and leaves every one of them in place.
    EXPECT_TRUE(after.startsWith(junk)) << "the damaged content was not kept";
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "330");
}

TEST_F(SettingsTest, HandEditedLinesSurviveARewrite)
{
    const QByteArray original =
        "; written by hand\n"
        "[Game]\n"
        "  Size = 315 \r\n"
        "this line means nothing\n"
        "Rows=\xff\xfe\n"  // not UTF-8
        "\n"
        "# end of game\n"
        "[Options]\n"
        "Top=120\n";
    WriteFileBytes(original);
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "315");

    SaveSetting(app_, "Game", "Columns", "28");
    SaveSetting(app_, "Options", "Top", "240");
    // Comments, a meaningless line and a non-UTF-8 value are kept byte for byte. Columns lands
    // after Rows, ahead of the blank line and the comment that close [Game], and Top is replaced
    // where it stands.
    EXPECT_EQ(FileBytes(),
              "; written by hand\n"
              "[Game]\n"
              "  Size = 315 \r\n"
              "this line means nothing\n"
              "Rows=\xff\xfe\n"
              "Columns=28\n"
              "\n"
              "# end of game\n"
              "[Options]\n"
              "Top=240\n");
}

TEST_F(SettingsTest, UnreadableFileIsNeverReplaced)
{
    // A directory at the settings path: reads fall back to defaults and a save must fail.
    QDir().mkpath(FilePath());  // something that cannot be read as a file
    EXPECT_EQ(GetSetting(app_, "Game", "Size", "315"), "315");
    try {
        SaveSetting(app_, "Game", "Size", "330");
        FAIL() << "saving over an unreadable file was reported as success";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrPathFileAccess);
        EXPECT_TRUE(e.Description().contains(FilePath())) << e.Description().toStdString();
    }
    // The directory is still there, so the failed save replaced nothing.
    EXPECT_TRUE(QFileInfo(FilePath()).isDir());
}

TEST_F(SettingsTest, KeysAndSectionsThatBeginWithAByteOrderMarkAreFoundAgain)
{
    const QString mark(QChar(0xFEFF));
    SaveSetting(app_, "Game", mark + "Size", "1");
    SaveSetting(app_, "Game", "Size", "2");
    // A key made of two marks and nothing else.
    SaveSetting(app_, "Game", mark + mark, "3");
    SaveSetting(app_, mark + "Game", "Size", "4");
    EXPECT_EQ(GetSetting(app_, "Game", mark + "Size"), "1");
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "2");
    EXPECT_EQ(GetSetting(app_, "Game", mark + mark), "3");
    EXPECT_EQ(GetSetting(app_, mark + "Game", "Size"), "4");

    // The mark that opens a file is no part of its first line.
    WriteFileBytes("\xEF\xBB\xBF[Game]\nSize=5\n\xEF\xBB\xBFSize=6\n");
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "5");
    EXPECT_EQ(GetSetting(app_, "Game", mark + "Size"), "6");
}

TEST_F(SettingsTest, NamesMatchWhateverTheCaseBeyondAsciiToo)
{
    // Ä and ä must match, so case folding goes beyond ASCII.
    SaveSetting(app_, "Game", QString::fromUtf8("\xc3\x84rger"), "1");  // Ärger
    EXPECT_EQ(GetSetting(app_, "GAME", QString::fromUtf8("\xc3\xa4RGER")), "1");
    SaveSetting(app_, "Game", "k", "2");
    EXPECT_EQ(GetSetting(app_, "Game", QString(QChar(0x212A))), "2");  // the Kelvin sign folds to k
    // Saving under the Kelvin sign overwrites the entry written as "k", so "K" then reads 3.
    SaveSetting(app_, "Game", QString(QChar(0x212A)), "3");
    EXPECT_EQ(GetSetting(app_, "Game", "K"), "3");
}

TEST_F(SettingsTest, NamesMatchWhateverTheCaseBeyondTheBasicPlane)
{
    // A letter written as two UTF-16 halves: DESERET CAPITAL LETTER LONG I and its small letter.
    const QString capital = QString::fromUtf8("\xf0\x90\x90\x80");
    const QString small = QString::fromUtf8("\xf0\x90\x90\xa8");
    // Each letter is a pair of UTF-16 units, so folding must work on whole code points.
    SaveSetting(app_, "Game", capital + "Name", "1");
    EXPECT_EQ(GetSetting(app_, "Game", small + "NAME"), "1");
    SaveSetting(app_, small + "Section", "Size", "2");
    EXPECT_EQ(GetSetting(app_, capital + "section", "Size"), "2");
}

TEST_F(SettingsTest, RepeatedSectionsActAsOne)
{
    // [Game] and [game] are two headers for one section; Size is in both and Rows only in the
    // second.
    WriteFileBytes("[Game]\nSize=1\n; note\n\n[Options]\nTop=2\n[game]\nSize=3\nRows=4\n[Start]\nLeft=5\n");
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "1");  // the first one written wins
    EXPECT_EQ(GetSetting(app_, "Game", "Rows"), "4");

    // The expected bytes show Columns added to the first [Game]. Size is removed from both copies,
    // and Left is added to [Options] before [game] begins.
    SaveSetting(app_, "Game", "Columns", "6");  // into the first of them
    DeleteSetting(app_, "Game", "Size");         // from all of them
    SaveSetting(app_, "Options", "Left", "7");
    EXPECT_EQ(FileBytes(), "[Game]\nColumns=6\n; note\n\n[Options]\nTop=2\nLeft=7\n[game]\nRows=4\n[Start]\nLeft=5\n");

    // Deleting the section removes both copies with their lines, including the note and the blank
    // line. The new section is added after a blank line.
    DeleteSetting(app_, "GAME");
    SaveSetting(app_, "New", "Key", "8");
    EXPECT_EQ(FileBytes(), "[Options]\nTop=2\nLeft=7\n[Start]\nLeft=5\n\n[New]\nKey=8\n");
    EXPECT_EQ(GetSetting(app_, "Start", "Left"), "5");
}

TEST_F(SettingsTest, AChangeFromAnotherProcessIsSeenAtTheNextRead)
{
    SaveSetting(app_, "Game", "Size", "330");
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "330");
    QThread::msleep(300);  // long enough for what was read to be trusted while the file's stamp stays
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "330");

    // Written anew beside it and renamed into its place.
    EXPECT_EQ(RunHelper({"try-save", app_, "Game", "Size", "340"}).out, "saved\n");
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "340");
    QThread::msleep(300);
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "340");

    // Rewritten where it is, to the same length.
    EXPECT_EQ(RunHelper({"overwrite", FilePath(), "[Game]\nSize=350\n"}).exitCode, 0);
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "350");
}

TEST_F(SettingsTest, AReadBegunAheadServesTheFirstValuesAndMissesNoLaterChange)
{
    WriteFileBytes("[Game]\nSize=330\n");
    ReadSettingsAhead(app_);
    ReadSettingsAhead(app_);  // a second call while the first runs changes nothing
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "330");
    // A save after a read ahead must not be hidden by values that were read earlier.
    SaveSetting(app_, "Game", "Size", "345");
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "345");

    // Ahead of a file that is not there yet, and is written by another program.
    const QString other = QStringLiteral("Other");
    // The file does not exist yet when the read ahead begins; the helper creates it later.
    ReadSettingsAhead(other);
    EXPECT_EQ(RunHelper({"try-save", other, "Game", "Rows", "20"}).out, "saved\n");
    EXPECT_EQ(GetSetting(other, "Game", "Rows"), "20");
}

TEST_F(SettingsTest, AnUnreadableFileIsReportedOnceByNameAndReadsAsTheDefaults)
{
    SaveSetting(app_, "Game", "Size", "330");
    // No permissions at all; --as-user makes them bind even when the tests run as root.
    ASSERT_TRUE(QFile::setPermissions(FilePath(), {}));
    const HelperRun run = RunHelper({"--as-user", "get", app_, "Game", "Size", "Rows"});
    // Permissions are restored before the assertions, so the temporary folder can still be removed
    // if one fails.
    QFile::setPermissions(FilePath(), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Two keys, each read twice by the helper's get mode, give four defaults.
    EXPECT_EQ(run.out, "<default>\n<default>\n<default>\n<default>\n");
    // Four failed reads, yet the file is named only once on stderr.
    EXPECT_EQ(run.err.count(FilePath()), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("Velmor: ")) << run.err.toStdString();
}

TEST_F(SettingsTest, AFileBeyondOneGibibyteIsNeitherReadNorReplaced)
{
    WriteFileBytes("[Game]\nSize=330\n");
    // One byte past 2^30, i.e. 1073741825 bytes.
    const qint64 huge = (qint64(1) << 30) + 1;
    ASSERT_TRUE(QFile::resize(FilePath(), huge));  // sparse: nothing of it is on the disk
    const HelperRun run = RunHelper({"get", app_, "Game", "Size"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // One key read twice by the helper, and both reads give the default.
    EXPECT_EQ(run.out, "<default>\n<default>\n");
    EXPECT_TRUE(run.err.contains(FilePath()) && run.err.contains("Larger than")) << run.err.toStdString();
    try {
        SaveSetting(app_, "Game", "Size", "345");
        FAIL() << "saving over a file too large to read was reported as success";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrPathFileAccess);
        EXPECT_TRUE(e.Description().contains(FilePath())) << e.Description().toStdString();
    }
    // The oversized file keeps its size, so the failed save replaced nothing.
    EXPECT_EQ(QFileInfo(FilePath()).size(), huge);
}

TEST_F(SettingsTest, AFailedSaveNamesTheFileAndLeavesItAsItWas)
{
    SaveSetting(app_, "Game", "Size", "330");
    const QByteArray before = FileBytes();
    // Under a 200-byte limit, a 1000-character value cannot be written.
    const HelperRun run = RunHelper({"--file-size-limit", "200", "try-save", app_, "Game", "Highscorename", QString(1000, 'x')});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("error %1\nPath/File access error").arg(ErrPathFileAccess))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(FilePath())) << run.out.toStdString();
    // The file's bytes are unchanged, and 865 confirms the value never arrived.
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(GetSetting(app_, "Game", "Highscorename", "none"), "none");
}

TEST_F(SettingsTest, DeleteRemovesKeyOrSection)
{
    SaveSetting(app_, "Game", "Size", "315");
    SaveSetting(app_, "Game", "Rows", "20");
    SaveSetting(app_, "Start", "Windowstate", "0");

    // A delete matches names whatever their case, as a read does.
    DeleteSetting(app_, "GAME", "size");
    EXPECT_EQ(GetSetting(app_, "Game", "Size", "gone"), "gone");
    EXPECT_EQ(GetSetting(app_, "Game", "Rows"), "20");

    DeleteSetting(app_, "Game");
    EXPECT_EQ(GetSetting(app_, "Game", "Rows", "gone"), "gone");
    EXPECT_EQ(GetSetting(app_, "Start", "Windowstate"), "0");

    // Deleting from a missing section, or from an app that never saved, raises nothing and creates
    // no file.
    DeleteSetting(app_, "Nowhere", "Nothing");  // quietly nothing
    DeleteSetting("NeverSaved", "Game", "Size");
    EXPECT_FALSE(QFile::exists(SettingsFilePath("NeverSaved")));
}

TEST_F(SettingsTest, ADefaultGivenAsANamedNumberIsItsDecimalText)
{
    // DecimalText gives a number's decimal text at compile time, down to the most negative long
    // long.
    EXPECT_STREQ(DecimalText<0>, "0");
    EXPECT_STREQ(DecimalText<-32768>, "-32768");
    EXPECT_STREQ(DecimalText<std::numeric_limits<long long>::min()>, "-9223372036854775808");
    EXPECT_STREQ(DecimalText<std::numeric_limits<long long>::max()>, "9223372036854775807");

    enum : int16_t { Named = 1234 };
    // The default is stored as text; ReadSetting parses it when the key is missing, and
    // DefaultText hands it back for the save.
    constexpr Setting<int16_t> setting{"Velmor", "Game", "Named", DecimalText<Named>};
    EXPECT_EQ(ReadSetting(setting), Named) << "missing: the default";
    SaveSetting(setting, DefaultText(setting));
    EXPECT_EQ(GetSetting(app_, "Game", "Named", "none"), "1234");
}

namespace {

// The description of the error a save raises, or why there was none.
QString SaveFailure(const QString& app)
{
    // Gives "<number> <description>" of the error the save raises, or "<saved>" when there was
    // none.
    try {
        SaveSetting(app, "Game", "Size", "330");
    } catch (const RuntimeError& e) {
        return QStringLiteral("%1 %2").arg(e.Number()).arg(e.Description());
    }
    return QStringLiteral("<saved>");
}

}  // namespace

TEST_F(SettingsTest, ASettingsLockThatIsAFifoIsNamedAtOnceAndLeftAsItIs)
{
    const QString lock = FilePath() + ".lock";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lock).absolutePath()));
    // The lock path is made a FIFO; Sprung must stay false, since a save that opened it to wait
    // would block.
    testenv::FifoTrap fifo(lock);
    ASSERT_TRUE(fifo.Made());
    const QString failure = SaveFailure(app_);
    EXPECT_FALSE(fifo.Sprung()) << "the save blocked on the FIFO";
    // The expected text spells the error number as 75 and names both the settings file and the
    // lock file.
    EXPECT_EQ(failure, QStringLiteral("75 Path/File access error: the settings file %1 cannot be locked: its lock file "
                                      "%2 is a FIFO, not a regular file")
                           .arg(FilePath(), lock));
    EXPECT_TRUE(fifo.StillThere());
    // The FIFO is left where it was and no settings file is created.
    EXPECT_FALSE(QFile::exists(FilePath()));
}

TEST_F(SettingsTest, ASettingsLockThatIsADirectoryIsNamedAtOnceNotBlamedOnAnotherProgram)
{
    const QString lock = FilePath() + ".lock";
    ASSERT_TRUE(QDir().mkpath(lock));
    const QString failure = SaveFailure(app_);
    EXPECT_TRUE(failure.endsWith(QStringLiteral("its lock file %1 is a directory, not a regular file").arg(lock)))
        << failure.toStdString();
    // A directory is a local fault, so the message must not say another program holds the lock.
    EXPECT_FALSE(failure.contains("another program")) << failure.toStdString();
}

TEST_F(SettingsTest, ALockFileThatCannotBeMadeIsNamedWithTheCause)
{
    SaveSetting(app_, "Game", "Size", "330");
    // Removing the lock file means the next save has to create it.
    QFile::remove(FilePath() + ".lock");
    const QString folder = QFileInfo(FilePath()).absolutePath();
    // Without write permission on the folder, no new file can be made there.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const HelperRun run = RunHelper({"--as-user", "try-save", app_, "Game", "Size", "345"});
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("error 75\nPath/File access error: the settings file %1 cannot be locked: its "
                                      "lock file %1.lock cannot be made (Permission denied)\n")
                           .arg(FilePath()));
    // The failed save left the earlier value in place.
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "330");
}

TEST_F(SettingsTest, AWriteThatFailsNamesTheSystemsReason)
{
    // A limit on the size of files this process may write: the write fails
    // with EFBIG, as one on a full disk fails with ENOSPC.
    SaveSetting(app_, "Game", "Size", "330");
    const HelperRun run = RunHelper({"--file-size-limit", "100", "try-save", app_, "Game", "Highscorename", QString(300, 'x')});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The cause comes from the system's error text for EFBIG.
    EXPECT_EQ(run.out, QStringLiteral("error 75\nPath/File access error: the settings file %1 could not be written "
                                      "(File too large)\n")
                           .arg(FilePath()));
}

TEST_F(SettingsTest, ASaveGoesThroughALockLeftByAProgramThatWasKilled)
{
    // The lock file as a killed program left it, with its process number.
    const QString lock = FilePath() + ".lock";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lock).absolutePath()));
    QFile leftover(lock);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    // Stale content inside the lock file; it must not stop a save.
    leftover.write("2147483646\nVelmor\nsomehost\n");
    leftover.close();

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    // The child opens the lock file, takes an exclusive flock, reports 'y' or 'n' through the pipe
    // and then waits until it is killed.
    if (holder == 0) {
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        const char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(byte, 'y');
    // Killing the holder closes its descriptor, which releases the flock while the lock file stays
    // on disk.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);

    // The save must go through the leftover lock file and not report that another program holds
    // it.
    EXPECT_EQ(SaveFailure(app_), "<saved>");
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "330");
}
