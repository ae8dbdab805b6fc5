/*
 * Keeps a settings file as its raw bytes, a table of line records and a table of sections, each
 * section owning a run of consecutive lines. Parse splits the bytes at line breaks and records
 * each line's key length without decoding it; headers become sections, not lines. Lookups and
 * edits walk only the sections whose name matches. A changed or new entry points into edits_
 * rather than the bytes, and Serialize writes those anew while copying every other line and header
 * byte for byte. InsertLine and EraseLines keep each later section's first index in step with
 * lines_.
 */
#include "platform/settings/IniDocument.h"

#include "platform/settings/HugePages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace plat::ini {

namespace {

bool IsAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() != 0 && c.unicode() < 0x80; });
}

bool EqualsIgnoringAsciiCase(QByteArrayView bytes, const QString& text)
{
    if (bytes.size() != text.size())
        return false;
    // ASCII letters only, whatever the C library's locale says of the others.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (lower(static_cast<unsigned char>(bytes[i])) != lower(text[i].unicode()))
            return false;
    return true;
}

QByteArrayView TrimmedBytes(QByteArrayView bytes)
{
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && std::isspace(static_cast<unsigned char>(bytes[from])))
        ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(bytes[to - 1])))
        --to;
    return bytes.sliced(from, to - from);
}

}  // namespace

IniDocument IniDocument::Parse(const QByteArray& bytes)
{
    // Line offsets and sizes are kept in 32 bits; this limit keeps every offset in range.
    if (bytes.size() > MaxBytes)
        throw std::length_error("a settings document larger than 1 GiB");
    IniDocument doc;
    doc.bytes_ = bytes;
    // The header-less first section holds the lines before any header; AddLine always counts into
    // sections_.back(), so it must exist.
    doc.sections_.emplace_back();
    const char* data = bytes.constData();
    const qsizetype total = bytes.size();

    // One table of exactly the lines there are: growing it would copy it.
    size_t count = 0;
    // Counts one line per break plus one for text after the last break: "a\nb" gives 2, "a\n"
    // gives 1, an empty file 0. Headers become no lines, so this is an upper bound.
    for (qsizetype pos = 0; pos < total; ++count) {
        const auto* br = static_cast<const char*>(std::memchr(data + pos, '\n', total - pos));
        pos = br ? br - data + 1 : total;
    }
    doc.lines_.reserve(count);
    AdviseHugePages(doc.lines_.data(), count * sizeof(Line));

    // The file's own byte-order mark is no part of its first line's text.
    doc.mark_ = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype pos = 0; pos < total;) {
        const auto* br = static_cast<const char*>(std::memchr(data + pos, '\n', total - pos));
        const qsizetype end = br ? br - data : total;
        doc.AddLine(pos, end - pos);
        pos = end + 1;  // a break that ends the file ends its last line
    }
    return doc;
}

void IniDocument::AddLine(qsizetype begin, qsizetype size)
{
    Line line;
    line.begin = std::uint32_t(begin);
    line.size = std::uint32_t(size);
    // The mark is skipped only for reading; its bytes stay in the first line, so Serialize writes
    // them back.
    const LineText text = TextOf(Raw(line), begin == 0 ? mark_ : 0);
    // A bracketed line whose name does not unescape stays an ordinary line and is written back
    // unchanged.
    if (const auto bracketed = Bracketed(text.text)) {
        if (auto name = Unescaped(*bracketed)) {
            Section section;
            section.hasHeader = true;
            section.headerBegin = begin;
            section.headerSize = size;
            section.name = std::move(*name);
            section.first = lines_.size();
            sections_.push_back(std::move(section));
            return;
        }
    }
    if (const auto key = EntryKey(text.text))
        line.key = std::uint32_t(key->size()) | (IsPlain(*key) ? PlainKey : 0);
    lines_.push_back(line);
    ++sections_.back().count;
}

QByteArrayView IniDocument::Raw(const Line& line) const
{
    return QByteArrayView(bytes_).sliced(line.begin, line.size);
}

// Where a line's text starts: after the blanks that lead it, and on the
// file's first line after its byte-order mark.
qsizetype IniDocument::KeyFrom(const Line& line) const
{
    return TextOf(Raw(line), line.begin == 0 ? mark_ : 0).from;
}

// The key and value a line holds; nothing when it holds none (a comment, a
// blank line, or a line that is not UTF-8 text).
std::optional<IniDocument::Edit> IniDocument::Read(const Line& line) const
{
    if (line.edit >= 0)
        return edits_[line.edit];
    if (line.key == 0)
        return std::nullopt;
    return ReadEntry(Raw(line), KeyFrom(line), line.key & ~PlainKey);
}

bool IniDocument::MatchesText(const Line& line, const QString& key, bool asciiKey) const
{
    // Most keys are plain ASCII on both sides: compared as bytes, without
    // decoding every line they pass.
    if (line.edit < 0 && (line.key & PlainKey) && asciiKey) {
        if (!EqualsIgnoringAsciiCase(Raw(line).sliced(KeyFrom(line), line.key & ~PlainKey), key))
            return false;
        return Read(line).has_value();  // the rest of the line must be text too
    }
    const auto entry = Read(line);
    return entry && SameName(entry->key, key);
}

// An entry, or a line with something in it other than a comment.
bool IniDocument::IsContent(const Line& line) const
{
    if (line.edit >= 0)
        return true;
    // Blanks before a comment marker are trimmed first, so "  ; note" is no content.
    const QByteArrayView text = TrimmedBytes(Raw(line));
    return !(text.isEmpty() || text.startsWith(';') || text.startsWith('#'));
}

void IniDocument::InsertLine(size_t section, size_t at, const Line& line)
{
    // Inserting moves every later line down one, so each later section's first index must grow by
    // one or it would point a line early.
    lines_.insert(lines_.begin() + qsizetype(sections_[section].first + at), line);
    ++sections_[section].count;
    for (size_t s = section + 1; s < sections_.size(); ++s)
        ++sections_[s].first;
}

template <class Predicate>
size_t IniDocument::EraseLines(size_t section, Predicate matches)
{
    Section& s = sections_[section];
    const auto begin = lines_.begin() + qsizetype(s.first);
    const auto end = begin + qsizetype(s.count);
    // remove_if keeps the order of the lines kept and moves them before the matching ones, which
    // erase then drops.
    const auto kept = std::remove_if(begin, end, matches);
    const auto erased = size_t(end - kept);
    lines_.erase(kept, end);
    s.count -= erased;
    for (size_t later = section + 1; later < sections_.size(); ++later)
        sections_[later].first -= erased;
    return erased;
}

QByteArray IniDocument::Serialize() const
{
    QByteArray out;
    out.reserve(bytes_.size() + qsizetype(edits_.size()) * 32 + 64);
    for (const Section& section : sections_) {
        if (section.hasHeader) {
            // A negative headerBegin marks a section SetValue created; its header is written from
            // its name.
            if (section.headerBegin < 0)
                out += (u'[' + Escape(section.name, true) + u']').toUtf8();
            else
                out += QByteArrayView(bytes_).sliced(section.headerBegin, section.headerSize);
            out += '\n';
        }
        for (size_t i = section.first; i < section.first + section.count; ++i) {
            const Line& line = lines_[i];
            if (line.edit >= 0)
                out += (Escape(edits_[line.edit].key, true) + u'=' + Escape(edits_[line.edit].value, false)).toUtf8();
            else
                out += Raw(line);
            out += '\n';
        }
    }
    return out;
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const
{
    const bool asciiKey = IsAscii(key);
    // Sections sharing a name are searched in file order; the first matching line found wins.
    for (const Section& s : sections_) {
        if (!s.hasHeader || !SameName(s.name, section))
            continue;
        for (size_t i = s.first; i < s.first + s.count; ++i)
            if (Matches(lines_[i], key, asciiKey))
                return Read(lines_[i])->value;
    }
    return std::nullopt;
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value)
{
    const bool asciiKey = IsAscii(key);
    std::optional<size_t> home;
    for (size_t h = 0; h < sections_.size(); ++h) {
        const Section& s = sections_[h];
        if (!s.hasHeader || !SameName(s.name, section))
            continue;
        // If no section of that name holds the key, the first such section receives it.
        if (!home)
            home = h;
        for (size_t i = s.first; i < s.first + s.count; ++i) {
            Line& line = lines_[i];
            if (!Matches(line, key, asciiKey))
                continue;
            const Edit entry = *Read(line);
            // An unchanged value adds no edit, so the line keeps its original bytes.
            if (entry.value != value) {
                // The key keeps the spelling it was first written with.
                if (line.edit < 0) {
                    line.edit = qint32(edits_.size());
                    edits_.push_back({entry.key, value});
                } else {
                    edits_[line.edit].value = value;
                }
            }
            return;
        }
    }

    Line entry;
    entry.edit = qint32(edits_.size());
    edits_.push_back({key, value});
    // With no section of that name, a new one goes after the last section, with a blank line
    // before its header unless the file already ends with one.
    if (!home) {
        const size_t last = sections_.size() - 1;
        const Section& s = sections_[last];
        const bool endsBlank = s.count > 0 && lines_[s.first + s.count - 1].edit < 0
                               && TrimmedBytes(Raw(lines_[s.first + s.count - 1])).isEmpty();
        // An empty file (a header-less section without lines) gets no blank line before the new
        // header.
        if ((s.hasHeader || s.count > 0) && !endsBlank)
            InsertLine(last, s.count, Line{});  // a blank line between sections
        Section fresh;
        fresh.hasHeader = true;
        fresh.name = section;
        fresh.first = lines_.size();
        sections_.push_back(std::move(fresh));
        InsertLine(last + 1, 0, entry);
        return;
    }
    // After the section's last line of content, so comments and blank lines
    // that close the section stay where they are.
    const Section& s = sections_[*home];
    size_t at = 0;
    // Lines "a=1", ";note" and a blank line give at = 1: the entry goes after a=1 and before the
    // comment. A section with no content gets it first.
    for (size_t i = 0; i < s.count; ++i)
        if (IsContent(lines_[s.first + i]))
            at = i + 1;
    InsertLine(*home, at, entry);
}

bool IniDocument::Remove(const QString& section, const QString& key)
{
    const bool asciiKey = IsAscii(key);
    size_t removed = 0;
    for (size_t s = 0; s < sections_.size(); ++s)
        if (sections_[s].hasHeader && SameName(sections_[s].name, section))
            removed += EraseLines(s, [&](const Line& line) { return Matches(line, key, asciiKey); });
    return removed > 0;
}

bool IniDocument::RemoveSection(const QString& section)
{
    bool removed = false;
    // Walking backwards keeps the indices still to be visited valid when a section is erased.
    for (size_t s = sections_.size(); s-- > 0;) {
        if (!sections_[s].hasHeader || !SameName(sections_[s].name, section))
            continue;
        // The lines go first, while the section still exists, so EraseLines can lower later
        // sections' first indices.
        EraseLines(s, [](const Line&) { return true; });
        sections_.erase(sections_.begin() + qsizetype(s));
        removed = true;
    }
    return removed;
}

}  // namespace plat::ini
