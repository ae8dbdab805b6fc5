#pragma once
// One hive in memory: a tree of keys holding typed values, and its text form.
//
// The text is a header line, then a section "[ROOT\path]" for every key that
// holds values or has no subkeys (the keys between are implied by the paths
// below them), each followed by one line per value:
//   "name"="text"   "name"=dword:0000000a   "name"=hex:01,02   "name"=hex(N):01,02 ...
// with @ for the key's default value. Quoted text escapes '\' and '"' with a
// backslash and writes a control character as \xHH; a key path holding a
// control character is written quoted the same way: ["ROOT\\a\x0ab"].
//
// Nothing here recurses on the depth of the tree, and a lookup among sibling
// keys or values does not scan them all, so a hostile file costs time and
// memory in proportion to its size.

#include "platform/registry/HiveIndex.h"
#include "platform/registry/Key.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace plat::registry {

// UTF-8 to text, exactly: unlike QString::fromUtf8, a leading U+FEFF stays.
// `wellFormed`, when given, tells whether the bytes were UTF-8 throughout (no
// stray or missing continuation bytes, overlong forms, surrogates or values
// past U+10FFFF).
QString TextFromUtf8(QByteArrayView bytes, bool* wellFormed = nullptr);

// Splits "a\b\\c\" into its non-empty parts.
QStringList SplitPath(const QString& path);

class Hive {
public:
    Key root;  // the hive's top, which has no name of its own

    const Key* Find(const QString& path) const;
    Key* Find(const QString& path);
    Key& Create(const QString& path, bool* created = nullptr);
    bool Remove(const QString& path);  // the key and all below it

    // rootName is the section prefix the file uses ("HKEY_CURRENT_USER").
    QByteArray ToText(const QString& rootName) const;
    // The same text handed to `sink` a piece at a time, so that a big hive is
    // never held whole as text; stops and returns false when `sink` does.
    using TextSink = std::function<bool(QByteArrayView piece)>;
    bool WriteText(const QString& rootName, const TextSink& sink) const;
};

struct ParseResult {
    std::optional<Hive> hive;        // empty when the text is corrupt
    std::optional<HiveIndex> index;  // in place of the hive, from IndexHive
    int line = 0;                    // where it went wrong
    QString reason;
};
// Reads the text form; whatever ToText writes reads back as the same hive.
ParseResult ParseHive(const QByteArray& text, const QString& rootName);
// The same, with the text taken from `read` a piece at a time, so that a big
// file is never held whole: `read` fills at most `most` bytes at `into` and
// returns how many, 0 at the end, or -1 when the source fails.
using HiveTextSource = std::function<qsizetype(char* into, qsizetype most)>;
ParseResult ParseHive(const HiveTextSource& read, const QString& rootName);
// Checks the text as ParseHive does but makes only its index.
ParseResult IndexHive(const HiveTextSource& read, const QString& rootName);
// The keys written in sections cut from a hive file whose whole text reads
// well: the spans of HiveIndex, one after the other, without the header line.
ParseResult ParseHiveSections(const QByteArray& sections, const QString& rootName);

extern const char* const HiveHeader;

}  // namespace plat::registry
