// Fuzz target: the settings file's text (plat::ini::IniDocument).
//
// Input: the bytes of a settings file, then optionally an edit. After the
// first NUL byte come three NUL-separated UTF-8 fields: a section, a key and
// a value to set ("file\0section\0key\0value"); the file part itself thus
// holds no NUL byte.
//
// Checks: any file reads; an untouched file is written back byte for byte
// (ending in a line break); a value set under a non-empty section and key (as
// SaveSetting allows) reads back exactly from the rewritten file, rewriting
// that file changes nothing, and once removed the key is gone.
//
// And the reader that start-up reads values with (IniReader) finds what the
// document that a save parses finds, for every section and key the file
// names, in other cases too, read whole and read a few bytes at a time; so
// does the file with each \x01 byte made a NUL, which the file part cannot
// hold itself.

#include "platform/settings/IniDocument.h"
#include "platform/settings/IniReader.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

using plat::ini::IniDocument;
using plat::ini::IniReader;

namespace {

// Each key a line of the file names, with the section it stands in, and
// the names of the sections: as the lines spell them, at most a few dozen.
struct Names {
    std::vector<std::pair<QString, QString>> keys;  // section, key
    QStringList sections;
};

Names NamesIn(const QByteArray& file)
{
    Names names;
    const qsizetype mark = file.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QString section;
    qsizetype begin = 0;
    for (const QByteArray& line : file.split('\n')) {
        const auto text = plat::ini::TextOf(line, begin == 0 ? mark : 0);
        begin += line.size() + 1;
        const auto bracketed = plat::ini::Bracketed(text.text);
        if (const auto name = bracketed ? plat::ini::Unescaped(*bracketed) : std::nullopt) {
            section = *name;
            if (names.sections.size() < 8)
                names.sections << section;
        } else if (const auto key = plat::ini::EntryKey(text.text)) {
            if (const auto name = plat::ini::Unescaped(*key); name && names.keys.size() < 16)
                names.keys.emplace_back(section, *name);
        }
    }
    return names;
}

void ExpectReaderAgrees(const QByteArray& file, const QString& givenSection, const QString& givenKey)
{
    const IniDocument doc = IniDocument::Parse(file);
    const IniReader whole = IniReader::Read(file);
    const qsizetype piece = 1 + file.size() % 11;
    const auto pieces = IniReader::Read([&file, piece](qint64 offset, char* into, qsizetype most) {
        const qsizetype count = std::clamp<qsizetype>(file.size() - qsizetype(offset), 0, std::min(most, piece));
        std::memcpy(into, file.constData() + offset, size_t(count));
        return count;
    });
    fuzz::Expect(pieces.has_value(), "a text read a few bytes at a time reads");

    const Names names = NamesIn(file);
    std::vector<std::pair<QString, QString>> lookups = names.keys;
    for (const QString& section : names.sections)
        for (std::size_t k = 0; k < names.keys.size() && k < 4; ++k)
            lookups.emplace_back(section, names.keys[k].second);
    if (!givenSection.isEmpty() && !givenKey.isEmpty())
        lookups.emplace_back(givenSection, givenKey);
    for (const auto& [section, key] : lookups) {
        for (const auto& [s, k] : {std::pair{section, key}, std::pair{section.toUpper(), key.toLower()},
                                   std::pair{section.toLower(), key.toCaseFolded()}}) {
            const auto expected = doc.Value(s, k);
            const QString entry = QStringLiteral("[%1] %2").arg(fuzz::Shown(s), fuzz::Shown(k));
            fuzz::Expect(whole.Value(s, k) == expected, "the reader finds what a full parse finds", entry);
            fuzz::Expect(pieces->Value(s, k) == expected,
                         "the reader finds what a full parse finds, however the text is cut", entry);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<QByteArray> fields = fuzz::Fields(fuzz::Bytes(data, size), 4);
    const QByteArray& file = fields[0];

    IniDocument doc = IniDocument::Parse(file);
    const QByteArray same = doc.Serialize();
    fuzz::Expect(same == file || same == file + '\n', "an untouched file is written back as it was");

    const QString section = fuzz::Text(fields.value(1));
    const QString key = fuzz::Text(fields.value(2));
    ExpectReaderAgrees(file, section, key);
    if (file.contains('\x01'))
        ExpectReaderAgrees(QByteArray(file).replace('\x01', '\0'), section, key);

    if (fields.size() < 4)
        return 0;
    const QString value = fuzz::Text(fields[3]);
    if (section.isEmpty() || key.isEmpty())
        return 0;

    doc.SetValue(section, key, value);
    const QByteArray written = doc.Serialize();
    IniDocument reread = IniDocument::Parse(written);
    const std::optional<QString> back = reread.Value(section, key);
    const QString entry = QStringLiteral("[%1] %2").arg(fuzz::Shown(section), fuzz::Shown(key));
    fuzz::Expect(back.has_value(), "a key is found after it was written", entry);
    fuzz::Expect(*back == value, "a value reads back as written",
                 QStringLiteral("%1 reads \"%2\", not \"%3\"").arg(entry, fuzz::Shown(*back), fuzz::Shown(value)));
    fuzz::Expect(reread.Serialize() == written, "a written file is written again unchanged");

    reread.Remove(section, key);
    fuzz::Expect(!IniDocument::Parse(reread.Serialize()).Value(section, key).has_value(),
                 "a removed key is gone", entry);
    return 0;
}
