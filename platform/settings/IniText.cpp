/*
 * Splits the settings file's line bytes into their meaning. TextOf first cuts a line down to its
 * text. Bracketed then finds a header's name and EntryKey an entry's key. ReadEntry or Unescaped
 * turns those bytes into strings by decoding UTF-8, trimming blanks and undoing escapes. Escape
 * writes text in the form Unescape reads back. The scans for '=' and ']' work on raw bytes and
 * skip the byte after each backslash, so an escaped delimiter never ends a key or a name.
 */
#include "platform/settings/IniText.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace plat::ini {

namespace {

template <class Text>
Text TrimBlanks(Text text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// Position of the first '=' not preceded by an escaping backslash, or -1.
// Bytes serve as well as characters: neither '\\' nor '=' is ever part of a
// longer UTF-8 sequence.
qsizetype UnescapedEquals(QByteArrayView line)
{
    // The byte after a backslash is passed over unseen, so in a\=b=c the first '=' is skipped and
    // 4 is returned; a lone backslash at the end just ends the loop.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return -1;
}

bool EndsWithUnescapedBracket(QByteArrayView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == ']')
            return i == line.size() - 1;
    }
    return false;
}

// UTF-8 text as written: a byte-order mark is a character here (only the
// file's first bytes are a mark, and TextOf has stepped over those).
// Nothing when the bytes are not UTF-8 or hold a NUL.
std::optional<QString> Decode(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && std::memchr(bytes.data(), 0, bytes.size()))
        return std::nullopt;
    // Stateless makes each call decode its bytes alone, carrying nothing over into the next line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

}  // namespace

QString Escape(const QString& text, bool isName)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\t': out += u"\\t"; break;
        case u'\0': out += u"\\0"; break;
        case u';': out += u"\\;"; break;
        case u'#': out += u"\\#"; break;
        case u' ':
            // Blanks at either end would be trimmed away on reading.
            if (i == 0 || i == text.size() - 1)
                out += u"\\s";
            else
                out += c;
            break;
        case u'=':
        case u'[':
        case u']':
            // A value can leave these bare, because only the bytes before the first unescaped '='
            // are scanned for them.
            if (isName)
                out += u'\\';
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

QString Unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'0': out += QChar(u'\0'); break;
        case u's': out += u' '; break;
        // Any other escaped character stands for itself, so \= reads as =.
        default: out += next;
        }
    }
    return out;
}

QByteArrayView BlanksTrimmed(QByteArrayView bytes)
{
    return TrimBlanks(bytes);
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

LineText TextOf(QByteArrayView line, qsizetype mark)
{
    qsizetype from = std::min(mark, line.size());
    while (from < line.size() && IsBlank(line[from]))
        ++from;
    qsizetype to = line.size();
    while (to > from && IsBlank(line[to - 1]))
        --to;
    return {from, line.sliced(from, to - from)};
}

std::optional<QByteArrayView> Bracketed(QByteArrayView text)
{
    if (text.isEmpty() || text[0] != '[' || !EndsWithUnescapedBracket(text))
        return std::nullopt;
    return text.sliced(1, text.size() - 2);
}

std::optional<QByteArrayView> EntryKey(QByteArrayView text)
{
    if (text.isEmpty() || text[0] == ';' || text[0] == '#')
        return std::nullopt;
    const qsizetype equals = UnescapedEquals(text);
    // A result of 0 means the text starts with '=', so the key would be empty and the line is no
    // entry.
    if (equals <= 0)
        return std::nullopt;
    return TrimBlanks(text.first(equals));
}

std::optional<QString> Unescaped(QByteArrayView bytes)
{
    const auto text = Decode(bytes);
    if (!text)
        return std::nullopt;
    // Trimming comes before unescaping, so a blank written as \s at either end survives it.
    return Unescape(TrimBlanks(QStringView(*text)));
}

bool IsPlain(QByteArrayView bytes)
{
    // Where char is signed, c > 0 also rejects every byte from 0x80 up, so no part of a multi-byte
    // UTF-8 character counts as plain.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0 && c != '\\'; });
}

std::optional<Entry> ReadEntry(QByteArrayView line, qsizetype from, qsizetype keySize)
{
    // Only blanks stand between the key and its '='.
    qsizetype equals = from + keySize;
    // EntryKey found an '=' past the key, so this stops inside the line. For "  k = v\r", with
    // from 2 and keySize 1, it moves from 3 to 4; the key bytes "k " then read as "k" and the
    // value bytes " v\r" as "v".
    while (line[equals] != '=')
        ++equals;
    auto key = Unescaped(line.sliced(from, equals - from));
    auto value = Unescaped(line.sliced(equals + 1));
    if (!key || !value)
        return std::nullopt;
    return Entry{std::move(*key), std::move(*value)};
}

}  // namespace plat::ini
