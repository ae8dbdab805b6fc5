// Time from starting a program to its window being shown, on a private X
// server: the game against a bare Qt window, and the game with a big
// settings file or a crowded registry against its usual start-up, side by
// side in one run.
#include "tests/support/X11Session.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/StartupFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double TimeToWindow(testenv::X11Session& x, const QString& program, const QString& title, const QString& configHome)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.DisplayName());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", configHome);
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    const auto window = x.WaitForWindow(title, 30000);
    const double ms = timer.nsecsElapsed() / 1e6;
    process.kill();
    process.waitForFinished(5000);
    return window ? ms : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    testenv::X11Session x;
    if (!x.Started()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    benchsupport::StartupFolders folders;
    if (!folders.Prepare(QStringLiteral(REGSVR_EXE), QStringLiteral(ROAMWELL_DLL)))
        return 1;
    auto velmorIn = [&](const QString& configHome) {
        return TimeToWindow(x, QStringLiteral(VELMOR_EXE), QStringLiteral("High Score:"), configHome);
    };
    std::vector<double> bare, game, large, crowded;
    for (int i = 0; i < runs; ++i) {  // interleaved, so all see the same machine
        bare.push_back(TimeToWindow(x, QStringLiteral(BARE_EXE), QStringLiteral("Bare window"), folders.usual.path()));
        game.push_back(velmorIn(folders.usual.path()));
        large.push_back(velmorIn(folders.large.path()));
        crowded.push_back(velmorIn(folders.crowded.path()));
    }
    const double floor = benchsupport::Median(bare), measured = benchsupport::Median(game);
    std::printf("startup: bare Qt window %.1f ms, Velmor %.1f ms (median of %d), ratio %.2f (target <= 1.5)\n",
                floor, measured, runs, measured / floor);
    const double withLarge = benchsupport::Median(large);
    std::printf("startup with a 50 MB settings file: Velmor %.1f ms, %.2f times its usual start-up (target <= 1.5)\n",
                withLarge, withLarge / measured);
    const double withCrowd = benchsupport::Median(crowded);
    std::printf("startup with %d other keys in the user hive: Velmor %.1f ms, %.2f times its usual start-up "
                "(target <= 1.5)\n",
                benchsupport::StartupFolders::CrowdKeys, withCrowd, withCrowd / measured);
    return 0;
}
