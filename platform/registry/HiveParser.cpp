/*
 * Turns the text of a hive file into a tree of keys and values, or into an index of where each
 * key's sections lie, reading it one line at a time. LineReader hands out lines from a whole
 * buffer or from a source read a piece at a time, and keeps each line's offset in the whole text.
 * Parser checks the header, then reads section lines, which move it to a key, and value lines,
 * which set values on that key. The index way still checks each name and value but skips building
 * them where it can. Any fault throws Corrupt, which Parse turns into the line number and reason
 * of a ParseResult in place of a hive or index.
 */
#include "platform/registry/Hive.h"

#include "platform/registry/Registry.h"

#include <QByteArrayView>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace plat::registry {

namespace {

// Thrown from any depth of a parse and caught only in Parse, whose result takes the reason.
struct Corrupt {
    QString reason;
};

// Text for a name, or Corrupt when TextFromUtf8 finds the bytes are not well-formed UTF-8.
QString Utf8(QByteArrayView bytes)
{
    bool wellFormed = false;
    QString text = TextFromUtf8(bytes, &wellFormed);
    if (!wellFormed)
        throw Corrupt{QStringLiteral("text is not UTF-8")};
    return text;
}

// -1 for any byte that is not a hex digit, so that HexNumber can reject it.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The number written in `digits`, which must be 1 to `most` hex digits.
std::optional<quint32> HexNumber(QByteArrayView digits, qsizetype most)
{
    // The cap on digits also keeps n from overflowing, since eight hex digits fill 32 bits
    // exactly.
    if (digits.isEmpty() || digits.size() > most)
        return std::nullopt;
    quint32 n = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        // For "1f": n becomes 1, then (1 << 4) | 15 = 31.
        n = (n << 4) | static_cast<quint32>(d);
    }
    return n;
}

// Reads a quoted, escaped text starting at text[pos] == '"'; pos ends after
// the closing quote. `spare` bytes are left free at the end of the result.
QByteArray ReadQuoted(QByteArrayView text, qsizetype& pos, qsizetype spare = 0)
{
    QByteArray out;
    // No more than the rest of the text can be copied, so one allocation is enough; the spare room
    // lets ReadData add its zero byte without growing the array.
    out.reserve(text.size() - pos + spare);
    ++pos;
    while (pos < text.size()) {
        qsizetype stop = pos;
        // A run of plain bytes is copied whole; only a quote or a backslash stops it.
        while (stop < text.size() && text[stop] != '"' && text[stop] != '\\')
            ++stop;
        out.append(text.data() + pos, stop - pos);
        // The text ended before a closing quote, which falls through to the unterminated error.
        if (stop == text.size())
            break;
        pos = stop + 1;
        if (text[stop] == '"')
            return out;
        // The escapes are \\, \" and \x with exactly two hex digits, so \x0a adds the single byte
        // 10; anything else is corrupt.
        if (pos < text.size() && (text[pos] == '\\' || text[pos] == '"')) {
            out += text[pos++];
        } else if (pos + 2 < text.size() && text[pos] == 'x') {
            const auto byte = HexNumber(text.sliced(pos + 1, 2), 2);
            if (!byte)
                throw Corrupt{QStringLiteral("bad escape in quoted text")};
            out += static_cast<char>(*byte);
            pos += 3;
        } else {
            throw Corrupt{QStringLiteral("bad escape in quoted text")};
        }
    }
    throw Corrupt{QStringLiteral("unterminated quoted text")};
}

// Bytes from a comma-separated list of one- or two-digit hex numbers, with spaces allowed around
// each: " 01, ff" gives the bytes 1 and 255. An empty list gives no bytes, but an empty item, as
// after a trailing comma, is corrupt.
QByteArray ReadHexList(QByteArrayView list)
{
    QByteArray out;
    list = list.trimmed();
    if (list.isEmpty())
        return out;
    qsizetype from = 0;
    while (true) {
        qsizetype comma = list.indexOf(',', from);
        const qsizetype end = comma < 0 ? list.size() : comma;
        const auto byte = HexNumber(list.sliced(from, end - from).trimmed(), 2);
        if (!byte)
            throw Corrupt{QStringLiteral("bad byte in hex list")};
        out += static_cast<char>(*byte);
        if (comma < 0)
            return out;
        from = comma + 1;
    }
}

// Reads what follows '=' by its prefix: quoted text becomes REG_SZ with a zero byte added,
// "dword:" with exactly eight hex digits becomes four bytes with the lowest first, "hex:" a
// REG_BINARY list, and "hex(t):" a list with type t given in hex.
Value ReadData(QString name, QByteArrayView data)
{
    Value v{std::move(name), 0, {}};
    if (data.startsWith('"')) {
        qsizetype p = 0;
        QByteArray text = ReadQuoted(data, p, 1);
        // The closing quote must end the data.
        if (p != data.size())
            throw Corrupt{QStringLiteral("text after the closing quote")};
        if (!QByteArrayView(text).isValidUtf8())
            throw Corrupt{QStringLiteral("text is not UTF-8")};
        v.type = REG_SZ;
        v.data = std::move(text);
        v.data += '\0';
    } else if (data.startsWith("dword:")) {
        const QByteArrayView digits = data.sliced(6);
        const auto n = HexNumber(digits, 8);
        if (!n || digits.size() != 8)
            throw Corrupt{QStringLiteral("bad dword")};
        v.type = REG_DWORD;
        // "dword:00000102" gives the bytes 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            v.data += static_cast<char>((*n >> (8 * i)) & 0xff);
    } else if (data.startsWith("hex:")) {
        v.type = REG_BINARY;
        v.data = ReadHexList(data.sliced(4));
    } else if (data.startsWith("hex(")) {
        // For "hex(7):" close is 5, so the type is the one digit between; "hex():" or a missing
        // "):" leaves no type.
        const qsizetype close = data.indexOf("):");
        const auto type = close > 4 ? HexNumber(data.sliced(4, close - 4), 8) : std::nullopt;
        if (!type)
            throw Corrupt{QStringLiteral("bad value type")};
        v.type = *type;
        v.data = ReadHexList(data.sliced(close + 2));
    } else {
        throw Corrupt{QStringLiteral("unknown value data")};
    }
    return v;
}

// The text line by line, from a whole buffer or read a piece at a time; a
// line stays valid until the next one is asked for.
class LineReader {
public:
    // The whole text is present from the start, so nothing is read and the end is already reached.
    explicit LineReader(const QByteArray& whole)
        : buffer_(whole), end_(whole.size()), total_(whole.size()), atEnd_(true)
    {
    }
    // Starts empty; Fill reads through `read` whenever a line needs more text.
    explicit LineReader(const HiveTextSource& read) : read_(&read) {}

    // The next line without its "\n" or "\r\n"; false past the end.
    bool Next(QByteArrayView& line)
    {
        if (start_ > end_)  // past the last line
            return false;
        while (true) {
            const char* unread = buffer_.constData() + scanned_;
            // Only bytes not yet searched are scanned, so a line spread over several Fills is not
            // searched again from its start.
            const auto* br = static_cast<const char*>(std::memchr(unread, '\n', size_t(end_ - scanned_)));
            const qsizetype newline = br ? br - unread : -1;
            // Taken again on each turn, because Fill moves the line to the buffer's front and adds
            // what it drops to dropped_; the sum stays the line's place in the whole text.
            lineOffset_ = dropped_ + start_;
            if (newline >= 0) {
                line = QByteArrayView(buffer_.constData() + start_, scanned_ + newline - start_);
                start_ = scanned_ = scanned_ + newline + 1;
                break;
            }
            if (atEnd_) {  // the last line has no "\n"
                line = QByteArrayView(buffer_.constData() + start_, end_ - start_);
                // start_ past end_ marks that no line is left. A text ending in "\n" therefore
                // gives one last empty line, which the parser skips.
                start_ = scanned_ = end_ + 1;
                break;
            }
            scanned_ = end_;
            // Read more, then search again from where the last search stopped.
            Fill();
        }
        // A "\r\n" ending loses its '\r' as well.
        if (line.endsWith('\r'))
            line.chop(1);
        return true;
    }

    qint64 LineOffset() const { return lineOffset_; }  // of the line last given, in the text
    qint64 Total() const { return total_; }
    // True only when the end came with no byte read, as for an empty file; Run takes that as a
    // hive not written yet.
    bool SawNothing() const { return atEnd_ && total_ == 0; }

private:
    void Fill()
    {
        // Keep the line begun at the front; a line longer than the buffer grows it.
        if (start_ > 0) {
            std::memmove(buffer_.data(), buffer_.constData() + start_, static_cast<size_t>(end_ - start_));
            end_ -= start_;
            scanned_ -= start_;
            dropped_ += start_;
            start_ = 0;
        }
        // When the buffer is full it doubles, to at least PieceBytes, so that a long line is still
        // held whole.
        if (end_ == buffer_.size())
            buffer_.resize(std::max<qsizetype>(PieceBytes, buffer_.size() * 2));
        const qsizetype got = (*read_)(buffer_.data() + end_, buffer_.size() - end_);
        // The source returns less than 0 on failure and 0 at its end.
        if (got < 0)
            throw Corrupt{QStringLiteral("the file could not be read")};
        if (got == 0)
            atEnd_ = true;
        end_ += got;
        total_ += got;
    }

    static constexpr qsizetype PieceBytes = 256 * 1024;
    const HiveTextSource* read_ = nullptr;
    QByteArray buffer_;
    qsizetype start_ = 0;    // the line being read
    qsizetype scanned_ = 0;  // searched for its end up to here
    qsizetype end_ = 0;      // what the buffer holds
    qint64 dropped_ = 0;     // text before the buffer's start
    qint64 lineOffset_ = 0;
    // Bytes of text seen so far; the index uses this to end the span of the last section.
    qint64 total_ = 0;
    bool atEnd_ = false;
};

// What a parse makes of the text: the whole tree, or where each key is.
enum class Make { Tree, Index };

// One pass over the lines that builds hive_ or index_, as make_ says; each instance serves one
// Run.
class Parser {
public:
    Parser(LineReader& lines, const QString& rootName, Make make, bool header)
        : lines_(lines), rootName_(rootName), make_(make), header_(header)
    {
    }

    void Run()
    {
        QByteArrayView line;
        if (header_) {
            if (!NextLine(line) || lines_.SawNothing())  // a hive nobody wrote yet
                return;
            // A UTF-8 byte order mark before the header is allowed.
            if (line.startsWith("\xEF\xBB\xBF"))
                line = line.sliced(3);
            if (line.trimmed() != HiveHeader)
                throw Corrupt{QStringLiteral("missing header line")};
        }
        while (NextLine(line)) {
            line = line.trimmed();
            // Blank lines and lines that start with ';' are skipped as comments.
            if (line.isEmpty() || line.startsWith(';'))
                continue;
            if (line.startsWith('['))
                SectionLine(line);
            else
                ValueLine(line);
        }
    }

    Hive TakeHive() { return std::move(hive_); }
    // Ends the last section's span at the total number of bytes read.
    HiveIndex TakeIndex() { return index_.Finish(lines_.Total()); }
    // The count of lines given out, which after a Corrupt is the line at fault, or the first line
    // of a hex list that ran past the end.
    int Line() const { return line_; }

private:
    bool NextLine(QByteArrayView& line)
    {
        if (!lines_.Next(line))
            return false;
        ++line_;
        return true;
    }

    void SectionLine(QByteArrayView line)
    {
        // Taken first, because an indexed section's span starts where its line starts.
        const qint64 offset = lines_.LineOffset();
        // A quoted path may hold escapes and must be followed by nothing but the ']': ["R\\A"]
        // gives the path R\A.
        if (line.size() > 1 && line[1] == '"') {
            qsizetype p = 1;
            const QByteArray path = ReadQuoted(line, p);
            if (p != line.size() - 1 || !line.endsWith(']'))
                throw Corrupt{QStringLiteral("unterminated section")};
            KeyAt(path);
        } else {
            if (!line.endsWith(']'))
                throw Corrupt{QStringLiteral("unterminated section")};
            // An unquoted path is taken as it stands between the brackets.
            KeyAt(line.sliced(1, line.size() - 2));
        }
        inSection_ = true;
        // The section belongs to the key that KeyAt ended on, and its span runs until the next
        // section opens.
        if (make_ == Make::Index)
            index_.OpenSection(chain_.back().hash, offset);
    }

    // Sections mostly follow one another down the tree, so the walk starts
    // from the deepest key this path shares with the previous section's.
    void KeyAt(QByteArrayView path)
    {
        const qsizetype limit = std::min(path.size(), chainPath_.size());
        qsizetype common = 0;
        // Eight bytes at a time: with words read lowest byte first, the lowest set bit of the XOR
        // lies in the first differing byte, so if bytes 0 to 2 match and byte 3 differs, common
        // grows by 3.
        while (limit - common >= 8) {
            const quint64 differ = qFromLittleEndian<quint64>(path.data() + common) ^
                                   qFromLittleEndian<quint64>(chainPath_.constData() + common);
            if (differ) {
                common += std::countr_zero(differ) / 8;
                break;
            }
            common += 8;
        }
        if (limit - common < 8)
            while (common < limit && path[common] == chainPath_[common])
                ++common;
        // Only keys whose whole name lies in the shared prefix are kept. After R\A\BC comes
        // R\A\BD: common is 5, so BC (ending at 6) is dropped, A (ending at 3, followed by '\') is
        // kept, and the walk adds BD. The match is byte for byte, so a path that differs only in
        // case starts again at the root.
        std::size_t depth = chain_.size();
        while (depth > 0) {
            const qsizetype end = chain_[depth - 1].end;
            if (end <= common && (end == path.size() || path[end] == '\\'))
                break;
            --depth;
        }
        chain_.resize(depth);
        // Starting again: the first name must match the hive's root name as SameName judges it.
        if (chain_.empty()) {
            qsizetype rootEnd = path.indexOf('\\');
            if (rootEnd < 0)
                rootEnd = path.size();
            if (!SameName(Utf8(path.first(rootEnd)), rootName_))
                throw Corrupt{QStringLiteral("section outside %1").arg(rootName_)};
            chain_.push_back({rootEnd, &hive_.root, RootHash()});
        }
        Link link = chain_.back();
        while (link.end < path.size()) {
            const qsizetype from = link.end + 1;  // past the backslash
            const auto* slash = static_cast<const char*>(std::memchr(path.data() + from, '\\', size_t(path.size() - from)));
            const qsizetype end = slash ? slash - path.data() : path.size();
            // Empty names, from doubled or trailing backslashes, add no key.
            if (end > from) {
                const QByteArrayView name = path.sliced(from, end - from);
                // ASCII is UTF-8, and most names are ASCII: the index checks
                // them while it hashes them.
                const auto ascii = make_ == Make::Index ? AsciiFoldedHash(name) : std::nullopt;
                if (make_ == Make::Tree) {
                    // The link moves to the key that Subkey gives for the name.
                    link.key = &link.key->Subkey(Utf8(name));
                } else {
                    if (!ascii && !name.isValidUtf8())
                        throw Corrupt{QStringLiteral("text is not UTF-8")};
                    link.hash = ascii ? Under(link.hash, *ascii) : ChildHash(link.hash, name);
                    // Every key along the path is added, not only the section's own, so that
                    // Contains finds keys with no section of their own.
                    index_.AddKey(link.hash);
                }
                link.end = end;
                chain_.push_back(link);
            }
            link.end = end;
        }
        // Only the bytes past the shared prefix can differ, so only they are copied.
        chainPath_.resize(path.size());
        std::memcpy(chainPath_.data() + common, path.data() + common, size_t(path.size() - common));
    }

    void ValueLine(QByteArrayView line)
    {
        // A value belongs to the most recent section, so there must be one.
        if (!inSection_)
            throw Corrupt{QStringLiteral("value before the first section")};
        QString name;
        qsizetype pos = 0;
        // '@' stands for the key's default value, which keeps the empty name.
        if (line.startsWith('@'))
            pos = 1;
        else if (line.startsWith('"') && make_ == Make::Index)
            SkipQuotedName(line, pos);
        else if (line.startsWith('"'))
            name = Utf8(ReadQuoted(line, pos));
        else
            throw Corrupt{QStringLiteral("line is neither a section nor a value")};
        // The '=' must come directly after the name.
        if (pos >= line.size() || line[pos] != '=')
            throw Corrupt{QStringLiteral("missing '=' after the value name")};
        QByteArrayView data = line.sliced(pos + 1);
        QByteArray joined;
        if (data.endsWith('\\') && (data.startsWith("hex:") || data.startsWith("hex("))) {
            // A long hex list goes on over lines that each end in a backslash.
            const int first = line_;
            joined = data.toByteArray();
            while (joined.endsWith('\\')) {
                joined.chop(1);
                QByteArrayView more;
                if (!NextLine(more)) {
                    // The error is reported at the line where the list began.
                    line_ = first;
                    throw Corrupt{QStringLiteral("hex list runs past the end")};
                }
                // "hex:01,02,\" followed by "  03" joins into "hex:01,02,03".
                joined += more.trimmed();
            }
            data = joined;
        }
        // Index way: quoted text with no escape is checked in place without a copy; text with
        // escapes goes on to ReadData.
        if (make_ == Make::Index && data.startsWith('"')) {
            if (const qsizetype end = PlainQuotedEnd(data, 0); end > 0) {
                if (end != data.size())
                    throw Corrupt{QStringLiteral("text after the closing quote")};
                if (!data.sliced(1, end - 2).isValidUtf8())
                    throw Corrupt{QStringLiteral("text is not UTF-8")};
                return;
            }
        }
        Value v = ReadData(std::move(name), data);  // read in either case: that is the check
        if (make_ == Make::Tree)
            chain_.back().key->SetValue(std::move(v));
    }

    // Where quoted text at text[pos] ends, just past its closing quote, when
    // it holds no escape, as most text does: such text needs no copy to be
    // checked. Otherwise 0, and ReadQuoted reads it.
    static qsizetype PlainQuotedEnd(QByteArrayView text, qsizetype pos)
    {
        const char* from = text.data() + pos + 1;
        const auto* quote = static_cast<const char*>(std::memchr(from, '"', size_t(text.size() - pos - 1)));
        // The first quote ends plain text. A backslash before it means escapes, and a missing
        // quote leaves ReadQuoted to report the error. A real end is at least pos + 2, so 0 cannot
        // be one: for "abc" in quotes at 0 the quote is at 4 and the result is 5.
        if (!quote || std::memchr(from, '\\', size_t(quote - from)))
            return 0;
        return quote - text.data() + 1;
    }

    // Checks a quoted name at line[pos] as Utf8(ReadQuoted()) would, and steps past it.
    static void SkipQuotedName(QByteArrayView line, qsizetype& pos)
    {
        const qsizetype end = PlainQuotedEnd(line, pos);
        if (end == 0) {
            Utf8(ReadQuoted(line, pos));
            return;
        }
        // The same UTF-8 check, made on the bytes between the quotes.
        if (!line.sliced(pos + 1, end - pos - 2).isValidUtf8())
            throw Corrupt{QStringLiteral("text is not UTF-8")};
        pos = end;
    }

    struct Link {
        qsizetype end;  // of its name in the section's path
        Key* key;       // when making the tree
        quint64 hash;   // when making the index
    };

    LineReader& lines_;
    QString rootName_;
    Make make_;
    bool header_;
    // Counted from 1 by NextLine, for error reports.
    int line_ = 0;
    Hive hive_;
    HiveIndexMaker index_;
    // Set by the first section line; value lines before it are corrupt.
    bool inSection_ = false;
    QByteArray chainPath_;     // the previous section's path
    std::vector<Link> chain_;  // the keys along it
};

// Runs the parser and gives back the hive or the index, or, after a Corrupt, the line and reason
// with neither one filled in. header is false for text that holds only sections, such as the spans
// of one key joined together.
ParseResult Parse(LineReader& lines, const QString& rootName, Make make, bool header = true)
{
    ParseResult result;
    Parser parser(lines, rootName, make, header);
    try {
        parser.Run();
        if (make == Make::Tree)
            result.hive = parser.TakeHive();
        else
            result.index = parser.TakeIndex();
    } catch (const Corrupt& c) {
        // Taken after the throw, so it is the line being read when the fault was found.
        result.line = parser.Line();
        result.reason = c.reason;
    }
    return result;
}

}  // namespace

// The whole text at once, into a tree.
ParseResult ParseHive(const QByteArray& text, const QString& rootName)
{
    LineReader lines(text);
    return Parse(lines, rootName, Make::Tree);
}

// Text read through a source a piece at a time, into a tree.
ParseResult ParseHive(const HiveTextSource& read, const QString& rootName)
{
    LineReader lines(read);
    return Parse(lines, rootName, Make::Tree);
}

// Text read through a source into an index only.
ParseResult IndexHive(const HiveTextSource& read, const QString& rootName)
{
    LineReader lines(read);
    return Parse(lines, rootName, Make::Index);
}

// Sections without a header line, into a tree.
ParseResult ParseHiveSections(const QByteArray& sections, const QString& rootName)
{
    LineReader lines(sections);
    return Parse(lines, rootName, Make::Tree, false);
}

}  // namespace plat::registry
