// The board's start and close when a FIFO stands where the game opens a
// file: the settings' lock file, or the help browser's library. The game
// stops with the runtime's error naming the file; it never blocks on it.
#include "RoamwellDLL/RoamwellDLL_i.h"
#include "Velmor/frmBoard.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Errors.h"
#include "platform/settings/Settings.h"
#include "tests/support/FifoTrap.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(BoardWithBlockingFiles, ClosingTheBoardWithAFifoAsTheSettingsLockNamesItInsteadOfFreezing)
{
    plat::EnsureApplication();
    testenv::TempConfigHome config;
    ASSERT_TRUE(testenv::RegisterHelpBrowserStandIn());
    testenv::ScriptedRnd rnd{0.5f};
    testenv::CatchEnd end;
    frmBoard board;
    board.Load();

    const QString lock = plat::SettingsFilePath("Velmor") + ".lock";
    // The assertion proves the FIFO is made only inside the temporary configuration folder.
    ASSERT_EQ(lock, config.Path() + "/appsettings/Velmor.ini.lock");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lock).absolutePath()));
    testenv::FifoTrap fifo(lock);
    ASSERT_TRUE(fifo.Made());
    // Unload must throw ErrPathFileAccess naming the lock file. Reaching End instead would mean
    // the placement was written past the FIFO.
    try {
        board.Unload();
        ADD_FAILURE() << "the close saved its placement past a FIFO";
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Number(), plat::ErrPathFileAccess);
        EXPECT_TRUE(e.Description().contains("its lock file " + lock + " is a FIFO, not a regular file"))
            << e.Description().toStdString();
    } catch (const testenv::EndCalled&) {
        ADD_FAILURE() << "the program ended as if the placement had been saved";
    }
    // Sprung false shows that nothing opened the FIFO and blocked on it.
    EXPECT_FALSE(fifo.Sprung()) << "the close blocked on the FIFO";
    EXPECT_TRUE(fifo.StillThere());
}

TEST(BoardWithBlockingFiles, AFifoRegisteredAsTheHelpBrowsersLibraryStopsTheStartWithError429)
{
    plat::EnsureApplication();
    testenv::TempConfigHome config;
    const QString library = config.Path() + "/libRoamwellDLL.so";
    testenv::FifoTrap fifo(library);
    ASSERT_TRUE(fifo.Made());
    plat::RegKey key;
    // The FIFO is registered as clsRoamwell's InprocServer32 under HKEY_CURRENT_USER, so creating
    // the help browser during Load finds it as the library.
    ASSERT_EQ(plat::RegCreateKeyEx(
                  plat::HKEY_CURRENT_USER,
                  QStringLiteral("Software\\Classes\\CLSID\\%1\\InprocServer32").arg(CLSID_clsRoamwell.ToString()), 0,
                  plat::KEY_ALL_ACCESS, key.ReleaseAndGetAddressOf()),
              0);
    ASSERT_EQ(plat::RegSetStringValue(key.Get(), QString(), library), 0);

    testenv::ScriptedRnd rnd{0.5f};
    frmBoard board;
    // The standard error output written during Load is captured and then thrown away.
    testing::internal::CaptureStderr();
    try {
        board.Load();
        ADD_FAILURE() << "the board started with a FIFO for its help browser";
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Number(), plat::ErrCantCreateObject);
        EXPECT_TRUE(e.Description().contains("RoamwellDLL.clsRoamwell")) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(library + ": a FIFO, not a regular file")) << e.Description().toStdString();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fifo.Sprung()) << "the start blocked on the FIFO";
    // No random draw shows that Load stopped at the help browser's creation.
    EXPECT_EQ(plat::RndDrawCount(), 0) << "nothing after the help browser's creation ran";
}
