#include "platform/registry/Hive.h"

#include "platform/registry/Registry.h"

#include <algorithm>

namespace plat::registry {

namespace {

bool IsControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

constexpr char HexDigits[] = "0123456789abcdef";

void AppendQuoted(QByteArray& out, QByteArrayView text)
{
    out += '"';
    qsizetype plain = 0;  // start of the run not yet copied
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' && c != '"' && !IsControl(c))
            continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        if (IsControl(c)) {
            const auto u = static_cast<unsigned char>(c);
            const char escape[] = {'\\', 'x', HexDigits[u >> 4], HexDigits[u & 0xf]};
            out.append(escape, 4);
        } else {
            const char escape[] = {'\\', c};
            out.append(escape, 2);
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

// A REG_SZ value is written as quoted text when it is plain, well-formed text
// with its final NUL; anything else keeps its exact bytes in hex.
bool FitsQuotedText(const Value& v)
{
    if (v.type != REG_SZ || v.data.isEmpty() || v.data.back() != '\0')
        return false;
    const QByteArrayView body(v.data.constData(), v.data.size() - 1);
    return std::none_of(body.begin(), body.end(), IsControl) && body.isValidUtf8();
}

// Bytes as a comma-separated hex list after the `lineLength` characters
// already on the line, broken with a backslash before it grows past 77.
void WriteHex(QByteArray& out, qsizetype lineLength, const QByteArray& data)
{
    for (qsizetype i = 0; i < data.size(); ++i) {
        const bool last = i + 1 == data.size();
        const qsizetype itemLength = last ? 2 : 3;
        if (lineLength + itemLength > 77) {
            out += "\\\n  ";
            lineLength = 2;
        }
        const auto u = static_cast<unsigned char>(data[i]);
        out += HexDigits[u >> 4];
        out += HexDigits[u & 0xf];
        if (!last)
            out += ',';
        lineLength += itemLength;
    }
    out += '\n';
}

void WriteValue(QByteArray& out, const Value& v)
{
    const qsizetype lineStart = out.size();
    if (v.name.isEmpty())
        out += '@';
    else
        AppendQuoted(out, v.name.toUtf8());
    if (FitsQuotedText(v)) {
        out += '=';
        AppendQuoted(out, QByteArrayView(v.data.constData(), v.data.size() - 1));
        out += '\n';
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        quint32 n = 0;
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | static_cast<unsigned char>(v.data[i]);
        out += "=dword:" + QByteArray::number(n, 16).rightJustified(8, '0') + '\n';
    } else if (v.type == REG_BINARY) {
        out += "=hex:";
        WriteHex(out, out.size() - lineStart, v.data);
    } else {
        out += "=hex(" + QByteArray::number(v.type, 16) + "):";
        WriteHex(out, out.size() - lineStart, v.data);
    }
}

void WriteSection(QByteArray& out, QByteArrayView path, const Key& key)
{
    out += '[';
    if (std::any_of(path.begin(), path.end(), IsControl))
        AppendQuoted(out, path);
    else
        out += path;
    out += "]\n";
    for (const Value& v : key.Values())
        WriteValue(out, v);
    out += '\n';
}

}  // namespace

bool Hive::WriteText(const QString& rootName, const TextSink& sink) const
{
    // Handed on in pieces of about this size.
    constexpr qsizetype PieceBytes = 64 * 1024;
    QByteArray out = QByteArray(HiveHeader) + "\n\n";
    QByteArray path = rootName.toUtf8();
    if (!root.Values().empty())
        WriteSection(out, path, root);

    // Depth first without recursion; `path` grows and shrinks with the walk,
    // so each key's text costs its own path once.
    struct Frame {
        const Key* key;
        Key::SubkeyMap::const_iterator next;
        qsizetype pathSize;
    };
    std::vector<Frame> walk{{&root, root.Subkeys().begin(), path.size()}};
    while (!walk.empty()) {
        Frame& top = walk.back();
        if (top.next == top.key->Subkeys().end()) {
            walk.pop_back();
            continue;
        }
        const auto& [name, child] = *top.next++;
        path.truncate(top.pathSize);
        path += '\\';
        path += name.toUtf8();
        // A key with neither values nor subkeys needs its own section; the others are implied.
        if (!child.Values().empty() || child.Subkeys().empty())
            WriteSection(out, path, child);
        walk.push_back({&child, child.Subkeys().begin(), path.size()});
        if (out.size() >= PieceBytes) {
            if (!sink(out))
                return false;
            out.resize(0);
        }
    }
    return out.isEmpty() || sink(out);
}

QByteArray Hive::ToText(const QString& rootName) const
{
    QByteArray text;
    WriteText(rootName, [&](QByteArrayView piece) {
        text += piece;
        return true;
    });
    return text;
}

}  // namespace plat::registry
