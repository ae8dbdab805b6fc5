// The index a reader of a few keys builds of a hive file: it accepts and
// refuses exactly the text the whole parse does, with the same line and
// reason, and finds each key, in any case, with its sections in file order;
// and a hive read ahead serves the first read.

#include "tests/platform/registry/RegistryFixture.h"

#include "platform/registry/Hive.h"
#include "platform/registry/HiveStore.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace plat;
using registry::Hive;

namespace {

const QString UserRoot = QStringLiteral("HKEY_CURRENT_USER");
const QByteArray Header = "Registry Hive Text Version 1.00\n";

registry::ParseResult IndexOf(const QByteArray& text)
{
    qsizetype at = 0;
    return registry::IndexHive(
        [&](char* into, qsizetype most) {
            const qsizetype n = std::min(most, text.size() - at);
            std::memcpy(into, text.constData() + at, size_t(n));
            at += n;
            return n;
        },
        UserRoot);
}

// The values of `path` as the index finds them: its sections read and parsed.
std::vector<registry::Value> ValuesByIndex(const QByteArray& text, const registry::HiveIndex& index, const QString& path)
{
    QByteArray sections;
    for (const auto& span : index.SpansOf(path))
        sections += text.mid(span.offset, span.length);
    const auto parsed = registry::ParseHiveSections(sections, UserRoot);
    if (!parsed.hive)
        return {};
    const registry::Key* key = parsed.hive->Find(path);
    return key ? key->Values() : std::vector<registry::Value>{};
}

QStringList Texts(const std::vector<registry::Value>& values)
{
    QStringList texts;
    for (const auto& v : values)
        texts << v.name + u'=' + QString::fromUtf8(v.data.chopped(1));
    return texts;
}

}  // namespace

TEST(HiveIndex, RefusesWhatTheWholeParseRefusesAtTheSameLineForTheSameReason)
{
    struct Case {
        QByteArray text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        // Text that is no UTF-8 with more after its closing quote: the more is told first.
        {Header + "[HKEY_CURRENT_USER\\A]\n\"a\"=\"\xff\"x\n", 3, "text after the closing quote"},
        {Header + "[HKEY_CURRENT_USER\\A]\n\"a\"=\"\xff\"\n", 3, "text is not UTF-8"},
        {Header + "[HKEY_CURRENT_USER\\A]\n\"a\"=\"abcdefgh\xff\"\n", 3, "text is not UTF-8"},
        {Header + "[HKEY_CURRENT_USER\\A]\n\"abcdefghijklmnop\xe2\x82\"=\"x\"\n", 3, "text is not UTF-8"},
        {Header + "[HKEY_CURRENT_USER\\A]\n\"\xc3\"=\"x\"\n", 3, "text is not UTF-8"},
        {Header + "[HKEY_CURRENT_USER\\A]\n\"a\"=\"open\n", 3, "unterminated quoted text"},
        {Header + "[HKEY_CURRENT_USER\\A]\n\"a\\q\"=\"x\"\n", 3, "bad escape in quoted text"},
        {Header + "[HKEY_CURRENT_USER\\A]\n\"a\"=\"\\q\"\n", 3, "bad escape in quoted text"},
        {Header + "[HKEY_CURRENT_USER\\A]\n\"a\"\"x\"\n", 3, "missing '=' after the value name"},
        {Header + "[HKEY_CURRENT_USER\\Abcdefgh\\\xc3\x28]\n", 2, "text is not UTF-8"},
        {Header + "[HKEY_CURRENT_USER\\Abcdefghijklmnop\\\xe2\x82]\n", 2, "text is not UTF-8"},
    };
    for (const Case& c : cases) {
        const auto tree = registry::ParseHive(c.text, UserRoot);
        const auto index = IndexOf(c.text);
        EXPECT_FALSE(tree.hive) << c.text.toStdString();
        EXPECT_FALSE(index.index) << c.text.toStdString();
        EXPECT_EQ(index.line, c.line) << c.text.toStdString();
        EXPECT_EQ(index.reason, c.reason) << c.text.toStdString();
        EXPECT_EQ(tree.reason, c.reason) << c.text.toStdString();
    }
    // Escapes that read well are read as the whole parse reads them.
    const QByteArray escaped = Header + "[HKEY_CURRENT_USER\\A]\n\"a\\\"b\"=\"c\\\\d\\x41\"\n";
    ASSERT_TRUE(IndexOf(escaped).index);
    EXPECT_EQ(Texts(ValuesByIndex(escaped, *IndexOf(escaped).index, "A")), QStringList{"a\"b=c\\dA"});
}

TEST(HiveIndex, FindsEveryKeyInAnyCaseAsTheTreeDoes)
{
    // Names that end where eight-byte words do and beyond, names that share
    // a start, a name that folds beyond ASCII, and one whose folding is ASCII.
    const QStringList paths = {
        "Abcdefg",          "Abcdefgh",          "Abcdefghi",        "Abcdefghijklmnop", "Abcdefghijklmnopq",
        "Abcdefgh\\Sub",    "Abcdefgh\\Sub\\X",  "Abcdefghx\\Sub",   "\u00c4rger\\\u00d6l", "\u212Aelvin",
        "\u01C5\\Digraph",  "Mixed\\CASE\\path",
        // Neighbours that differ early in a long path.
        "Ab\\A tail longer than a word", "Ac\\A tail longer than a word",
    };
    Hive hive;
    for (const QString& path : paths)
        hive.Create(path).SetValue({"", REG_SZ, path.toUtf8() + '\0'});
    const QByteArray text = hive.ToText(UserRoot);
    const auto index = IndexOf(text);
    ASSERT_TRUE(index.index) << index.reason.toStdString();

    for (const QString& path : paths) {
        for (const QString& asked : {path, path.toUpper(), path.toLower(), path.toCaseFolded()}) {
            EXPECT_EQ(index.index->Contains(asked), hive.Find(asked) != nullptr) << asked.toStdString();
            EXPECT_EQ(Texts(ValuesByIndex(text, *index.index, asked)), QStringList{"=" + path}) << asked.toStdString();
        }
    }
    EXPECT_TRUE(index.index->Contains("KELVIN")) << "the Kelvin sign folds to k";
    EXPECT_TRUE(index.index->Contains("\u01C4\\DIGRAPH")) << "U+01C4, U+01C5 and U+01C6 fold alike";
    for (const QString& absent :
         QStringList{"Abcdef", "Abcdefghij", "Abcdefgh\\Su", "Abcdefgh\\Sub\\Y", "Kelvin\\x", "\u00c4rger\\O"})
        EXPECT_FALSE(index.index->Contains(absent)) << absent.toStdString();
}

TEST(HiveIndex, ThousandsOfKeysKeepTheSectionsOfEachInFileOrder)
{
    // A key written in three sections far apart among thousands of others:
    // its values read in the order of the file, as the tree holds them.
    for (const int others : {100, 5000}) {
        QByteArray text = Header + "[HKEY_CURRENT_USER\\Kept]\n\"first\"=\"1\"\n";
        for (int i = 0; i < others; ++i) {
            text += "[HKEY_CURRENT_USER\\Other\\" + QByteArray::number(i) + "]\n@=\"x\"\n";
            if (i == others / 2)
                text += "[HKEY_CURRENT_USER\\kept]\n\"second\"=\"2\"\n";
        }
        text += "[HKEY_CURRENT_USER\\KEPT]\n\"third\"=\"3\"\n\"first\"=\"4\"\n";
        const auto index = IndexOf(text);
        ASSERT_TRUE(index.index);
        EXPECT_EQ(Texts(ValuesByIndex(text, *index.index, "kept")), (QStringList{"first=4", "second=2", "third=3"}))
            << others << " other keys";
        EXPECT_TRUE(index.index->Contains(QStringLiteral("Other\\%1").arg(others - 1)));
        EXPECT_FALSE(index.index->Contains(QStringLiteral("Other\\%1").arg(others)));
    }
}

TEST(HiveIndex, NeighbouringSectionsThatDifferEarlyInLongPathsAreToldApart)
{
    const QByteArray text = Header + "[HKEY_CURRENT_USER\\AB\\A tail longer than a word]\n@=\"1\"\n"
                                     "[HKEY_CURRENT_USER\\AC\\A tail longer than a word]\n@=\"2\"\n"
                                     "[HKEY_CURRENT_USER\\AC\\A tail longer than a word\\and more]\n@=\"3\"\n";
    const auto index = IndexOf(text);
    ASSERT_TRUE(index.index);
    EXPECT_EQ(Texts(ValuesByIndex(text, *index.index, "AB\\A tail longer than a word")), QStringList{"=1"});
    EXPECT_EQ(Texts(ValuesByIndex(text, *index.index, "ac\\a tail longer than a word")), QStringList{"=2"});
    EXPECT_EQ(Texts(ValuesByIndex(text, *index.index, "AC\\A tail longer than a word\\AND MORE")), QStringList{"=3"});
    EXPECT_FALSE(index.index->Contains("AB\\A tail longer than a word\\and more"));
}

TEST_F(RegistryTest, AHiveReadAheadServesTheFirstReadAndMissesNoLaterChange)
{
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/config/registry"));
    WriteFile(UserHivePath(), Header + "[HKEY_CURRENT_USER\\Software\\Classes]\n\"Ahead\"=\"1\"\n");
    const auto loads = registry::HiveLoadCount();
    ReadRegistryAhead();
    ReadRegistryAhead();  // a second call while the first runs changes nothing
    EXPECT_EQ(RegGetStringValue(HKEY_CLASSES_ROOT, "", "Ahead"), "1");
    EXPECT_EQ(registry::HiveLoadCount(), loads + 1) << "the file was read once, ahead or not";

    // Written by another program: the file is read again.
    WriteFile(UserHivePath(), Header + "[HKEY_CURRENT_USER\\Software\\Classes]\n\"Ahead\"=\"2\"\n");
    EXPECT_EQ(RegGetStringValue(HKEY_CLASSES_ROOT, "", "Ahead"), "2");
}
