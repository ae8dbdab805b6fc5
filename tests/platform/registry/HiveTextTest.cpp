// Names and values of any content reach the hive file and come back exactly;
// what cannot be stored exactly is refused, and a well-formed file reads as
// it always did.

#include "tests/platform/registry/RegistryFixture.h"

#include "platform/registry/Hive.h"
#include "platform/registry/HiveStore.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

#include <cstring>

using namespace plat;
using registry::Hive;
using registry::ParseHive;

namespace {

// Line breaks, quotes, backslashes, the escape's own spelling, other control
// characters, non-ASCII text and lookalikes of the file's own syntax.
const QStringList Hostile = {
    "bad\nname",       "cr\rand lf\r\n", "tab\there",      "quote\"in\"side",  "ends in backslash\\",
    "\\",              "\"",             "\\x41 as typed", "\x01\x1f\x7f bell", QString::fromUtf8("nul\0inside", 10),
    "]",               "[HKEY_CURRENT_USER\\Elsewhere]",   "=hex:01,02,\\",    ";not a comment",
    "@",               " spaced ",       "\u00e9 \u65e5\u672c", "emoji \U0001F600", QStringLiteral(u"\uFEFFmark first"), QStringLiteral(u"\uFEFF"),
    "\xc2\x85 next line",
};

// The same names without the key path separator, for keys.
QStringList KeyNames()
{
    QStringList names;
    for (const QString& name : Hostile)
        if (!name.contains(u'\\'))
            names << name;
    return names;
}

QByteArray Stored(const QString& text)
{
    return text.toUtf8() + '\0';
}

const char* const UserRoot = "HKEY_CURRENT_USER";

// Every key of the hive with its path, parents before children.
std::vector<std::pair<QString, const registry::Key*>> AllKeys(const Hive& hive)
{
    std::vector<std::pair<QString, const registry::Key*>> keys{{QString(), &hive.root}};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto [path, key] = keys[i];
        for (const auto& [name, subkey] : key->Subkeys())
            keys.emplace_back(path.isEmpty() ? name : path + u'\\' + name, &subkey);
    }
    return keys;
}

// The index of `text`, read in small pieces as from a file.
registry::ParseResult IndexOf(const QByteArray& text)
{
    qsizetype at = 0;
    return registry::IndexHive(
        [&](char* into, qsizetype most) {
            const qsizetype n = std::min<qsizetype>({most, text.size() - at, 7});
            std::memcpy(into, text.constData() + at, static_cast<size_t>(n));
            at += n;
            return n;
        },
        UserRoot);
}

// Reading single keys through the index of `text` finds what the whole tree
// holds, and no key it lacks.
void ExpectIndexAgreesWithTree(const QByteArray& text, const std::string& what)
{
    const auto tree = ParseHive(text, UserRoot);
    const auto indexed = IndexOf(text);
    ASSERT_EQ(bool(tree.hive), bool(indexed.index)) << what;
    EXPECT_EQ(indexed.line, tree.line) << what;
    EXPECT_EQ(indexed.reason, tree.reason) << what;
    if (!tree.hive)
        return;
    for (const auto& [path, key] : AllKeys(*tree.hive)) {
        EXPECT_TRUE(indexed.index->Contains(path)) << what << ": " << path.toStdString();
        EXPECT_TRUE(indexed.index->Contains(path.toUpper())) << what << ": " << path.toStdString();
        QByteArray sections;
        for (const auto& span : indexed.index->SpansOf(path))
            sections += text.mid(span.offset, span.length);
        const auto parsed = registry::ParseHiveSections(sections, UserRoot);
        ASSERT_TRUE(parsed.hive) << what << ": " << path.toStdString();
        const registry::Key* read = parsed.hive->Find(path);
        const std::vector<registry::Value> none;
        const auto& values = read ? read->Values() : none;
        ASSERT_EQ(values.size(), key->Values().size()) << what << ": " << path.toStdString();
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].name, key->Values()[i].name);
            EXPECT_EQ(values[i].type, key->Values()[i].type);
            EXPECT_EQ(values[i].data, key->Values()[i].data);
        }
        EXPECT_FALSE(indexed.index->Contains(path + "\\absent")) << what;
    }
}

}  // namespace

// The fixture key Software\Keep is written before and after the hostile data. Its values must read
// back from the file, so the writes in between must leave the file readable and writable.
TEST_F(RegistryTest, HostileNamesAndValuesRoundTripThroughTheHiveFile)
{
    RegKey keep;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Keep", 0, KEY_ALL_ACCESS, keep.ReleaseAndGetAddressOf()),
              ERROR_SUCCESS);
    // The empty name addresses the key's default value.
    ASSERT_EQ(RegSetStringValue(keep.Get(), "", "registration"), ERROR_SUCCESS);

    RegKey key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Hostile", 0, KEY_ALL_ACCESS, key.ReleaseAndGetAddressOf()),
              ERROR_SUCCESS);
    // Each hostile string is used as both the value's name and its text, so names and data are
    // checked against the same list.
    for (const QString& text : Hostile)
        ASSERT_EQ(RegSetStringValue(key.Get(), text, text), ERROR_SUCCESS) << text.toStdString();
    // The default value holds a bare line break, and "empty" holds zero characters. On disk these
    // should be a lone newline plus NUL and a single NUL byte.
    ASSERT_EQ(RegSetStringValue(key.Get(), "", "\n"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetStringValue(key.Get(), "empty", ""), ERROR_SUCCESS);
    // One subkey is made per entry of KeyNames, and its default value repeats its name. This lets
    // a key's name be checked through its own data.
    for (const QString& name : KeyNames()) {
        RegKey sub;
        ASSERT_EQ(RegCreateKeyEx(key.Get(), name, 0, KEY_ALL_ACCESS, sub.ReleaseAndGetAddressOf()), ERROR_SUCCESS)
            << name.toStdString();
        ASSERT_EQ(RegSetStringValue(sub.Get(), "", name), ERROR_SUCCESS);
    }
    // The hive stays writable, and every write after reads back too.
    ASSERT_EQ(RegSetStringValue(keep.Get(), "after", "still written"), ERROR_SUCCESS);

    // What the file holds, read on its own.
    const auto parsed = ParseHive(FileText(UserHivePath()), UserRoot);
    // The parse reports the failing line and reason only when it fails.
    ASSERT_TRUE(parsed.hive) << "line " << parsed.line << ": " << parsed.reason.toStdString();
    // Find takes a backslash-separated path below the root named by UserRoot.
    const registry::Key* onDisk = parsed.hive->Find("Software\\Hostile");
    ASSERT_TRUE(onDisk);
    // The name must match exactly, and the data must be the UTF-8 form plus a terminating NUL. For
    // example, "@" must come back as the bytes 40 00.
    for (const QString& text : Hostile) {
        const registry::Value* v = onDisk->FindValue(text);
        ASSERT_TRUE(v) << text.toStdString();
        EXPECT_EQ(v->name, text);
        EXPECT_EQ(v->data, Stored(text)) << text.toStdString();
    }
    EXPECT_EQ(onDisk->FindValue("")->data, Stored("\n"));
    EXPECT_EQ(onDisk->FindValue("empty")->data, Stored(""));
    // Each key name must name a direct subkey, so names like "]" or "bad\nname" must not be split
    // or turned into a section of their own.
    for (const QString& name : KeyNames()) {
        const registry::Key* sub = onDisk->FindSubkey(name);
        ASSERT_TRUE(sub) << name.toStdString();
        EXPECT_EQ(sub->FindValue("")->data, Stored(name));
    }
    // An exact count of 16 shows that no hostile name produced an extra key.
    EXPECT_EQ(int(onDisk->Subkeys().size()), KeyNames().size());
    EXPECT_EQ(parsed.hive->Find("Software\\Keep")->FindValue("")->data, Stored("registration"));
    EXPECT_EQ(parsed.hive->Find("Software\\Keep")->FindValue("after")->data, Stored("still written"));

    // And through the calls, with the names as enumerated.
    QStringList names;
    QString name;
    // Enumeration goes up by index until the call fails. The names are compared as sets because
    // their order is not checked.
    for (DWORD i = 0; RegEnumKeyEx(key.Get(), i, &name) == ERROR_SUCCESS; ++i)
        names << name;
    const QStringList keyNames = KeyNames();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), QSet<QString>(keyNames.begin(), keyNames.end()));
    // The value is read back through the API as well as from the file.
    EXPECT_EQ(RegGetStringValue(HKEY_CURRENT_USER, "Software\\Hostile", "bad\nname"), "bad\nname");
    // A leading U+FEFF must survive as part of a value name and as part of a key name, and must
    // not be dropped as a byte-order mark.
    const QString marked = QStringLiteral(u"\uFEFFmark first");
    EXPECT_EQ(RegGetStringValue(HKEY_CURRENT_USER, "Software\\Hostile", marked), marked);
    EXPECT_EQ(RegGetStringValue(HKEY_CURRENT_USER, "Software\\Hostile\\" + marked, ""), marked);
}

// U+D800 on its own, without its pair, has no UTF-8 form. Every write that would store it is
// expected to fail with ERROR_INVALID_PARAMETER.
TEST_F(RegistryTest, TextWithoutAUtf8FormIsRefusedAndNothingIsWritten)
{
    RegKey key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Plain", 0, KEY_ALL_ACCESS, key.ReleaseAndGetAddressOf()),
              ERROR_SUCCESS);
    // A successful write first makes sure the file exists, so that the snapshot below holds real
    // content to compare against.
    ASSERT_EQ(RegSetStringValue(key.Get(), "a", "b"), ERROR_SUCCESS);
    const QByteArray before = FileText(UserHivePath());

    const QString lone = QStringLiteral("half ") + QChar(0xD800) + QStringLiteral(" a pair");
    // h starts at 0 so the test can see that the failing create leaves the handle untouched.
    HKEY h = 0;
    EXPECT_EQ(RegSetStringValue(key.Get(), lone, "x"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetStringValue(key.Get(), "x", lone), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(key.Get(), lone, REG_BINARY, reinterpret_cast<const uint8_t*>("1"), 1),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyEx(key.Get(), lone, 0, KEY_ALL_ACCESS, &h), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(h, 0u);
    // The file's bytes must be unchanged after all four refusals, so no partial write may happen.
    EXPECT_EQ(FileText(UserHivePath()), before);
}

// The file is written by hand in the older form: CR LF line ends, empty sections, a comment, and a
// hex list continued with a trailing backslash.
TEST_F(RegistryTest, HiveWrittenByEarlierReleasesReadsAsBefore)
{
    // Every key written out, escapes of quotes and backslashes, long hex lists
    // over several lines, CR LF line ends and comments.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/config/registry"));
    // This is the header line, followed by sections named with the full root.
    WriteFile(UserHivePath(),
              "Registry Hive Text Version 1.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Classes]\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{C7B9CEA0-6549-4D38-BD4C-7DC4B0760342}]\r\n"
              "@=\"RoamwellDLL.clsRoamwell\"\r\n\r\n"
              "; kept as written\r\n"
              "[HKEY_CURRENT_USER\\Software\\Tools]\r\n"
              "\"Path\"=\"C:\\\\tools \\\"quoted\\\" \xc3\xa9\"\r\n"
              "\"Lines\"=hex(1):61,0a,62,00\r\n"
              "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
              "  17,18\r\n"
              "\"Count\"=dword:0000000a\r\n"
              "\"Count\"=dword:0000000b\r\n"
              "[HKEY_CURRENT_USER\\Software\\Empty]\r\n");
    // The test expects a key under Software\Classes of the user root to be read through
    // HKEY_CLASSES_ROOT.
    EXPECT_EQ(RegGetStringValue(HKEY_CLASSES_ROOT, "CLSID\\{C7B9CEA0-6549-4D38-BD4C-7DC4B0760342}", ""),
              "RoamwellDLL.clsRoamwell");
    // The key path and value name match whatever their case. The escaped backslash and quotes are
    // decoded, and the raw UTF-8 bytes c3 a9 read as é.
    EXPECT_EQ(RegGetStringValue(HKEY_CURRENT_USER, "SOFTWARE\\tools", "path"), "C:\\tools \"quoted\" \u00e9");
    // hex(1) is type 1 (REG_SZ) written as bytes. 61,0a,62,00 reads as "a\nb".
    EXPECT_EQ(RegGetStringValue(HKEY_CURRENT_USER, "Software\\Tools", "Lines"), "a\nb");
    // The continued hex list is read as one value: 23 bytes (00 to 16) on the first line plus 17
    // and 18 on the second, 25 in all.
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Tools", "Blob")->size(), 25);
    // Count appears twice, and only the later dword:0000000b (11) is kept.
    EXPECT_EQ(RegGetDwordValue(HKEY_CURRENT_USER, "Software\\Tools", "Count"), 11u) << "the last one stands";
    HKEY h = 0;
    // A section with nothing under it still creates its key.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Empty", 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);

    // Rewritten, it says the same in fewer sections.
    ASSERT_EQ(RegSetDwordValue(HKEY_CURRENT_USER, "touched", 1), ERROR_SUCCESS);
    // The checks below look for LF-only line ends.
    const QByteArray text = FileText(UserHivePath());
    // Software has no values and only subkeys, so its section is left out. Empty has neither
    // values nor subkeys, so its section stays, because nothing else would create it.
    EXPECT_FALSE(text.contains("[HKEY_CURRENT_USER\\Software]\n")) << "implied by the keys below it";
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\Software\\Empty]\n"));
    // Quotes and backslashes are written with the same escapes as before.
    EXPECT_TRUE(text.contains("\"Path\"=\"C:\\\\tools \\\"quoted\\\" \xc3\xa9\"\n"));
    EXPECT_EQ(RegGetDwordValue(HKEY_CURRENT_USER, "Software\\Tools", "Count"), 11u);
}

// This test builds the hive in memory, with no file. Every key name gets every hostile value plus
// data that text cannot show plainly: raw bytes, an unknown type, a REG_SZ without a NUL, and
// bytes that are not UTF-8.
TEST(HiveText, EveryHiveReadsBackFromItsOwnText)
{
    Hive hive;
    for (const QString& name : KeyNames()) {
        registry::Key& key = hive.Create("Software\\" + name);
        for (const QString& text : Hostile)
            key.SetValue({text, REG_SZ, Stored(text)});
        key.SetValue({"bytes", REG_BINARY, QByteArray("\0\n\r\"\\", 5)});
        key.SetValue({"odd type", 0x7fff1234, QByteArray(200, '\n')});
        key.SetValue({"no nul", REG_SZ, "x"});
        key.SetValue({"bad utf-8", REG_SZ, QByteArray("\xff\xfe\0", 3)});
    }
    // A value on the root itself has an empty path.
    hive.root.SetValue({"", REG_DWORD, QByteArray("\x01\x00\x00\x00", 4)});
    const QByteArray text = hive.ToText(UserRoot);

    const auto parsed = ParseHive(text, UserRoot);
    ASSERT_TRUE(parsed.hive) << "line " << parsed.line << ": " << parsed.reason.toStdString();
    // Writing the parsed hive must give the same bytes again. This makes ToText a fixed point,
    // with no drift in order or escaping.
    EXPECT_EQ(parsed.hive->ToText(UserRoot), text);
    // The key name holds a real line break, and Find must take it as one name.
    const registry::Key* key = parsed.hive->Find("Software\\bad\nname");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->FindValue("cr\rand lf\r\n")->data, Stored("cr\rand lf\r\n"));
    EXPECT_EQ(key->FindValue("bytes")->data, QByteArray("\0\n\r\"\\", 5));
    // Data that is not UTF-8 comes back unchanged even though its type is REG_SZ.
    EXPECT_EQ(key->FindValue("bad utf-8")->data, QByteArray("\xff\xfe\0", 3));
    EXPECT_EQ(key->FindValue("odd type")->type, 0x7fff1234u);
    // The same text is also checked key by key through the index.
    ExpectIndexAgreesWithTree(text, "hostile names");
}

// The test does not fix which of these letters match one another. It only requires the index and
// the tree to give the same answer for each one.
TEST(HiveText, IndexTellsNamesApartAsTheTreeDoes)
{
    // Letters whose case folding is not plain ASCII.
    const QStringList letters = {"k", "K", "\u212A", "s", "S", "\u017F", "\u03C3", "\u03C2", "\u03A3", "ss",
                                 "\u00DF", "i", "I", "\u0130", "\u0131", "\U0001041C", "\U00010444"};
    Hive hive;
    // Only six of the letters are created as keys. The rest can be found only if case folding
    // matches them to one of these.
    for (const char* name : {"k", "s", "\u03C3", "\u00DF", "i", "\U00010444"})
        hive.Create(QString("Letters\\") + QString::fromUtf8(name)).SetValue({"", REG_SZ, Stored(name)});
    // The index is built from the written text, while Find asks the in-memory hive, so this
    // compares the two lookups directly.
    const auto indexed = IndexOf(hive.ToText(UserRoot));
    ASSERT_TRUE(indexed.index);
    for (const QString& letter : letters)
        EXPECT_EQ(indexed.index->Contains("Letters\\" + letter), hive.Find("Letters\\" + letter) != nullptr)
            << letter.toStdString();
}

TEST(HiveText, DamagedTextIsCorruptAtItsLine)
{
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        // A line break written raw inside a name, as earlier releases did.
        {"Registry Hive Text Version 1.00\n[HKEY_CURRENT_USER\\A]\n\"bad\nname\"=\"x\"\n", 3,
         "unterminated quoted text"},
        {"Registry Hive Text Version 1.00\n[HKEY_CURRENT_USER\\A]\n\"a\\x4\"=\"x\"\n", 3, "bad escape"},
        {"Registry Hive Text Version 1.00\n[HKEY_CURRENT_USER\\A]\n\"a\\q\"=\"x\"\n", 3, "bad escape"},
        {"Registry Hive Text Version 1.00\n[\"HKEY_CURRENT_USER\\\\A\"\n", 2, "unterminated section"},
        {"Registry Hive Text Version 1.00\n[HKEY_LOCAL_MACHINE\\A]\n", 2, "section outside"},
        {"Registry Hive Text Version 1.00\n[HKEY_CURRENT_USER\\\xff]\n", 2, "not UTF-8"},
        {"Registry Hive Text Version 1.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\", 3, "runs past the end"},
        {"Registry Hive Text Version 1.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:1,,2\n", 3, "bad byte"},
        {"Registry Hive Text Version 1.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"\xed\xa0\x80\"\n", 3, "not UTF-8"},
        {"Registry Hive Text Version 1.00\n\"a\"=\"b\"\n", 2, "before the first section"},
        {"\n\nRegistry Hive Text Version 1.00\n", 1, "missing header"},
    };
    // A failure must also be reported by the index, at the same line and with the same reason.
    for (const Case& c : cases) {
        const auto parsed = ParseHive(QByteArray(c.text), UserRoot);
        EXPECT_FALSE(parsed.hive) << c.text;
        EXPECT_EQ(parsed.line, c.line) << c.text;
        EXPECT_TRUE(parsed.reason.contains(c.reason)) << c.text << " -> " << parsed.reason.toStdString();
        ExpectIndexAgreesWithTree(c.text, c.text);
    }
}

// Bad UTF-8 is refused in each of three places, and the edge cases of well-formed UTF-8 are
// accepted in the same places.
TEST(HiveText, OnlyWellFormedUtf8ReadsInPathsNamesAndTexts)
{
    const QByteArray header = "Registry Hive Text Version 1.00\n";
    // In a key's path, a value's name and a value's text: the section line
    // is line 2, the value line line 3.
    const auto placed = [&](const QByteArray& bytes) {
        // The same bytes are placed in a key path, a value name and value data, each paired with
        // the line where the failure should be reported.
        return std::vector<std::pair<QByteArray, int>>{
            {header + "[HKEY_CURRENT_USER\\A" + bytes + "]\n", 2},
            {header + "[HKEY_CURRENT_USER\\A]\n\"" + bytes + "\"=\"x\"\n", 3},
            {header + "[HKEY_CURRENT_USER\\A]\n\"a\"=\"" + bytes + "\"\n", 3},
        };
    };
    // Overlong forms of '\0' and '/', a surrogate, the first value past
    // U+10FFFF, a five-byte form, a stray continuation byte, a cut sequence.
    for (const QByteArray& bytes : {QByteArray("\xc0\x80"), QByteArray("\xe0\x80\xaf"), QByteArray("\xed\xbf\xbf"),
                                   QByteArray("\xf4\x90\x80\x80"), QByteArray("\xf8\x88\x80\x80\x80"),
                                   QByteArray("\x80"), QByteArray("ab\xe2\x82")}) {
        // The reason must match exactly, not just contain the words.
        for (const auto& [text, line] : placed(bytes)) {
            const auto parsed = ParseHive(text, UserRoot);
            EXPECT_FALSE(parsed.hive) << text.toStdString();
            EXPECT_EQ(parsed.line, line) << text.toStdString();
            EXPECT_EQ(parsed.reason, "text is not UTF-8") << text.toStdString();
            ExpectIndexAgreesWithTree(text, text.toStdString());
        }
    }
    // The first and last code point of each length, U+FFFF among them.
    const char16_t* const wellFormed[] = {u"\u0080", u"\u07FF", u"\u0800", u"\uFFFF", u"\U00010000", u"\U0010FFFF"};
    // Each well-formed text must be read in all three places. The path case appends it to "A",
    // which is why the lookup is "A" + text.
    for (const char16_t* expected : wellFormed) {
        const QString text = QString::fromUtf16(expected);
        const auto cases = placed(text.toUtf8());
        const auto path = ParseHive(cases[0].first, UserRoot);
        ASSERT_TRUE(path.hive);
        EXPECT_TRUE(path.hive->Find("A" + text)) << text.toStdString();
        const auto name = ParseHive(cases[1].first, UserRoot);
        ASSERT_TRUE(name.hive);
        EXPECT_TRUE(name.hive->Find("A")->FindValue(text)) << text.toStdString();
        const auto data = ParseHive(cases[2].first, UserRoot);
        ASSERT_TRUE(data.hive);
        // The value data is the text's UTF-8 bytes plus a NUL, the same form Stored gives.
        EXPECT_EQ(data.hive->Find("A")->FindValue("a")->data, Stored(text));
        for (const auto& [hiveText, line] : cases)
            ExpectIndexAgreesWithTree(hiveText, hiveText.toStdString());
    }
}

// Each file in the corpus directory is a seed, and seeds may be damaged on purpose.
TEST(HiveText, SeedsOfTheFuzzCorpusReadOrFailCleanlyWholeAndByIndex)
{
    int seeds = 0;
    // seeds goes up in the loop's step, so seeds that fail to parse and hit continue are counted
    // too.
    for (QDirIterator it(QStringLiteral(HIVE_CORPUS_DIR), QDir::Files); it.hasNext(); ++seeds) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray seed = file.readAll();
        ExpectIndexAgreesWithTree(seed, file.fileName().toStdString());
        const auto parsed = ParseHive(seed, UserRoot);
        if (!parsed.hive) {
            EXPECT_GT(parsed.line, 0) << file.fileName().toStdString();
            continue;
        }
        // A seed need not be in the written form, so the check starts from its rewrite. A second
        // parse and write must then reproduce that rewrite exactly.
        const QByteArray text = parsed.hive->ToText(UserRoot);
        const auto again = ParseHive(text, UserRoot);
        ASSERT_TRUE(again.hive) << file.fileName().toStdString();
        EXPECT_EQ(again.hive->ToText(UserRoot), text) << file.fileName().toStdString();
    }
    // At least five seeds must be found, so a missing or empty corpus directory cannot pass
    // without checking anything.
    EXPECT_GE(seeds, 5);
}
