#pragma once
// Words for what went wrong with a file, shared by every message that names
// one: the system's text for an errno value, what kind of file stands where
// a regular one was expected, and a name made safe to print on a terminal.

#include <QString>
#include <sys/stat.h>
#include <system_error>

namespace plat {

// The system's words for an errno value ("No space left on device"): the
// one text every message of the platform gives for a failed call.
inline QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

// What a file of this mode is, for a message: "a directory", "a FIFO".
inline QString FileKindText(mode_t mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    return QStringLiteral("a file of unknown kind");
}

// The text with every control character (C0, DEL and C1) written as \xNN,
// so that a file name cannot move the cursor, recolour or retitle the
// terminal it is printed on.
inline QString PrintableText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

}  // namespace plat
