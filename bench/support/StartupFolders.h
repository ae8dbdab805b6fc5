#pragma once
// The three settings folders the start-up benchmarks compare: the usual one,
// one with a 50 MB settings file, and one whose user hive holds 100,000
// other keys. The game creates the browser component at start-up, so it is
// registered in each.

#include "bench/support/BenchSupport.h"
#include "bench/support/CrowdedHive.h"
#include "bench/support/LargeSettings.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>

namespace benchsupport {

struct StartupFolders {
    static constexpr int CrowdKeys = 100000;

    QTemporaryDir usual;
    QTemporaryDir large;
    QTemporaryDir crowded;

    // Fills the folders, registering `library` with the tool `regsvr`;
    // false, with a line on stderr, when something could not be made.
    bool Prepare(const QString& regsvr, const QString& library)
    {
        auto registerIn = [&](const QString& configHome) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_CONFIG_HOME", configHome);
            return RegisterComponent(regsvr, library, env);
        };
        if (!registerIn(usual.path())) {
            std::fprintf(stderr, "could not register the browser component\n");
            return false;
        }
        if (!registerIn(large.path()) || !WriteLargeSettings(large.path())) {
            std::fprintf(stderr, "could not prepare the large settings file\n");
            return false;
        }
        // The component registered among the crowd.
        if (!PlaceUserHive(crowded.path(), CrowdedUserHive(CrowdKeys)) || !registerIn(crowded.path())) {
            std::fprintf(stderr, "could not prepare the crowded registry\n");
            return false;
        }
        return true;
    }
};

}  // namespace benchsupport
