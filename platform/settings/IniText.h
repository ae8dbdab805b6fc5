#pragma once
// The settings file's text line by line: what a line is (a section header, a
// key=value entry, or anything else, which is kept but never read) and the
// names and values it holds. The document that saves a file and the reader
// that looks its values up both see a line through these, so that they can
// never disagree about one.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace plat::ini {

// The largest settings file there is: offsets in it are kept in 32 bits.
// Reading more throws std::length_error; a settings file is never near it.
constexpr qsizetype MaxBytes = qsizetype(1) << 30;

// Escapes a value so that any text reads back exactly; a name (section or
// key) additionally escapes '=', '[' and ']'.
QString Escape(const QString& text, bool isName);
QString Unescape(QStringView text);

// Blanks at either end of a line, a name or a value are no part of it.
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}
inline bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r';
}
QByteArrayView BlanksTrimmed(QByteArrayView bytes);

// Names compare without regard to case, as Unicode folds it.
bool SameName(const QString& a, const QString& b);

// A line's text: its bytes without the blanks at either end and, on the
// file's first line, without the file's byte-order mark (`mark` bytes).
struct LineText {
    qsizetype from = 0;  // where the text starts in the line
    QByteArrayView text;
};
LineText TextOf(QByteArrayView line, qsizetype mark);

// For a text "[...]" that its first unescaped ']' ends: the bytes between
// the brackets, which are a section's name when they are text.
std::optional<QByteArrayView> Bracketed(QByteArrayView text);

// For a text that is not a comment and has an unescaped '=' after at least
// one byte: the key's bytes before it, blanks trimmed.
std::optional<QByteArrayView> EntryKey(QByteArrayView text);

// What the bytes of a name or a value stand for: UTF-8 decoded, blanks at
// either end trimmed and escapes undone. Nothing when they are not UTF-8 or
// hold a NUL; a header whose name is not text is no header.
std::optional<QString> Unescaped(QByteArrayView bytes);

// Printable ASCII without escapes: bytes that stand for themselves.
bool IsPlain(QByteArrayView bytes);

struct Entry {
    QString key;
    QString value;
};
// The key and value of an entry line whose text starts at `from` with a key
// of `keySize` bytes (EntryKey); nothing when either is not text.
std::optional<Entry> ReadEntry(QByteArrayView line, qsizetype from, qsizetype keySize);

}  // namespace plat::ini
