// The settings file read for its values only: a lookup finds what a full
// parse of the same bytes finds, however the file is cut into the pieces it
// is read in, and a lookup that cannot read its line back says so.

#include "platform/settings/IniDocument.h"
#include "platform/settings/IniReader.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using plat::ini::IniDocument;
using plat::ini::IniReader;

namespace {

// The text handed out `piece` bytes at a time at most, as a file whose reads
// come back short.
IniReader ReadInPieces(const QByteArray& text, qsizetype piece)
{
    auto reader = IniReader::Read([text, piece](qint64 offset, char* into, qsizetype most) {
        const qsizetype count = std::clamp<qsizetype>(text.size() - qsizetype(offset), 0, std::min(most, piece));
        std::memcpy(into, text.constData() + offset, size_t(count));
        return count;
    });
    return std::move(*reader);
}

using Lookup = std::pair<QString, QString>;  // section, key

// Each lookup gives `expected` read whole, read a few bytes at a time and
// parsed as a document for a save.
void ExpectValues(const QByteArray& text, const std::vector<std::pair<Lookup, std::optional<QString>>>& expected)
{
    const IniReader whole = IniReader::Read(text);
    const IniReader pieces = ReadInPieces(text, 7);
    const IniDocument doc = IniDocument::Parse(text);
    for (const auto& [lookup, value] : expected) {
        const auto& [section, key] = lookup;
        const std::string what = "[" + section.toStdString() + "] " + key.toStdString();
        EXPECT_EQ(whole.Value(section, key), value) << what;
        EXPECT_EQ(pieces.Value(section, key), value) << what << ", read in pieces";
        EXPECT_EQ(doc.Value(section, key), value) << what << ", parsed whole";
    }
}

}  // namespace

TEST(IniReader, TheFirstEntryOfAKeyInAnySectionOfThatNameIsItsValue)
{
    ExpectValues("[Game]\nSize=1\nsize=2\n[Options]\nRows=3\n[GAME]\nRows=4\nColumns=5\n[Game]\nColumns=6\n",
                 {{{"Game", "Size"}, "1"},
                  {{"game", "SIZE"}, "1"},
                  {{"Game", "Rows"}, "4"},  // the second [Game], not [Options]
                  {{"Options", "Rows"}, "3"},
                  {{"Game", "Columns"}, "5"},
                  {{"Options", "Size"}, std::nullopt},
                  {{"Start", "Size"}, std::nullopt}});
}

TEST(IniReader, AnEntryThatIsNotTextGivesWayToTheNextOfItsKey)
{
    ExpectValues(QByteArray("[Game]\nSize=\xff\xfe\nSize=nul\0inside\nSize=7\nRows=\xc3\n", 44),
                 {{{"Game", "Size"}, "7"}, {{"Game", "Rows"}, std::nullopt}});
}

TEST(IniReader, KeysAreFoundHoweverTheyAreWritten)
{
    ExpectValues("[Game]\n"
                 "  Size  =  315 \r\n"
                 "Le\\ft=12\n"                   // an escape that stands for the letter
                 "a\\=b=c\n"                     // an escaped '=' belongs to the key
                 "\\;Top=9\n"                    // an escaped ';' starts no comment
                 ";Rows=1\n"                     // a comment
                 "#Columns=1\n"                  // a comment
                 "=no key\n"                     // no key
                 "\xc3\x84pfel=red\n"            // Äpfel
                 "\xe2\x84\xaa" "elvin=cold\n"   // the Kelvin sign folds to k
                 "ABCDEFGH=8\n"                  // keys that end where eight-byte words do
                 "ABCDEFGHIJKLMNOP=16\n"
                 "ABCDEFG =7\n"
                 "Highscore=1000 points\n"      // and in lines of sixteen bytes and more
                 "Backcolor   =  black and white\n"
                 "abcdefgh\xc3\xa4=umlaut after eight\n"
                 "[a]b=not a header\n",
                 {{{"Game", "Size"}, "315"},
                  {{"Game", "Left"}, "12"},
                  {{"Game", "a=b"}, "c"},
                  {{"Game", ";Top"}, "9"},
                  {{"Game", "Rows"}, std::nullopt},
                  {{"Game", "Columns"}, std::nullopt},
                  {{"Game", QString::fromUtf8("\xc3\xa4PFEL")}, "red"},
                  {{"Game", "KELVIN"}, "cold"},
                  {{"Game", "abcdefgh"}, "8"},
                  {{"Game", "abcdefghijklmnop"}, "16"},
                  {{"Game", "ABCDEFG"}, "7"},
                  {{"Game", "HIGHSCORE"}, "1000 points"},
                  {{"Game", "backcolor"}, "black and white"},
                  {{"Game", QString::fromUtf8("ABCDEFGH\xc3\x84")}, "umlaut after eight"},
                  {{"Game", "[a]b"}, "not a header"}});
}

TEST(IniReader, SectionsAreFoundHoweverTheirHeadersAreWritten)
{
    ExpectValues("Top=0\n"                 // before any header: in no section
                 "[ Game ]\nSize=1\n"      // blanks around the name are no part of it
                 "[Ga\\]me]\nSize=2\n"     // an escaped ']'
                 "[\xff]\nSize=3\n"        // no text: no header, its lines stay in [Ga]me]
                 "[Start] \t\nSize=4\n"    // blanks after the header
                 "[Opt]ions]\nSize=5\n",   // not a header: an unescaped ']' before the end
                 {{{"Game", "Size"}, "1"},
                  {{"Ga]me", "Size"}, "2"},
                  {{"Start", "Size"}, "4"},
                  {{"Opt", "Size"}, std::nullopt},
                  {{"", "Top"}, std::nullopt}});
}

TEST(IniReader, OnlyTheFirstBytesOfTheFileAreItsByteOrderMark)
{
    const QString mark(QChar(0xFEFF));
    ExpectValues("\xEF\xBB\xBF[Game]\nSize=5\n\xEF\xBB\xBFSize=6\n",
                 {{{"Game", "Size"}, "5"}, {{"Game", mark + "Size"}, "6"}});
    ExpectValues("\xEF\xBB\xBFSize=1\n[Game]\n", {{{"Game", "Size"}, std::nullopt}});
    ExpectValues("\xEF\xBB\xBF\xEF\xBB\xBF[Game]\nSize=1\n", {{{"Game", "Size"}, std::nullopt}});
}

TEST(IniReader, LinesLongerThanAPieceOrCutAnywhereReadWhole)
{
    // The reader takes a file in pieces of 256 KiB, or fewer bytes when a
    // read comes back short (ExpectValues reads seven bytes at a time).
    const QByteArray longValue(600 * 1024, 'v');
    const QByteArray text = "[Game]\nLong=" + longValue + "\nAfter=yes\nLast=no break";
    ExpectValues(text, {{{"Game", "Long"}, QString::fromLatin1(longValue)},
                        {{"Game", "After"}, "yes"},
                        {{"Game", "Last"}, "no break"}});
    const IniReader byteByByte = ReadInPieces("[Game]\r\nSize=330\r\n[Options]\nTop=1", 1);
    EXPECT_EQ(byteByByte.Value("Game", "Size"), "330");
    EXPECT_EQ(byteByByte.Value("Options", "Top"), "1");
}

TEST(IniReader, ALookupWhoseLineCannotBeReadBackSaysSo)
{
    bool failing = false;
    auto reader = IniReader::Read([&failing](qint64 offset, char* into, qsizetype most) -> qsizetype {
        const QByteArray text = "[Game]\nSize=330\n";
        if (failing)
            return -1;
        const qsizetype count = std::clamp<qsizetype>(text.size() - qsizetype(offset), 0, most);
        std::memcpy(into, text.constData() + offset, size_t(count));
        return count;
    });
    ASSERT_TRUE(reader);
    bool unreadable = true;
    EXPECT_EQ(reader->Value("Game", "Size", &unreadable), "330");
    EXPECT_FALSE(unreadable);
    EXPECT_EQ(reader->Value("Game", "Rows", &unreadable), std::nullopt);
    EXPECT_FALSE(unreadable) << "a key that is not there reads nothing back";

    failing = true;
    EXPECT_EQ(reader->Value("Game", "Size", &unreadable), std::nullopt);
    EXPECT_TRUE(unreadable);

    // A text that cannot be read through is no text read.
    EXPECT_FALSE(IniReader::Read([](qint64, char*, qsizetype) { return qsizetype(-1); }));
}

TEST(IniReader, ManyEntriesOfOneKeyThatAreNotTextAreReadBackTogether)
{
    // Every entry of the key must be looked at before the one that reads;
    // they are read back a window at a time, not one read for each.
    QByteArray text = "[Game]\n";
    for (int i = 0; i < 20000; ++i)
        text += "Size=\xff\n";
    text += "Size=330\n";
    int reads = 0;
    auto reader = IniReader::Read([&](qint64 offset, char* into, qsizetype most) {
        ++reads;
        const qsizetype count = std::clamp<qsizetype>(text.size() - qsizetype(offset), 0, most);
        std::memcpy(into, text.constData() + offset, size_t(count));
        return count;
    });
    ASSERT_TRUE(reader);
    reads = 0;
    EXPECT_EQ(reader->Value("Game", "Size"), "330");
    EXPECT_LT(reads, 100);
}
