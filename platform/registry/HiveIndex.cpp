#include "platform/registry/HiveIndex.h"

#include "platform/registry/Hive.h"

#include <QChar>
#include <QRandomGenerator>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <bit>

namespace plat::registry {

namespace {

constexpr quint64 Ones = 0x0101010101010101ULL;
constexpr quint64 Highs = 0x8080808080808080ULL;

// The eight bytes of `bytes` from `at`, the first in the lowest bits, zeros
// past its end. A last word shorter than eight is read as the end of the
// last eight bytes, when there are so many, and shifted into place.
quint64 WordAt(QByteArrayView bytes, qsizetype at)
{
    const qsizetype left = bytes.size() - at;
    if (left >= 8)
        return qFromLittleEndian<quint64>(bytes.data() + at);
    if (bytes.size() >= 8)
        return qFromLittleEndian<quint64>(bytes.data() + bytes.size() - 8) >> (8 * (8 - left));
    quint64 word = 0;
    for (qsizetype i = 0; i < left; ++i)
        word |= quint64(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return word;
}

quint64 Mix(quint64 x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

quint64 Seed()
{
    static const quint64 seed = QRandomGenerator::system()->generate64();
    return seed;
}

// Eight ASCII bytes with 'A' to 'Z' made lower case at once: a byte from 'A'
// on carries into its top bit when 0x3f is added, one from '[' on when 0x25
// is; bytes below 0x80 never carry into the next.
quint64 LowerAscii(quint64 bytes)
{
    const quint64 fromA = bytes + 0x3f * Ones;
    const quint64 pastZ = bytes + 0x25 * Ones;
    return bytes | (((fromA & ~pastZ) & Highs) >> 2);
}

// A name's hash is made from its UTF-8 bytes with each code point folded as
// case-insensitive comparison folds it, eight bytes at a time, so that names
// that compare equal hash alike. ASCII folds byte by byte, in place. Each
// step takes the state to another one-to-one, whatever the word, so names of
// one length never meet before the thorough mix at the end.
quint64 HashStep(quint64 h, quint64 word)
{
    return std::rotl((h ^ word) * 0x9e3779b97f4a7c15ULL, 31);
}

quint64 FoldedHash(QByteArrayView folded)
{
    quint64 h = Seed();
    for (qsizetype at = 0; at < folded.size(); at += 8)
        h = HashStep(h, WordAt(folded, at));
    return Mix(h ^ quint64(folded.size()));
}

}  // namespace

// The same for ASCII text, folded on the way; nothing for other text.
std::optional<quint64> AsciiFoldedHash(QByteArrayView ascii)
{
    quint64 h = Seed();
    for (qsizetype at = 0; at < ascii.size(); at += 8) {
        const quint64 word = WordAt(ascii, at);
        if (word & Highs)
            return std::nullopt;
        h = HashStep(h, LowerAscii(word));
    }
    return Mix(h ^ quint64(ascii.size()));
}

quint64 Under(quint64 parent, quint64 name)
{
    return Mix(parent * 0x9e3779b97f4a7c15ULL + name);
}

namespace {

using FoldedBytes = QVarLengthArray<char, 256>;

// The code point folded, in UTF-8 (a lone surrogate from text is written as
// any other code point: no name in a file has one).
void AppendFolded(FoldedBytes& out, char32_t c)
{
    const char32_t f = QChar::toCaseFolded(c);
    if (f < 0x80) {
        out.append(char(f));
    } else if (f < 0x800) {
        out.append(char(0xC0 | (f >> 6)));
        out.append(char(0x80 | (f & 0x3F)));
    } else if (f < 0x10000) {
        out.append(char(0xE0 | (f >> 12)));
        out.append(char(0x80 | ((f >> 6) & 0x3F)));
        out.append(char(0x80 | (f & 0x3F)));
    } else {
        out.append(char(0xF0 | (f >> 18)));
        out.append(char(0x80 | ((f >> 12) & 0x3F)));
        out.append(char(0x80 | ((f >> 6) & 0x3F)));
        out.append(char(0x80 | (f & 0x3F)));
    }
}

}  // namespace

// The hash of the key below the one hashed `parent`, named in well-formed UTF-8.
quint64 ChildHash(quint64 parent, QByteArrayView utf8)
{
    if (const auto ascii = AsciiFoldedHash(utf8))
        return Under(parent, *ascii);
    FoldedBytes folded;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        const unsigned lead = *p;
        const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = more == 0 ? lead : more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
        for (int i = 1; i <= more; ++i)
            c = (c << 6) | (p[i] & 0x3F);
        AppendFolded(folded, c);
        p += more + 1;
    }
    return Under(parent, FoldedHash(QByteArrayView(folded.constData(), folded.size())));
}

quint64 RootHash()
{
    return Mix(Seed() ^ 0x726f6f74ULL);
}

namespace {

quint64 ChildHash(quint64 parent, QStringView text)
{
    FoldedBytes folded;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            AppendFolded(folded, QChar::surrogateToUcs4(c, text[++i]));
        else
            AppendFolded(folded, c.unicode());
    }
    return Under(parent, FoldedHash(QByteArrayView(folded.constData(), folded.size())));
}

quint64 PathHash(const QString& path)
{
    quint64 h = RootHash();
    for (const QString& part : SplitPath(path))
        h = ChildHash(h, part);
    return h;
}

}  // namespace

bool HiveIndex::Contains(const QString& path) const
{
    const quint64 h = PathHash(path);
    return h == RootHash() || Find(h) != None;
}

std::vector<HiveIndex::Span> HiveIndex::SpansOf(const QString& path) const
{
    std::vector<Span> out;
    const std::uint32_t key = Find(PathHash(path));
    for (std::uint32_t at = key == None ? None : keys_[key].firstSpan; at != None; at = nextSpans_[at])
        out.push_back(spans_[at]);
    return out;
}

std::uint32_t HiveIndex::Find(quint64 hash) const
{
    if (slots_.empty())
        return None;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = slots_[at];
        if (slot == 0)
            return None;
        if (keys_[slot - 1].hash == hash)
            return slot - 1;
    }
}

std::uint32_t HiveIndex::Insert(quint64 hash)
{
    // At most half the slots are taken, so that a search ends soon.
    if ((keys_.size() + 1) * 2 > slots_.size()) {
        slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t k = 0; k < keys_.size(); ++k) {
            std::size_t at = keys_[k].hash & mask;
            while (slots_[at] != 0)
                at = (at + 1) & mask;
            slots_[at] = std::uint32_t(k + 1);
        }
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = slots_[at];
        if (slot != 0 && keys_[slot - 1].hash == hash)
            return slot - 1;
        if (slot == 0) {
            keys_.push_back({hash, None, None});
            slots_[at] = std::uint32_t(keys_.size());
            return std::uint32_t(keys_.size() - 1);
        }
    }
}

}  // namespace plat::registry
