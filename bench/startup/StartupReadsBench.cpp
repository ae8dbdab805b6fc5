// What the game reads before its window shows, alone and in process: its
// settings file, read ahead as the game starts it, the registry's entry for
// the help browser's library, and the game's settings one by one. Each run is
// a fresh process in one of the three settings folders of the start-up
// benchmark; where valgrind is found, the instructions each costs are counted
// too, a figure a loaded machine does not disturb.
#include "Velmor/GameSettings.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/StartupFolders.h"
#include "platform/registry/Registry.h"
#include "platform/settings/Settings.h"

#include "RoamwellDLL/RoamwellDLL_i.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstdio>
#include <vector>

namespace {

// The reads themselves, in the order the game makes them; the time they
// took in nanoseconds on stdout.
int ReadAsTheGameDoes()
{
    using namespace GameSettings;
    QElapsedTimer timer;
    timer.start();
    plat::ReadSettingsAhead(QString::fromLatin1(App));
    const auto library = plat::RegGetStringValue(
        plat::HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\%1\\InprocServer32").arg(CLSID_clsRoamwell.ToString()), {});
    if (!library || library->isEmpty()) {
        std::fprintf(stderr, "the browser component is not registered\n");
        return 2;
    }
    qsizetype read = 0;
    for (const QString& text :
         {plat::SettingText(Game::Windowstate), plat::SettingText(Game::Top), plat::SettingText(Game::Left),
          plat::SettingText(Game::Size), plat::SettingText(Game::Columns), plat::SettingText(Game::Rows),
          plat::SettingText(Game::AsciiLeft), plat::SettingText(Game::AsciiRight),
          plat::SettingText(Game::AsciiRotate), plat::SettingText(Game::AsciiDrop),
          plat::SettingText(Game::Highscore), plat::SettingText(Game::Highscorename),
          plat::SettingText(Game::Backcolor)})
        read += text.size();
    const qint64 ns = timer.nsecsElapsed();
    std::printf("%lld %lld\n", static_cast<long long>(ns), static_cast<long long>(read));
    return 0;
}

QProcessEnvironment In(const QString& configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configHome);
    return env;
}

// Milliseconds the reads take in a fresh process; -1 when it fails.
double TimeReads(const QString& configHome)
{
    QProcess child;
    child.setProcessEnvironment(In(configHome));
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read")});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ns = QString::fromLatin1(child.readAllStandardOutput()).section(u' ', 0, 0).toDouble(&ok);
    return ok ? ns / 1e6 : -1;
}

// Instructions a fresh process making the reads executes, all its threads
// together, counted by callgrind; -1 when that fails.
double CountInstructions(const QString& valgrind, const QString& configHome)
{
    QProcess child;
    child.setProcessEnvironment(In(configHome));
    child.start(valgrind, {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=/dev/null"),
                           QCoreApplication::applicationFilePath(), QStringLiteral("--read")});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1;
    const auto match = QRegularExpression(QStringLiteral("Collected : (\\d+)"))
                           .match(QString::fromLatin1(child.readAllStandardError()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--read") == 0)
        return ReadAsTheGameDoes();

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    benchsupport::StartupFolders folders;
    if (!folders.Prepare(QStringLiteral(REGSVR_EXE), QStringLiteral(ROAMWELL_DLL)))
        return 1;

    std::vector<double> usual, large, crowded;
    for (int i = 0; i < runs; ++i) {  // interleaved, so all see the same machine
        usual.push_back(TimeReads(folders.usual.path()));
        large.push_back(TimeReads(folders.large.path()));
        crowded.push_back(TimeReads(folders.crowded.path()));
        if (usual.back() < 0 || large.back() < 0 || crowded.back() < 0) {
            std::fprintf(stderr, "the reads failed\n");
            return 1;
        }
    }
    std::printf("reads before the window shows: usual %.2f ms, with a 50 MB settings file %.2f ms, with %d other "
                "keys in the user hive %.2f ms (median of %d)\n",
                benchsupport::Median(usual), benchsupport::Median(large), benchsupport::StartupFolders::CrowdKeys,
                benchsupport::Median(crowded), runs);

    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty()) {
        std::printf("instructions: valgrind not found\n");
        return 0;
    }
    const double base = CountInstructions(valgrind, folders.usual.path());
    const double withLarge = CountInstructions(valgrind, folders.large.path());
    const double withCrowd = CountInstructions(valgrind, folders.crowded.path());
    if (base < 0 || withLarge < 0 || withCrowd < 0) {
        std::printf("instructions: callgrind failed\n");
        return 0;
    }
    std::printf("instructions (callgrind, the whole process): usual %.1f M; the 50 MB settings file adds %.1f M, "
                "the crowded user hive %.1f M\n",
                base / 1e6, (withLarge - base) / 1e6, (withCrowd - base) / 1e6);
    return 0;
}
