// The settings store reads a file a piece at a time for its values and reads
// the lines a lookup needs back from it: values anywhere in a file of many
// pieces are found, a file changed in place is read again, and a save still
// keeps every other byte.

#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

namespace {

class SettingsReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
        QDir().mkpath(QFileInfo(SettingsFilePath(app_)).absolutePath());
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    QByteArray FileBytes() const
    {
        QFile f(SettingsFilePath(app_));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void WriteFileBytes(const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) const
    {
        QFile f(SettingsFilePath(app_));
        ASSERT_TRUE(f.open(mode));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir dir_;
    const QString app_ = QStringLiteral("Reader");
};

}  // namespace

TEST_F(SettingsReadTest, ValuesAnywhereInAFileOfManyPiecesAreFoundAndASaveKeepsTheRest)
{
    // Pieces of 256 KiB: a line runs across the first piece's end, the
    // value asked for comes last, after a megabyte of other keys.
    QByteArray text = "[Game]\n";
    for (int i = 0; text.size() < 262140; ++i)
        text += "Note" + QByteArray::number(i) + "=https://www.example.org/" + QByteArray::number(i) + "\n";
    text.chop(text.size() - 262140);
    text += "\nRows=24\n";
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += "Other" + QByteArray::number(i) + "=x\n";
    text += "[Options]\nTop=120\n[Game]\nSize=330\n";
    WriteFileBytes(text);

    ReadSettingsAhead(app_);
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "330");
    EXPECT_EQ(GetSetting(app_, "GAME", "rows"), "24");
    EXPECT_EQ(GetSetting(app_, "Options", "Top"), "120");
    EXPECT_EQ(GetSetting(app_, "Game", "Top", "none"), "none");

    SaveSetting(app_, "Game", "Size", "345");
    QByteArray expected = text;
    expected.replace("Size=330\n", "Size=345\n");
    EXPECT_EQ(FileBytes(), expected);
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "345");
    EXPECT_EQ(GetSetting(app_, "Game", "Rows"), "24");
}

TEST_F(SettingsReadTest, AFileChangedInPlaceAfterItWasReadIsReadAgain)
{
    WriteFileBytes("[Game]\nSize=330\nRows=24\n");
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "330");
    // The same file, its bytes changed where they stand.
    WriteFileBytes("[Game]\nSize=345\nRows=25\n", QIODevice::ReadWrite);
    EXPECT_EQ(GetSetting(app_, "Game", "Rows"), "25");
    EXPECT_EQ(GetSetting(app_, "Game", "Size"), "345");
}
