#include "platform/settings/IniReader.h"

#include <QRandomGenerator>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace plat::ini {

namespace {

constexpr quint64 Ones = 0x0101010101010101ULL;
constexpr quint64 Highs = 0x8080808080808080ULL;

quint64 Mix(quint64 x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Up to eight bytes, the first in the lowest bits, zeros after the last.
quint64 Load(const char* at, qsizetype size)
{
    if (size >= 8)
        return qFromLittleEndian<quint64>(at);
    quint64 word = 0;
    for (qsizetype i = 0; i < size; ++i)
        word |= quint64(static_cast<unsigned char>(at[i])) << (8 * i);
    return word;
}

// The top bit of each byte that is zero, exactly.
quint64 ZeroBytes(quint64 bytes)
{
    return ~(((bytes & ~Highs) + ~Highs) | bytes) & Highs;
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

// A tag is made eight bytes at a time, a cheap step for each and a thorough
// mix at the end: it chooses among lines, it never tells names apart alone.
quint64 TagStep(quint64 h, quint64 lowered)
{
    return std::rotl((h ^ lowered) * 0x9e3779b97f4a7c15ULL, 31);
}

std::uint32_t TagEnd(quint64 h, qsizetype size)
{
    return std::uint32_t(Mix(h ^ quint64(size)) >> 32);
}

std::uint32_t AsciiTag(quint64 seed, QByteArrayView ascii)
{
    quint64 h = seed;
    for (qsizetype at = 0; at < ascii.size(); at += 8)
        h = TagStep(h, LowerAscii(Load(ascii.data() + at, ascii.size() - at)));
    return TagEnd(h, ascii.size());
}

// The tag of a name: folded code point by code point, as names are compared,
// so that every name it compares equal to has it. A name that folds to ASCII
// alone is tagged as its plain spelling is.
std::uint32_t NameTag(quint64 seed, const QString& name)
{
    QVarLengthArray<char32_t, 64> folded;
    bool ascii = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        folded.append(QChar::toCaseFolded(c));
        ascii = ascii && folded.back() < 0x80;
    }
    if (ascii) {
        QVarLengthArray<char, 64> bytes;
        for (char32_t c : folded)
            bytes.append(char(c));
        return AsciiTag(seed, QByteArrayView(bytes.constData(), bytes.size()));
    }
    quint64 h = ~seed;
    for (char32_t c : folded)
        h = Mix(h ^ c);
    return TagEnd(h, folded.size());
}

}  // namespace

// Lines of the text read back for a lookup, whose candidates come in file
// order: a read takes a window of the text from the line asked for, which
// serves the lines after it too, so that candidates close together cost one
// read between them.
class IniReader::Lines {
public:
    explicit Lines(const Source& source) : source_(source) {}

    // The line that begins at `begin`, without its break, valid until the
    // next call; nothing when the source fails.
    std::optional<QByteArrayView> At(qint64 begin)
    {
        constexpr qsizetype Window = 16 * 1024;
        if (begin < from_ || begin > from_ + size_) {
            from_ = begin;
            size_ = 0;
            atEnd_ = false;
        }
        qsizetype at = qsizetype(begin - from_);
        qsizetype scanned = at;  // searched for the line's end up to here
        while (true) {
            const char* line = window_.constData() + at;
            const auto* br = static_cast<const char*>(
                std::memchr(window_.constData() + scanned, '\n', size_t(size_ - scanned)));
            if (br)
                return QByteArrayView(line, br - line);
            if (atEnd_)
                return QByteArrayView(line, size_ - at);
            // The line begun moves to the front; a long one grows the window.
            if (at > 0) {
                std::memmove(window_.data(), line, size_t(size_ - at));
                size_ -= at;
                from_ = begin;
                at = 0;
            }
            scanned = size_;
            if (window_.size() - size_ < Window)
                window_.resize(size_ + std::max(Window, size_));
            const qsizetype got = source_(from_ + size_, window_.data() + size_, window_.size() - size_);
            if (got < 0)
                return std::nullopt;
            atEnd_ = got == 0;
            size_ += got;
        }
    }

private:
    const Source& source_;
    QByteArray window_;
    qint64 from_ = 0;     // where in the text window_ starts
    qsizetype size_ = 0;  // how much of it window_ holds
    bool atEnd_ = false;  // whether that reaches the text's end
};

std::optional<IniReader> IniReader::Read(Source source, qint64 expectedSize)
{
    IniReader reader;
    reader.source_ = std::move(source);
    reader.seed_ = QRandomGenerator::global()->generate64();
    // Room for a line in every sixteen bytes: only the part filled is ever
    // touched, and growing the tables would copy them.
    const auto lines = size_t(std::clamp<qint64>(expectedSize, 0, MaxBytes) / 16);
    reader.begins_.reserve(lines);
    reader.tags_.reserve(lines);
    // A piece at a time, line by line; a line that goes on past the piece
    // moves to the front of the buffer, and one longer than it grows it.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 dropped = 0;      // text before buffer[0]
    qsizetype start = 0;     // the line being read
    qsizetype scanned = 0;   // searched for its end up to here
    qsizetype size = 0;      // what the buffer holds
    bool atEnd = false;
    while (true) {
        const char* data = buffer.constData();
        const auto* br = static_cast<const char*>(std::memchr(data + scanned, '\n', size_t(size - scanned)));
        if (br) {
            const qsizetype end = br - data;
            reader.AddLine(dropped + start, QByteArrayView(data + start, end - start));
            start = scanned = end + 1;  // a break that ends the text ends its last line
            continue;
        }
        if (atEnd) {
            if (start < size)
                reader.AddLine(dropped + start, QByteArrayView(data + start, size - start));
            break;
        }
        if (start > 0) {
            std::memmove(buffer.data(), data + start, size_t(size - start));
            size -= start;
            dropped += start;
            start = 0;
        }
        scanned = size;
        if (size == buffer.size())
            buffer.resize(buffer.size() * 2);
        const qsizetype got = reader.source_(dropped + size, buffer.data() + size, buffer.size() - size);
        if (got < 0)
            return std::nullopt;
        atEnd = got == 0;
        size += got;
        if (dropped + size > MaxBytes)
            throw std::length_error("a settings document larger than 1 GiB");
    }
    reader.Chain();
    return reader;
}

IniReader IniReader::Read(const QByteArray& bytes)
{
    if (bytes.size() > MaxBytes)
        throw std::length_error("a settings document larger than 1 GiB");
    return *Read(
        [bytes](qint64 offset, char* into, qsizetype most) {
            const auto count = qsizetype(std::clamp<qint64>(bytes.size() - offset, 0, most));
            std::memcpy(into, bytes.constData() + offset, size_t(count));
            return count;
        },
        bytes.size());
}

void IniReader::AddLine(qint64 begin, QByteArrayView line)
{
    if (begin == 0)
        mark_ = line.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (!AddPlainLine(begin, line))
        AddOtherLine(begin, line);
}

// Most lines of a file are an entry whose key is printable ASCII without
// escapes, or a comment. Such a line is told here in one pass over its key,
// eight bytes at a time, with the key's tag made on the way; false for any
// other line (a header, blanks around the key, a key beyond ASCII or with
// escapes, the file's first line), which AddOtherLine reads.
bool IniReader::AddPlainLine(qint64 begin, QByteArrayView line)
{
    const char* text = line.data();
    const qsizetype size = line.size();
    if (begin == 0 || size == 0 || IsBlank(text[0]) || text[0] == '[')
        return false;
    if (text[0] == ';' || text[0] == '#')
        return true;
    quint64 h = seed_;
    qsizetype from = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    // The first sixteen bytes at once, which hold most keys whole.
    if (size >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        const unsigned equals = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('='))));
        const unsigned odd = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
                                                                       _mm_cmpeq_epi8(bytes, _mm_setzero_si128())))) |
                             unsigned(_mm_movemask_epi8(bytes));
        const int keySize = equals ? std::countr_zero(equals) : 16;
        if (odd & ((1u << keySize) - 1))
            return false;
        if (keySize == 0)
            return true;  // nothing before the '=': no entry
        if (equals && IsBlank(text[keySize - 1]))
            return false;
        // 'A' to 'Z' made lower case, the bytes from the '=' on made zero.
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)),
                                            _mm_cmpgt_epi8(_mm_set1_epi8('Z' + 1), bytes));
        static const std::uint8_t keep[32] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                              0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
        const __m128i lowered = _mm_and_si128(_mm_or_si128(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20))),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + 16 - keySize)));
        h = TagStep(h, quint64(_mm_cvtsi128_si64(lowered)));
        if (keySize > 8)
            h = TagStep(h, quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lowered, lowered))));
        if (equals) {
            begins_.push_back(std::uint32_t(begin));
            tags_.push_back(TagEnd(h, keySize));
            return true;
        }
        from = 16;
    }
#endif
    constexpr quint64 equalsSigns = '=' * Ones;
    constexpr quint64 backslashes = '\\' * Ones;
    for (qsizetype at = from; at < size; at += 8) {
        const quint64 word = Load(text + at, size - at);
        const quint64 inLine = size - at >= 8 ? Highs : Highs & ((quint64(1) << (8 * (size - at))) - 1);
        const quint64 equals = ZeroBytes(word ^ equalsSigns) & inLine;
        const quint64 odd = (ZeroBytes(word ^ backslashes) | ZeroBytes(word) | (word & Highs)) & inLine;
        if (!equals) {
            if (odd)
                return false;
            h = TagStep(h, LowerAscii(word));
            continue;
        }
        const int before = std::countr_zero(equals) / 8;  // bytes of the key in this word
        const quint64 key = before == 0 ? 0 : ~quint64(0) >> (64 - 8 * before);
        if (odd & key)
            return false;
        const qsizetype keySize = at + before;
        if (keySize == 0)
            return true;  // nothing before the '=': no entry
        if (IsBlank(text[keySize - 1]))
            return false;
        if (before > 0)
            h = TagStep(h, LowerAscii(word & key));
        begins_.push_back(std::uint32_t(begin));
        tags_.push_back(TagEnd(h, keySize));
        return true;
    }
    return true;  // no '=': no entry
}

void IniReader::AddOtherLine(qint64 begin, QByteArrayView line)
{
    const LineText text = TextOf(line, MarkOf(begin));
    const auto entries = std::uint32_t(begins_.size());
    if (const auto bracketed = Bracketed(text.text)) {
        if (IsPlain(*bracketed)) {
            headers_.push_back({std::uint32_t(begin), AsciiTag(seed_, BlanksTrimmed(*bracketed)), entries});
            return;
        }
        if (const auto name = Unescaped(*bracketed)) {
            headers_.push_back({std::uint32_t(begin), NameTag(seed_, *name), entries});
            return;
        }
    }
    const auto key = EntryKey(text.text);
    if (!key)
        return;
    std::uint32_t tag = 0;
    if (IsPlain(*key)) {
        tag = AsciiTag(seed_, *key);
    } else if (const auto name = Unescaped(*key)) {
        tag = NameTag(seed_, *name);
    } else {
        return;  // a key that is not text is never read
    }
    begins_.push_back(std::uint32_t(begin));
    tags_.push_back(tag);
}

// Links the entries of each bucket of tags in file order, the last first,
// so that each link points forward.
void IniReader::Chain()
{
    const size_t count = tags_.size();
    const size_t buckets = std::bit_ceil(std::max<size_t>(count / 4, 16));
    bucketMask_ = std::uint32_t(buckets - 1);
    firsts_.assign(buckets, None);
    nexts_.resize(count);
    for (size_t i = count; i-- > 0;) {
        std::uint32_t& first = firsts_[tags_[i] & bucketMask_];
        nexts_[i] = first;
        first = std::uint32_t(i);
    }
}

std::optional<QString> IniReader::Value(const QString& section, const QString& key, bool* unreadable) const
{
    if (unreadable)
        *unreadable = false;
    Lines lines(source_);
    const auto failed = [&] {
        if (unreadable)
            *unreadable = true;
        return std::optional<QString>();
    };

    // The entries of every section of that name, as spans of entry numbers.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    const std::uint32_t sectionTag = NameTag(seed_, section);
    for (size_t h = 0; h < headers_.size(); ++h) {
        if (headers_[h].tag != sectionTag)
            continue;
        const auto line = lines.At(headers_[h].begin);
        if (!line)
            return failed();
        const auto bracketed = Bracketed(TextOf(*line, MarkOf(headers_[h].begin)).text);
        const auto name = bracketed ? Unescaped(*bracketed) : std::nullopt;
        if (!name || !SameName(*name, section))
            continue;
        const auto end = h + 1 < headers_.size() ? headers_[h + 1].firstEntry : std::uint32_t(begins_.size());
        if (end > headers_[h].firstEntry)
            spans.emplace_back(headers_[h].firstEntry, end);
    }
    if (spans.empty())
        return std::nullopt;

    const std::uint32_t keyTag = NameTag(seed_, key);
    for (std::uint32_t e = firsts_[keyTag & bucketMask_]; e != None; e = nexts_[e]) {
        if (tags_[e] != keyTag)
            continue;
        const auto after = std::upper_bound(spans.begin(), spans.end(), e,
                                            [](std::uint32_t at, const auto& span) { return at < span.first; });
        if (after == spans.begin() || e >= std::prev(after)->second)
            continue;
        const auto line = lines.At(begins_[e]);
        if (!line)
            return failed();
        const LineText text = TextOf(*line, MarkOf(begins_[e]));
        const auto keyBytes = EntryKey(text.text);
        auto entry = keyBytes ? ReadEntry(*line, text.from, keyBytes->size()) : std::nullopt;
        if (entry && SameName(entry->key, key))
            return std::move(entry->value);
    }
    return std::nullopt;
}

}  // namespace plat::ini
