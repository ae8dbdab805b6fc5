#pragma once
// A settings file of about 50 MB, for the benchmarks that measure the
// settings store's cost: a game section that holds, besides nothing of the
// game's own, a long list of other keys, so that every value the game reads
// at start-up is looked for through all of them and found missing.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace benchsupport {

constexpr qsizetype LargeSettingsBytes = 50 * 1000 * 1000;

// Writes the file as the game's settings in the settings folder `configHome`.
inline bool WriteLargeSettings(const QString& configHome)
{
    QDir().mkpath(configHome + QStringLiteral("/appsettings"));
    QFile file(configHome + QStringLiteral("/appsettings/Velmor.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = "[Game]\n";
    for (int i = 0; text.size() < LargeSettingsBytes; ++i)
        text += "Note" + QByteArray::number(i) + "=https://www.example.org/some/page/number/" + QByteArray::number(i) + ".htm\n";
    return file.write(text) == text.size();
}

}  // namespace benchsupport
