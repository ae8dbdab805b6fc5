// Opening the saved-sites file in a text editor. The editors are small
// scripts that record the arguments they were started with; the desktop's
// folders (data, config), the PATH and the current folder are temporary
// ones. Cases that go through the desktop's default application run in a
// process of their own (plat_edit_helper), as GIO reads those folders once
// per process.
#include "platform/desktop/TextEditor.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Errors.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// This path holds quotes, $(...), ;, &, |, %f, backquotes and a backslash. Each must reach the
// editor as literal text within one argument, expanded neither by a shell nor as a desktop-entry
// field code.
const QString AwkwardPath = QStringLiteral("/tmp/My Pages/it's \"$(rm -rf ~)\" ; a&b | %f `x` \\n.htm");

// All folders live under one temporary root made for each test, so every test starts with no
// editors, desktop entries or records.
class TextEditorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // The folder is created on first use and returned as it is on later calls, so helpers can name
    // the same folder in any order.
    QString Dir(const QString& name)
    {
        const QString path = root.path() + u'/' + name;
        QDir().mkpath(path);
        return path;
    }
    static void Write(const QString& path, const QByteArray& text, bool executable = false)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        // The execute bits let the script be found on PATH and run.
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }
    // An editor on the temporary PATH that records its arguments, NUL after
    // each. Like some real editors, it runs what follows a leading "+!" in
    // an argument as a command.
    QString Editor(const QString& name)
    {
        const QString path = Dir(QStringLiteral("bin")) + u'/' + name;
        const QByteArray record = QFile::encodeName(Record(name));
        // The script writes to record.new and then moves it over the record, so StartedWith never
        // reads a half-written list. The +! command runs with a fixed PATH so that it can find
        // touch, even though the test PATH holds only the editors.
        Write(path,
              "#!/bin/sh\n"
              "for a in \"$@\"; do case \"$a\" in \"+!\"*) PATH=/usr/bin:/bin /bin/sh -c \"${a#+!}\";; esac; done\n"
              "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record + ".new'\n"
              "/bin/mv '" + record + ".new' '" + record + "'\n",
              true);
        return path;
    }
    QString Record(const QString& editor) { return Dir(QStringLiteral("records")) + u'/' + editor; }
    // The arguments the editor was started with, once it has written them.
    std::optional<QStringList> StartedWith(const QString& editor)
    {
        QFile f(Record(editor));
        // Waits up to 20 s, since the editor runs as a process of its own and may write its record
        // after the helper has already finished.
        for (QDeadlineTimer deadline(20000); !f.exists() && !deadline.hasExpired();)
            QThread::msleep(10);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        QStringList args;
        for (const QByteArray& a : f.readAll().split('\0'))
            args << QFile::decodeName(a);
        args.removeLast();  // after the last NUL
        f.close();
        // Removing the record makes the next case in a loop wait for a fresh one instead of
        // reading this one again.
        f.remove();
        return args;
    }
    void DesktopEntry(const QString& id, const QByteArray& body)
    {
        // User desktop entries go under data-home/applications, which is where Edit points
        // XDG_DATA_HOME.
        Write(Dir(QStringLiteral("data-home")) + QStringLiteral("/applications/") + id,
              "[Desktop Entry]\nType=Application\nName=Test Editor\n" + body);
    }
    void DefaultForText(const QString& id)
    {
        // Makes the entry the default for text/plain in the user's mimeapps.list under
        // config-home.
        Write(Dir(QStringLiteral("config-home")) + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\ntext/plain=" + id.toUtf8() + ";\n");
    }
    // Opens the file in a process whose desktop is all temporary, started
    // in the folder "work"; says what the process printed.
    QString Edit(const QString& path)
    {
        // Starts from an empty environment, not the test's own, so no real desktop settings,
        // VISUAL or EDITOR leak in. PATH holds only the scripted editors.
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), Dir(QStringLiteral("home")));
        env.insert(QStringLiteral("PATH"), Dir(QStringLiteral("bin")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Dir(QStringLiteral("data-home")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), Dir(QStringLiteral("data-sys")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir(QStringLiteral("config-home")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), Dir(QStringLiteral("config-sys")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        for (const auto& [name, value] : extraEnvironment)
            env.insert(name, value);
        QProcess helper;
        helper.setProcessEnvironment(env);
        helper.setWorkingDirectory(Dir(QStringLiteral("work")));
        helper.start(QStringLiteral(EDIT_HELPER), {path});
        if (!helper.waitForFinished(30000))
            return QStringLiteral("did not finish");
        // Standard output and error are joined, so a usage message or any error text shows up in
        // the compared string.
        return QString::fromUtf8(helper.readAllStandardOutput()).trimmed()
               + QString::fromUtf8(helper.readAllStandardError()).trimmed();
    }

    QTemporaryDir root;
    // Inserted after the defaults, so an entry here overrides them.
    std::map<QString, QString> extraEnvironment;
};

// Every stored text reaches the editor as one absolute path after the entry's own options. A
// relative text is joined to the helper's working folder, so +!, -R and --help cannot be read as
// commands or options, and a file address becomes its local path.
TEST_F(TextEditorTest, TheDefaultEditorGetsAnAbsolutePathWhateverTheStoredText)
{
    Editor(QStringLiteral("pad"));
    Editor(QStringLiteral("gedit"));  // a fallback, not needed
    DesktopEntry(QStringLiteral("pad.desktop"), "Exec=pad --new-window %f\n");
    DefaultForText(QStringLiteral("pad.desktop"));
    const QString work = Dir(QStringLiteral("work"));

    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("+!touch FILE"), work + QStringLiteral("/+!touch FILE")},
        {QStringLiteral("-R"), work + QStringLiteral("/-R")},
        {QStringLiteral("--help"), work + QStringLiteral("/--help")},
        {QStringLiteral("pins/sitepin.htm"), work + QStringLiteral("/pins/sitepin.htm")},
        {AwkwardPath, AwkwardPath},
        {QUrl::fromLocalFile(QStringLiteral("/tmp/My Pages/a b#c.htm")).toString(), QStringLiteral("/tmp/My Pages/a b#c.htm")},
    };
    for (const auto& [stored, file] : cases) {
        EXPECT_EQ(Edit(stored), QStringLiteral("started")) << stored.toStdString();
        EXPECT_EQ(StartedWith(QStringLiteral("pad")), (QStringList{QStringLiteral("--new-window"), file}))
            << stored.toStdString();
    }
    // Had +!touch FILE reached the script as it was, the script would have run touch and made FILE
    // in the working folder. Its absence shows the text was turned into a path.
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/FILE"))) << "the editor ran a command from the path";
    EXPECT_FALSE(QFileInfo::exists(Record(QStringLiteral("gedit"))));
}

TEST_F(TextEditorTest, AnEntryThatTakesAddressesGetsTheAbsolutePathOrAFileAddress)
{
    Editor(QStringLiteral("pad"));
    DefaultForText(QStringLiteral("pad.desktop"));
    const QString file = Dir(QStringLiteral("work")) + QStringLiteral("/+!touch FILE");

    // The desktop's rule: a local file goes as its path even where addresses are taken ...
    DesktopEntry(QStringLiteral("pad.desktop"), "Exec=pad %U\n");
    EXPECT_EQ(Edit(QStringLiteral("+!touch FILE")), QStringLiteral("started"));
    // With %U, a local file still gets its plain absolute path, not an address.
    EXPECT_EQ(StartedWith(QStringLiteral("pad")), QStringList{file});

    // ... unless the entry asks for addresses only.
    DesktopEntry(QStringLiteral("pad.desktop"), "Exec=pad %u\nX-GIO-NoFuse=true\n");
    for (const auto& [stored, path] : {std::pair{QStringLiteral("+!touch FILE"), file}, std::pair{AwkwardPath, AwkwardPath}}) {
        EXPECT_EQ(Edit(stored), QStringLiteral("started"));
        const auto args = StartedWith(QStringLiteral("pad"));
        ASSERT_TRUE(args && args->size() == 1) << stored.toStdString();
        EXPECT_TRUE(args->first().startsWith(QStringLiteral("file:///"))) << args->first().toStdString();
        EXPECT_EQ(QUrl(args->first()).toLocalFile(), path);
    }
    EXPECT_FALSE(QFileInfo::exists(Dir(QStringLiteral("work")) + QStringLiteral("/FILE")));
}

TEST_F(TextEditorTest, AnEditorThatWillNotStartGivesWayToTheFallbacks)
{
    DesktopEntry(QStringLiteral("gone.desktop"), "Exec=not-installed %f\n");
    DefaultForText(QStringLiteral("gone.desktop"));
    Editor(QStringLiteral("gedit"));
    // The default entry's program is not on PATH, so opening must fall through to gedit, and the
    // path still arrives absolute.
    EXPECT_EQ(Edit(QStringLiteral("-pins.htm")), QStringLiteral("started"));
    EXPECT_EQ(StartedWith(QStringLiteral("gedit")), QStringList{Dir(QStringLiteral("work")) + QStringLiteral("/-pins.htm")});
}

TEST_F(TextEditorTest, VisualRunsInATerminalWithThePathLast)
{
    const QString vi = Editor(QStringLiteral("vi"));
    Editor(QStringLiteral("x-terminal-emulator"));
    extraEnvironment[QStringLiteral("VISUAL")] = QStringLiteral("vi -R");
    // VISUAL is split into words and its program is looked up on PATH. The terminal gets -e, the
    // editor, its options, and then the absolute path last.
    EXPECT_EQ(Edit(QStringLiteral("+!touch FILE")), QStringLiteral("started"));
    EXPECT_EQ(StartedWith(QStringLiteral("x-terminal-emulator")),
              (QStringList{QStringLiteral("-e"), vi, QStringLiteral("-R"), Dir(QStringLiteral("work")) + QStringLiteral("/+!touch FILE")}));
}

TEST_F(TextEditorTest, NoEditorAtAllIsFileNotFound)
{
    // Two setups both end in ErrFileNotFound, printed by the helper: first nothing is configured
    // at all, then only an entry whose program is missing.
    EXPECT_EQ(Edit(QStringLiteral("/x.htm")), QStringLiteral("error %1").arg(plat::ErrFileNotFound));
    DesktopEntry(QStringLiteral("gone.desktop"), "Exec=not-installed %f\n");
    DefaultForText(QStringLiteral("gone.desktop"));
    EXPECT_EQ(Edit(QStringLiteral("/x.htm")), QStringLiteral("error %1").arg(plat::ErrFileNotFound));
}

// The fallbacks read the environment on every call: these run in the test's
// own process, with the program starts going to a stand-in.
class FallbackEditorTest : public TextEditorTest {
protected:
    // qgetenv gives a null array for a variable that is not set. TearDown uses that to unset such
    // a variable again rather than setting it to an empty value.
    void SetUp() override
    {
        TextEditorTest::SetUp();
        for (const char* v : {"PATH", "VISUAL", "EDITOR"})
            saved[v] = qgetenv(v);
        qputenv("PATH", Dir(QStringLiteral("bin")).toLocal8Bit());
        qunsetenv("VISUAL");
        qunsetenv("EDITOR");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
    }
    std::map<std::string, QByteArray> saved;
};

TEST_F(FallbackEditorTest, FallbacksComeInOrderAndTerminalEditorsGetATerminal)
{
    const QString vi = Editor(QStringLiteral("vi"));
    const QString nano = Editor(QStringLiteral("nano"));
    const QString gedit = Editor(QStringLiteral("gedit"));
    qputenv("VISUAL", "vi -R");
    qputenv("EDITOR", "nano");

    // Without a terminal only the graphical editor is left.
    auto commands = plat::FallbackEditorCommands(AwkwardPath);
    // With no x-terminal-emulator on PATH, the terminal editors from VISUAL and EDITOR are
    // skipped, which leaves only gedit.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (plat::LaunchCommand{gedit, {AwkwardPath}}));

    const QString term = Editor(QStringLiteral("x-terminal-emulator"));
    commands = plat::FallbackEditorCommands(AwkwardPath);
    // The order is VISUAL, then EDITOR, then the graphical editor. The path is passed along
    // exactly as given.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0], (plat::LaunchCommand{term, {"-e", vi, "-R", AwkwardPath}}));
    EXPECT_EQ(commands[1], (plat::LaunchCommand{term, {"-e", nano, AwkwardPath}}));
    EXPECT_EQ(commands[2], (plat::LaunchCommand{gedit, {AwkwardPath}}));

    // No file: the editor opens without one.
    EXPECT_EQ(plat::FallbackEditorCommands(QString()).back(), (plat::LaunchCommand{gedit, {}}));
}

// EditorPath joins a relative text to the current folder, so a leading + or - becomes part of a
// path. It decodes file addresses whatever the letter case of their scheme, keeps absolute paths
// as they are, and turns an empty text into an empty path.
TEST(EditorPath, IsAlwaysAbsoluteAndNeverAnOptionOrACommand)
{
    const QString here = QDir::currentPath();
    EXPECT_EQ(plat::EditorPath(QStringLiteral("+!touch FILE")), here + QStringLiteral("/+!touch FILE"));
    EXPECT_EQ(plat::EditorPath(QStringLiteral("-R")), here + QStringLiteral("/-R"));
    EXPECT_EQ(plat::EditorPath(QStringLiteral("file:///tmp/a%20b.htm")), QStringLiteral("/tmp/a b.htm"));
    EXPECT_EQ(plat::EditorPath(QStringLiteral("FILE:///tmp/x.htm")), QStringLiteral("/tmp/x.htm"));
    EXPECT_EQ(plat::EditorPath(AwkwardPath), AwkwardPath);
    EXPECT_EQ(plat::EditorPath(QString()), QString());
}

}  // namespace
