// Writing a stored file: a failure says the system's reason, whichever step
// met it, and a name printed on a terminal cannot act on it.

#include "platform/files/Diagnostics.h"
#include "platform/files/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace plat;

namespace {

// Runs the write-and-sync step of a save on an open device.
QString FailureWritingTo(const char* device, const QByteArray& text)
{
    const int fd = ::open(device, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("<cannot open %1>").arg(QLatin1String(device));
    QString why = QStringLiteral("<no failure>");
    WriteAndSync(fd, [&](FileWriter& out) { return out.Write(text); }, &why);
    ::close(fd);
    return why;
}

}  // namespace

TEST(ReplaceFile, AWriteThatFindsTheDiskFullSaysNoSpaceLeftOnDevice)
{
    // /dev/full answers every write as a full disk does.
    EXPECT_EQ(FailureWritingTo("/dev/full", "[Game]\nSize=300\n"), "No space left on device");
}

TEST(ReplaceFile, ASyncThatFailsKeepsItsOwnReason)
{
    // /dev/null takes every byte but cannot be synced.
    EXPECT_EQ(FailureWritingTo("/dev/null", "[Game]\nSize=300\n"), "Invalid argument");
}

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileAndNoOtherBehind)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/store.ini";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old text\n");
    old.close();

    QString why;
    EXPECT_FALSE(ReplaceFile(path, [](FileWriter& out) { return out.Write("new") && false; }, &why));
    EXPECT_EQ(why, "its text could not be made");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old text\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{"store.ini"});

    EXPECT_TRUE(ReplaceFile(path, [](FileWriter& out) { return out.Write("new text\n"); }, &why));
    old.close();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "new text\n");
}

TEST(Diagnostics, KnownErrorsHaveTheSystemsWordsNeverUnknownError)
{
    EXPECT_EQ(SystemErrorText(ENOSPC), "No space left on device");
    EXPECT_EQ(SystemErrorText(EROFS), "Read-only file system");
    EXPECT_EQ(SystemErrorText(EDQUOT), "Disk quota exceeded");
    EXPECT_EQ(SystemErrorText(EACCES), "Permission denied");
    EXPECT_EQ(SystemErrorText(EFBIG), "File too large");
}

TEST(Diagnostics, ControlCharactersOfANameArePrintedEscaped)
{
    const QString hostile = QString("lib") + QChar(0x1b) + "]0;owned" + QChar(0x07) + "\n" + QChar(0x7f) +
                            QChar(0x9b) + "31m" + QString::fromUtf8("\xc3\xa9t\xc3\xa9.so");
    EXPECT_EQ(PrintableText(hostile),
              QString("lib\\x1b]0;owned\\x07\\x0a\\x7f\\x9b31m") + QString::fromUtf8("\xc3\xa9t\xc3\xa9.so"));
    EXPECT_EQ(PrintableText("/home/ann/Velmor/libRoamwellDLL.so"), "/home/ann/Velmor/libRoamwellDLL.so");
}
