#include "Velmor/GameSettings.h"
#include "Velmor/modVelmor.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Startup.h"
#include "platform/settings/Settings.h"

int main(int argc, char** argv)
{
    // Read while the toolkit starts: the board's load needs the settings, and
    // the registry's entry of the help browser's class, first.
    plat::ReadSettingsAhead(QString::fromLatin1(GameSettings::App));
    plat::ReadRegistryAhead();
    plat::App::SetTitle(QStringLiteral("Velmor"));
    plat::App::SetVersion(1, 2, 0);
    return plat::RunProgram(argc, argv, modVelmor::Main);
}
