#include "platform/com/Guid.h"

#include <QHashFunctions>
#include <QUuid>
#include <cstring>

namespace plat {

std::optional<GUID> GUID::Parse(QStringView text)
{
    // QUuid also reads the form without braces and ignores what follows the
    // last digit; ours is the exact braced form, so the value read must write
    // back as the very text it was read from (its letters in either case).
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.toString(QUuid::WithBraces).compare(text, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    GUID g;
    g.Data1 = uuid.data1;
    g.Data2 = uuid.data2;
    g.Data3 = uuid.data3;
    std::memcpy(g.Data4, uuid.data4, sizeof g.Data4);
    return g;
}

QString GUID::ToString() const
{
    const QUuid uuid(Data1, Data2, Data3, Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6],
                     Data4[7]);
    return uuid.toString(QUuid::WithBraces).toUpper();
}

QByteArray GUID::ToBytes() const
{
    QByteArray b(16, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(Data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        b[4 + i] = static_cast<char>(Data2 >> (8 * i));
        b[6 + i] = static_cast<char>(Data3 >> (8 * i));
    }
    std::memcpy(b.data() + 8, Data4, 8);
    return b;
}

std::optional<GUID> GUID::FromBytes(const QByteArray& b)
{
    if (b.size() != 16)
        return std::nullopt;
    auto u = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])); };
    GUID g;
    g.Data1 = u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
    g.Data2 = static_cast<std::uint16_t>(u(4) | u(5) << 8);
    g.Data3 = static_cast<std::uint16_t>(u(6) | u(7) << 8);
    std::memcpy(g.Data4, b.constData() + 8, 8);
    return g;
}

bool operator<(const GUID& a, const GUID& b)
{
    return a.ToBytes() < b.ToBytes();
}

}  // namespace plat

std::size_t std::hash<plat::GUID>::operator()(const plat::GUID& g) const noexcept
{
    const QByteArray bytes = g.ToBytes();
    return qHashBits(bytes.constData(), static_cast<size_t>(bytes.size()));
}
