// The registration tool, run as a user would run it.

#include "tests/platform/com/ComFixture.h"
#include "tests/support/FifoTrap.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace plat;

// The tool is run twice against the probe library. The first run registers it and prints a success
// line. The ProgID must then resolve and an instance must be creatable. The second run uses -u and
// -s, must print nothing, and leaves the ProgID unresolvable again.
TEST_F(ComTest, RegsvrRegistersAndUnregisters)
{
    ToolRun r = Regsvr({ProbePath});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("DllRegisterServer in")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("succeeded"));
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID("ProbeServer.clsProbe", &clsid), S_OK);
    ComPtr<_clsProbe> probe = CreateProbe();
    EXPECT_TRUE(probe);
    // The reference is dropped before unregistering, so no instance from the library is held while
    // its entries are removed.
    probe.Reset();

    r = Regsvr({"-u", "-s", ProbePath});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(CLSIDFromProgID("ProbeServer.clsProbe", &clsid), CO_E_CLASSSTRING);
}

TEST_F(ComTest, RegsvrListsEmbeddedResources)
{
    // -l prints the library's type information and resources. Each fragment below is checked as a
    // substring, so the order of the listing and any other lines in it do not matter.
    const ToolRun r = Regsvr({"-l", ProbePath});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The last fragment shows the first eight of the 20 bytes of _IID_CLSPROBE. These are a 32-bit
    // little-endian 16 followed by the start of the interface's IID, in the layout TypeLibTest
    // checks.
    for (const char* expected : {"library ProbeServer {ACE59642-4C4C-4970-8C09-407DBE654C84} version 27.0",
                                 "interface _clsProbe {1034CCB5-CFE4-4076-B15B-C833C313FB05} [hidden, dual, "
                                 "nonextensible, oleautomation]",
                                 "method 0x60030003 Repeat([in, out] BSTR* text, [in, out] VARIANT_BOOL* upper, "
                                 "[in, out] short* count)",
                                 "coclass clsProbe {C7B9CEA0-6549-4D38-BD4C-7DC4B0760342} [cancreate] default _clsProbe",
                                 "FileVersion 1.0.0.0", "OLESelfRegister = \"\"",
                                 "Resource: _IID_CLSPROBE 1 (20 bytes): 10 00 00 00 b5 cc 34 10"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(expected))) << expected << "\n" << r.out.toStdString();
    // Listing does not register anything.
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID("ProbeServer.clsProbe", &clsid), CO_E_CLASSSTRING);
}

// Each kind of failure has its own exit code: 1 for usage, 2 for a path that cannot be loaded, 3
// for a missing entry point, 4 for registration the registry refused and 5 for a listing with
// nothing to list.
TEST_F(ComTest, RegsvrExplainsFailures)
{
    ToolRun r = Regsvr({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("usage"));

    r = Regsvr({dir.path() + "/missing.so"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("no such file"));

    // A shared library that is no component.
    Dl_info info{};
    // dladdr on RegCloseKey gives the file of the shared library that defines it. That is a real
    // library on disk that loads, but it exports no DllRegisterServer and carries no resources.
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&RegCloseKey), &info));
    r = Regsvr({QString::fromLocal8Bit(info.dli_fname)});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains("has no entry point DllRegisterServer")) << r.err.toStdString();
    r = Regsvr({"-l", QString::fromLocal8Bit(info.dli_fname)});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.err.contains("no embedded resources")) << r.err.toStdString();

    // Registration refused by a read-only hive.
    ASSERT_EQ(Regsvr({ProbePath}).exitCode, 0);
    // A successful registration first makes the hive exist. The hive is then made read-only to its
    // owner, so the unregistration's write is refused and the error carries 0x80040201.
    ASSERT_TRUE(QFile::setPermissions(UserHivePath(), QFile::ReadOwner));
    r = Regsvr({"-u", ProbePath});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains("DllUnregisterServer in")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("0x80040201")) << r.err.toStdString();
    QFile::setPermissions(UserHivePath(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(ComTest, RegsvrSaysWhatInTheRegistryStoodInTheWay)
{
    // A hive damaged at one line: named, and left as it was.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/config/registry"));
    const QByteArray damaged =
        "Registry Hive Text Version 1.00\n\n[HKEY_CURRENT_USER\\Software\\Keep]\n\"a\"=\"unterminated\n";
    QFile hive(UserHivePath());
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
    hive.write(damaged);
    hive.close();
    ToolRun r = Regsvr({ProbePath});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains("could not register the type library): the registry hive " + UserHivePath() +
                               " is corrupt (line 4: unterminated quoted text); it reads as empty and was left "
                               "unchanged"))
        << r.err.toStdString();
    // Reading the file back byte for byte shows the tool left a hive it could not parse untouched,
    // although it treated it as empty.
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    EXPECT_EQ(hive.readAll(), damaged);
    hive.close();

    // A hive the user may not write.
    ASSERT_TRUE(hive.remove());
    // The damaged hive is removed and a silent registration writes a fresh one. That hive is then
    // made read-only, so the next registration fails on write access rather than on parsing.
    ASSERT_EQ(Regsvr({"-s", ProbePath}).exitCode, 0);
    ASSERT_TRUE(QFile::setPermissions(UserHivePath(), QFile::ReadOwner));
    r = Regsvr({ProbePath});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains("could not register the type library): no write access to the registry hive " +
                               UserHivePath()))
        << r.err.toStdString();
    QFile::setPermissions(UserHivePath(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(ComTest, RegsvrRegistersBesideAKeyTwoHundredThousandDeep)
{
    // 199999 copies of "a\" plus a final "a" make a key 200000 levels deep, 399999 characters
    // long.
    const QString deep = QStringLiteral("a\\").repeated(199999) + QStringLiteral("a");
    const QByteArray text =
        "Registry Hive Text Version 1.00\n\n[HKEY_CURRENT_USER\\" + deep.toUtf8() + "]\n\"v\"=\"deep\"\n";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/config/registry"));
    QFile hive(UserHivePath());
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
    hive.write(text);
    hive.close();

    const ToolRun r = Regsvr({"-s", ProbePath});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The 4096 bytes allowed over the original text leave room for the probe's own entries, but
    // not for the 400000-character path a second time.
    EXPECT_LT(QFileInfo(UserHivePath()).size(), text.size() + 4096) << "the deep path written once";
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID("ProbeServer.clsProbe", &clsid), S_OK);
    // The deep value must still read back after the tool rewrote the hive around it.
    EXPECT_EQ(RegGetStringValue(HKEY_CURRENT_USER, deep, "v"), "deep");
}

namespace {

// The registration tool started with a hive lock held or a limit set; its
// output read while it runs.
class RunningRegsvr {
public:
    // A given inChild is installed with setChildProcessModifier, so it runs in the child after
    // fork and before exec. Limits or signal dispositions it sets apply to the tool only.
    explicit RunningRegsvr(const QStringList& args, std::function<void()> inChild = {})
    {
        if (inChild)
            process_.setChildProcessModifier(std::move(inChild));
        process_.setReadChannel(QProcess::StandardError);  // what waitForReadyRead waits for
        process_.start(QStringLiteral(REGSVR_TOOL), args);
    }
    // The tool is killed and reaped here, so it never outlives the test, even when an ASSERT ended
    // the test early.
    ~RunningRegsvr()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Reads standard error until `text` shows or the time is up.
    bool WaitForError(const QString& text, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        // The loop ends when the text appears, the time runs out or the tool exits. Output
        // collects in err_, so a message split across two reads is still found. Each wait gets
        // only the time still left.
        while (!err_.contains(text) && clock.elapsed() < timeoutMs && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(int(timeoutMs - clock.elapsed()));
            err_ += QString::fromLocal8Bit(process_.readAllStandardError());
        }
        return err_.contains(text);
    }
    // Its exit code once it ended within the time, else -1.
    int Finish(int timeoutMs)
    {
        // A timeout or a crash returns -1, which no expected exit code equals. Standard error not
        // yet read is appended so Err() holds the tool's full output afterwards.
        if (!process_.waitForFinished(timeoutMs) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        err_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return process_.exitCode();
    }
    const QString& Err() const { return err_; }

private:
    QProcess process_;
    QString err_;
};

// Holds the hive's lock as another program would, from this process.
class HeldHiveLock {
public:
    // The lock taken is an exclusive flock on the hive's path plus ".lock", the file the tool says
    // it waits for. The folder is created first so the open can create the file.
    explicit HeldHiveLock(const QString& hive)
    {
        QDir().mkpath(QFileInfo(hive).absolutePath());
        // O_CLOEXEC keeps the descriptor out of the tool started later. An inherited copy would
        // keep the flock alive after Release closes this one.
        fd_ = ::open(QFile::encodeName(hive + ".lock").constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        // The lock counts as held only if both the open and the blocking flock succeeded.
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
    }
    ~HeldHiveLock() { Release(); }
    bool Held() const { return held_; }
    // Closing the descriptor drops the flock. Setting fd_ to -1 makes a second call, such as the
    // destructor's, do nothing. Held() stays true after a release.
    void Release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace

TEST_F(ComTest, RegsvrSaysWhatAPathThatIsNoLibraryIs)
{
    const QString folder = dir.path() + "/folder.so";
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder whose name ends in .so is refused with exit 2 and a message that names what the
    // path is.
    ToolRun r = Regsvr({folder});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "regsvr: " + folder + ": a directory, not a regular file\n");

    const QString fifo = dir.path() + "/fifo.so";
    // The tool must report the FIFO's kind with exit 2 and leave the trap unsprung, both when
    // registering and when listing with -l.
    testenv::FifoTrap trap(fifo);
    ASSERT_TRUE(trap.Made());
    r = Regsvr({fifo});
    EXPECT_FALSE(trap.Sprung());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "regsvr: " + fifo + ": a FIFO, not a regular file\n");
    r = Regsvr({"-l", fifo});
    EXPECT_EQ(r.err, "regsvr: " + fifo + ": a FIFO, not a regular file\n");

    r = Regsvr({"/dev/null"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "regsvr: /dev/null: a character device, not a regular file\n");

    // A file whose name is not UTF-8: there, but no text can name it.
    const QByteArray odd = QFile::encodeName(dir.path()) + "/lib\xff.so";
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    QProcess shell;
    // QProcess takes arguments as QString, which cannot carry that byte, so a shell passes it. $0
    // is the tool, $1 the directory, and printf's octal \377 produces the byte. The message must
    // show it as \xff.
    shell.start("/bin/sh", {"-c", "exec \"$0\" \"$1/$(printf 'lib\\377.so')\"", REGSVR_TOOL, dir.path()});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 2);
    EXPECT_EQ(QString::fromLocal8Bit(shell.readAllStandardError()),
              "regsvr: " + dir.path() +
                  "/lib\\xff.so: the name is not valid UTF-8, so the registry cannot record it; rename the file\n");
}

TEST_F(ComTest, RegsvrPrintsTheControlCharactersOfAPathEscaped)
{
    // A newline would let a name print a line of its own.
    const QString missing = dir.path() + "/lib\x1b[2J\x07\nDllRegisterServer.so";
    ToolRun r = Regsvr({missing});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "regsvr: " + dir.path() + "/lib\\x1b[2J\\x07\\x0aDllRegisterServer.so: no such file\n");

    // A library that registers, in a folder whose name sets the terminal's title.
    const QString folder = dir.path() + "/\x1b]0;owned\x07";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(ProbePath, folder + "/ProbeServer.so"));
    r = Regsvr({folder + "/ProbeServer.so"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Escaping also applies to the success line on standard output, not only to errors.
    EXPECT_EQ(r.out, "DllRegisterServer in " + dir.path() + "/\\x1b]0;owned\\x07/ProbeServer.so succeeded.\n");

    // The loader's own message, which names the path again.
    ASSERT_TRUE(QFile::copy(UNRESOLVED_LIBRARY, folder + "/Unresolved.so"));
    // The copied library fails to load for an undefined symbol. The loader's message repeats the
    // path, so both mentions must appear escaped, and no raw ESC may reach standard error.
    r = Regsvr({folder + "/Unresolved.so"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("undefined symbol")) << r.err.toStdString();
    EXPECT_EQ(r.err.count("/\\x1b]0;owned\\x07/Unresolved.so"), 2) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QChar(0x1b))) << r.err.toStdString();
}

TEST_F(ComTest, RegsvrSaysOnceThatItWaitsForTheHiveLockAndGoesOnWhenItIsFreed)
{
    HeldHiveLock lock(UserHivePath());
    ASSERT_TRUE(lock.Held());
    RunningRegsvr regsvr({"-s", ProbePath});
    // The tool must report the wait while the lock is held. Meanwhile the ProgID must stay
    // unregistered, so nothing was written under the lock.
    const QString waiting = "registry: waiting for " + UserHivePath() + ".lock, which another program holds locked";
    EXPECT_TRUE(regsvr.WaitForError(waiting, 10000)) << regsvr.Err().toStdString();
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID("ProbeServer.clsProbe", &clsid), CO_E_CLASSSTRING) << "registered under the lock";

    lock.Release();
    EXPECT_EQ(regsvr.Finish(10000), 0) << regsvr.Err().toStdString();
    // Exactly one "waiting for" line must appear over the whole wait.
    EXPECT_EQ(regsvr.Err().count("waiting for"), 1) << regsvr.Err().toStdString();
    EXPECT_EQ(CLSIDFromProgID("ProbeServer.clsProbe", &clsid), S_OK);
}

TEST_F(ComTest, RegsvrGivesUpOnAHiveLockHeldForThirtySecondsAndWaitsOnlyOnce)
{
    ASSERT_EQ(Regsvr({"-s", ProbePath}).exitCode, 0);
    HeldHiveLock lock(UserHivePath());
    ASSERT_TRUE(lock.Held());
    // Unregistering removes one key after another; each would wait its own
    // thirty seconds if the first wait were not the last.
    RunningRegsvr regsvr({"-u", ProbePath});
    EXPECT_TRUE(regsvr.WaitForError("waiting for", 10000)) << regsvr.Err().toStdString();
    // The 60 seconds allowed cover one 30-second wait with room to spare. The count check below
    // catches a second wait.
    EXPECT_EQ(regsvr.Finish(60000), 4) << regsvr.Err().toStdString();
    EXPECT_EQ(regsvr.Err().count("waiting for"), 1) << regsvr.Err().toStdString();
    EXPECT_TRUE(regsvr.Err().contains("regsvr: DllUnregisterServer in " + ProbePath + " failed: ")) << regsvr.Err().toStdString();
    EXPECT_TRUE(regsvr.Err().contains("the registry hive " + UserHivePath() + " could not be written (its lock file " +
                                      UserHivePath() + ".lock stayed locked by another program for 30 seconds)"))
        << regsvr.Err().toStdString();
    CLSID clsid;
    // The failed unregistration leaves the earlier registration in place.
    EXPECT_EQ(CLSIDFromProgID("ProbeServer.clsProbe", &clsid), S_OK) << "still registered";
}

TEST_F(ComTest, RegsvrNamesAHiveLockThatIsAFifoAtOnce)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(UserHivePath()).absolutePath()));
    testenv::FifoTrap trap(UserHivePath() + ".lock");
    ASSERT_TRUE(trap.Made());
    RunningRegsvr regsvr({ProbePath});
    // Opening a FIFO for reading blocks until a writer appears. Finishing within 10 seconds with
    // exit 4 and an unsprung trap shows the tool named the FIFO without waiting on it.
    EXPECT_EQ(regsvr.Finish(10000), 4) << regsvr.Err().toStdString();
    EXPECT_FALSE(trap.Sprung());
    EXPECT_TRUE(regsvr.Err().contains("the registry hive " + UserHivePath() + " could not be written (its lock file " +
                                      UserHivePath() + ".lock is a FIFO, not a regular file)"))
        << regsvr.Err().toStdString();
}

TEST_F(ComTest, RegsvrNamesTheSystemsReasonWhenTheHiveCannotBeWritten)
{
    // A limit on the size of files the tool may write: the hive's write
    // fails with EFBIG, as one on a full disk fails with ENOSPC.
    RunningRegsvr regsvr({"-s", ProbePath}, [] {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the
        // process, so the tool can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // The 200-byte limit is smaller than a hive holding the probe's registration, so writing
        // the hive fails.
        const rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(regsvr.Finish(10000), 4) << regsvr.Err().toStdString();
    EXPECT_TRUE(regsvr.Err().contains("the registry hive " + UserHivePath() + " could not be written (File too large)"))
        << regsvr.Err().toStdString();
    // The system's reason must come through as its own message, not as an unrecognised error.
    EXPECT_FALSE(regsvr.Err().contains("Unknown error")) << regsvr.Err().toStdString();
}
