// A stand-in for the browser component, for the tests of the game's logic.
// The board's load creates its help browser by the component's class id;
// this class answers to that id with the component's own type library, and
// its methods succeed and show nothing, so that no fault of the real browser
// can fail a test of the well, the pieces or the setup dialog. Start leaves
// the address and the flag it was given in the environment variable
// HELP_BROWSER_STANDIN_START, for the tests of the Help command.
#include "RoamwellDLL/RoamwellDLL_dispatch.h"
#include "platform/com/BStr.h"
#include "platform/com/ComObject.h"

#include <QtGlobal>

namespace {

plat::InprocServer& Server();

class HelpBrowserStandIn final : public plat::DispatchObject<_clsRoamwell> {
public:
    HelpBrowserStandIn() : DispatchObject(Server(), DispatchTableOf<_clsRoamwell>()) {}

    plat::HRESULT Start(plat::BSTR* url, plat::VARIANT_BOOL* flag) override
    {
        const QString flagText = *flag == plat::VARIANT_FALSE ? QStringLiteral("False") : QStringLiteral("True");
        qputenv("HELP_BROWSER_STANDIN_START", (plat::QStringFromBSTR(*url) + QLatin1Char(' ') + flagText).toUtf8());
        return plat::S_OK;
    }
    plat::HRESULT ChangeHieght(std::int16_t*) override { return plat::S_OK; }
    plat::HRESULT Surf(plat::BSTR*) override { return plat::S_OK; }
};

plat::InprocServer& Server()
{
    static plat::InprocServer server(ServerDescriptionOf<HelpBrowserStandIn>(), PLAT_THIS_MODULE);
    return server;
}

}  // namespace

PLAT_INPROC_SERVER_ENTRY_POINTS(Server())
