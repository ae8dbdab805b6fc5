/*
 * Turns a status into message text: the hex code, followed by words in parentheses when the status
 * is in the table or is a run-time (facility 10) or system (facility 7) error.
 */
#include "platform/com/HResult.h"

namespace plat {

QString HResultText(HRESULT hr)
{
    struct Known {
        HRESULT hr;
        const char* text;
    };
#define PLAT_HRESULT_KNOWN(name, bits, text) {name, text},
    static const Known known[] = {PLAT_HRESULTS(PLAT_HRESULT_KNOWN)};
#undef PLAT_HRESULT_KNOWN
    QString text;
    for (const Known& k : known)
        if (k.hr == hr)
            text = QString::fromLatin1(k.text);
    // The low 16 bits carry the error number, so HResultFromRuntimeError(13), which is 0x800A000D,
    // reads "0x800A000D (run-time error 13)".
    if (text.isEmpty() && (static_cast<std::uint32_t>(hr) & 0xFFFF0000u) == 0x800A0000u)
        text = QStringLiteral("run-time error %1").arg(hr & 0xFFFF);
    if (text.isEmpty() && (static_cast<std::uint32_t>(hr) & 0xFFFF0000u) == 0x80070000u)
        text = QStringLiteral("system error %1").arg(hr & 0xFFFF);
    // Upper-casing the whole text also turns the prefix into "0X", so the prefix is put back as
    // "0x" and only the digits stay upper case.
    const QString code = QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(hr), 8, 16, QLatin1Char('0')).toUpper()
                             .replace(QLatin1String("0X"), QLatin1String("0x"));
    return text.isEmpty() ? code : code + QStringLiteral(" (") + text + u')';
}

}  // namespace plat
