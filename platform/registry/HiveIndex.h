#pragma once
// The index of a hive file, and the hashes of key paths it finds keys by.
// The parser of the text makes an index as it reads.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <vector>

namespace plat::registry {

// Where each key of a hive file is written, for reading a few keys of a big
// hive without building all of it. A key is found by a hash of its path
// compared without regard to case, seeded afresh in each process so that no
// file can be made to collide on purpose.
class HiveIndex {
public:
    struct Span {
        qint64 offset = 0;  // of a section line in the file
        qint64 length = 0;  // up to the next section line
    };

    // Whether the key exists: written in a section, or implied by one below it.
    bool Contains(const QString& path) const;
    // The sections that hold its values, in the order of the file.
    std::vector<Span> SpansOf(const QString& path) const;

private:
    friend class HiveIndexMaker;
    static constexpr std::uint32_t None = ~std::uint32_t(0);
    struct Key {
        quint64 hash;
        std::uint32_t firstSpan;  // its sections, or None
        std::uint32_t lastSpan;
    };
    std::uint32_t Find(quint64 hash) const;  // in keys_, or None
    std::uint32_t Insert(quint64 hash);      // found or added

    std::vector<Key> keys_;             // each key once
    std::vector<std::uint32_t> slots_;  // by hash, open addressing: 1 + the key's place in keys_, 0 for none
    std::vector<Span> spans_;           // every section, in file order
    std::vector<std::uint32_t> nextSpans_;  // after each, the next section of its key, or None
};

// Hashes of key paths, for the parser that makes an index: of the hive's
// top; of a name in ASCII, folded on the way (nothing for other text); of the
// key below the one hashed `parent` whose name hashed to `name`; and of the
// key below `parent` named in well-formed UTF-8. Names that compare equal
// without regard to case hash alike.
quint64 RootHash();
std::optional<quint64> AsciiFoldedHash(QByteArrayView ascii);
quint64 Under(quint64 parent, quint64 name);
quint64 ChildHash(quint64 parent, QByteArrayView utf8);

// Collects the index while a parse goes through the sections.
class HiveIndexMaker {
public:
    void AddKey(quint64 hash) { index_.Insert(hash); }
    void OpenSection(quint64 hash, qint64 offset)
    {
        End(offset);
        open_ = true;
        // Each key's sections are linked in file order.
        HiveIndex::Key& key = index_.keys_[index_.Insert(hash)];
        const auto span = std::uint32_t(index_.spans_.size());
        index_.spans_.push_back({offset, 0});
        index_.nextSpans_.push_back(HiveIndex::None);
        if (key.lastSpan == HiveIndex::None)
            key.firstSpan = span;
        else
            index_.nextSpans_[key.lastSpan] = span;
        key.lastSpan = span;
    }
    HiveIndex Finish(qint64 total)
    {
        End(total);
        return std::move(index_);
    }

private:
    void End(qint64 offset)
    {
        if (open_)
            index_.spans_.back().length = offset - index_.spans_.back().offset;
        open_ = false;
    }

    HiveIndex index_;
    bool open_ = false;
};

}  // namespace plat::registry
