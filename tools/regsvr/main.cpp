// regsvr: registers or unregisters an in-process component library by
// calling its DllRegisterServer / DllUnregisterServer, or lists the
// resources embedded in it without loading it.

#include "tools/regsvr/Listing.h"

#include "platform/com/Activation.h"
#include "platform/com/ElfFile.h"
#include "platform/com/HResult.h"
#include "platform/com/Resources.h"
#include "platform/files/Diagnostics.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>
#include <QString>
#include <QStringDecoder>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

enum Exit : int {
    Ok = 0,
    Usage = 1,
    CannotLoad = 2,
    NoEntryPoint = 3,
    CallFailed = 4,
    NoResources = 5,
};

// Prints a message line by line; a control character that came with a
// name or a text from a file is shown escaped, never sent to the terminal.
void Print(FILE* to, const QString& text)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i + 1 == lines.size() && lines[i].isEmpty())
            break;  // the text's own last newline
        std::fputs(plat::PrintableText(lines[i]).toLocal8Bit().constData(), to);
        std::fputc('\n', to);
    }
}

// A name given as bytes that are not UTF-8, as it can be shown: printable
// ASCII as it is, every other byte as \xNN.
QString ShownBytes(const QByteArray& bytes)
{
    QString out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f)
            out += QLatin1Char(char(b));
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Says why the path given cannot be a library, or nothing when it names a
// regular file. A FIFO, device or folder is named as such, never opened.
QString PathProblem(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("no such file") : plat::SystemErrorText(errno);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1, not a regular file").arg(plat::FileKindText(st.st_mode));
    return {};
}

int UsageMessage()
{
    Print(stderr,
          QStringLiteral("usage: regsvr [-u | -l] [-s] <library>\n"
                         "  regsvr <library>     register the library (calls DllRegisterServer)\n"
                         "  regsvr -u <library>  unregister it (calls DllUnregisterServer)\n"
                         "  regsvr -l <library>  list the resources embedded in it\n"
                         "  -s                   say nothing on success"));
    return Usage;
}

int CallEntry(const QString& path, const char* entry, bool silent)
{
    const QString shown = plat::PrintableText(path);
    // A damaged file would bring the loader down with the tool.
    if (QString why; !plat::CheckElfLibrary(path, &why)) {
        Print(stderr, QStringLiteral("regsvr: cannot load %1: %2").arg(shown, why));
        return CannotLoad;
    }
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        Print(stderr, QStringLiteral("regsvr: cannot load %1: %2").arg(shown, QString::fromLocal8Bit(dlerror())));
        return CannotLoad;
    }
    auto fn = reinterpret_cast<plat::DllRegisterServerFn>(dlsym(handle, entry));
    if (!fn) {
        Print(stderr, QStringLiteral("regsvr: %1 has no entry point %2; it is not a self-registering component")
                          .arg(shown, QLatin1String(entry)));
        dlclose(handle);
        return NoEntryPoint;
    }
    // The library sets its keys one call at a time: write the hive once for all of them.
    plat::RegBatch batch;
    const plat::HRESULT hr = fn();
    const plat::LONG written = batch.Commit();
    // The library stays loaded until exit: objects it made may still be torn down.
    if (plat::FAILED(hr) || written != plat::ERROR_SUCCESS) {
        QString why = plat::FAILED(hr) ? plat::HResultText(hr) : QStringLiteral("the registry could not be written");
        // Say what stands in the way in the registry, if anything.
        if (const QString problem = plat::RegHiveProblem(plat::HKEY_CURRENT_USER, true); !problem.isEmpty())
            why += QStringLiteral(": ") + problem;
        Print(stderr, QStringLiteral("regsvr: %1 in %2 failed: %3").arg(QLatin1String(entry), shown, why));
        return CallFailed;
    }
    if (!silent)
        Print(stdout, QStringLiteral("%1 in %2 succeeded.").arg(QLatin1String(entry), shown));
    return Ok;
}

}  // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool list = false;
    bool silent = false;
    QByteArray library;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-u") == 0)
            unregister = true;
        else if (std::strcmp(a, "-l") == 0)
            list = true;
        else if (std::strcmp(a, "-s") == 0)
            silent = true;
        else if (a[0] == '-' || !library.isEmpty())
            return UsageMessage();
        else
            library = a;
    }
    if (library.isEmpty() || (unregister && list))
        return UsageMessage();

    // The registry keeps the path as text: a name that is not UTF-8 could
    // not be written down, nor found again.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString name = utf8.decode(library);
    if (utf8.hasError()) {
        Print(stderr, QStringLiteral("regsvr: %1: the name is not valid UTF-8, so the registry cannot record it; "
                                     "rename the file")
                          .arg(ShownBytes(library)));
        return CannotLoad;
    }
    // The registration records the path it is given, so make it absolute.
    const QString path = QFileInfo(name).absoluteFilePath();
    if (const QString problem = PathProblem(path); !problem.isEmpty()) {
        Print(stderr, QStringLiteral("regsvr: %1: %2").arg(plat::PrintableText(path), problem));
        return CannotLoad;
    }
    if (list) {
        QString error;
        const auto resources = plat::ReadResourcesFromFile(path, &error);
        if (!resources) {
            Print(stderr, QStringLiteral("regsvr: %1").arg(error));
            return NoResources;
        }
        Print(stdout, ListResources(plat::PrintableText(path), *resources));
        return Ok;
    }
    return CallEntry(path, unregister ? "DllUnregisterServer" : "DllRegisterServer", silent);
}
