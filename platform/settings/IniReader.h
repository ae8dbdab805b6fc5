#pragma once
// A settings file read for its values only. One pass over its text, a piece
// at a time, notes where each section header and each key=value entry
// stands, with a short tag of its name; the text itself is not kept. A lookup
// then reads back only the few lines whose tag is the one it asks for, so a
// key that is not there costs next to nothing. It finds what
// IniDocument::Value finds in the same text: the first entry of that key, in
// file order, in any section of that name. A save parses the whole file as an
// IniDocument instead.

#include "platform/settings/IniText.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace plat::ini {

class IniReader {
public:
    // Where the text comes from: fills `into` with at most `most` bytes of
    // it from `offset` on and returns how many, 0 past its end, or -1 when it
    // cannot be read (or is no longer the text that was read).
    using Source = std::function<qsizetype(qint64 offset, char* into, qsizetype most)>;

    // Reads the text from `source` and keeps `source` to read back the lines
    // a lookup needs. Nothing when the source fails; throws std::length_error
    // on more than MaxBytes. `expectedSize`, the text's size as far as it is
    // known, lets the tables of lines be made once at their size.
    static std::optional<IniReader> Read(Source source, qint64 expectedSize = 0);
    // The same over text in memory.
    static IniReader Read(const QByteArray& bytes);

    // The value, or nothing when there is none. When the source fails while
    // the lookup reads a line, `unreadable` is set and nothing is returned.
    std::optional<QString> Value(const QString& section, const QString& key, bool* unreadable = nullptr) const;

private:
    class Lines;
    static constexpr std::uint32_t None = ~std::uint32_t(0);
    struct Header {
        std::uint32_t begin;       // of its line
        std::uint32_t tag;         // of its name
        std::uint32_t firstEntry;  // the entries after it, up to the next header's
    };

    void AddLine(qint64 begin, QByteArrayView line);
    bool AddPlainLine(qint64 begin, QByteArrayView line);
    void AddOtherLine(qint64 begin, QByteArrayView line);
    void Chain();
    qsizetype MarkOf(qint64 begin) const { return begin == 0 ? mark_ : 0; }

    Source source_;
    qsizetype mark_ = 0;      // the byte-order mark that starts the text, in bytes
    std::uint64_t seed_ = 0;  // of the tags, drawn afresh for each text read
    std::vector<Header> headers_;
    // Every entry line in file order: where it begins and its key's tag.
    std::vector<std::uint32_t> begins_;
    std::vector<std::uint32_t> tags_;
    // The entries of one tag's bucket, in file order: the first of each
    // bucket, and after each entry the next of its bucket.
    std::vector<std::uint32_t> firsts_;
    std::vector<std::uint32_t> nexts_;
    std::uint32_t bucketMask_ = 0;
};

}  // namespace plat::ini
