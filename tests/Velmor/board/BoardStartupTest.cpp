// Start-up of the board window: the settings it reads, the layout it
// computes, the placement it saves when it closes.
#include "Velmor/GameSettings.h"
#include "Velmor/frmBoard.h"
#include "Velmor/modVelmor.h"
#include "platform/runtime/Errors.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using namespace modVelmor;

namespace {

class BoardStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::EnsureApplication();
        ASSERT_TRUE(testenv::RegisterHelpBrowserStandIn());
    }
    // Drops the board while the temporary settings, the scripted draws and the end catcher still
    // exist.
    void TearDown() override { board.reset(); }

    // Writes straight to the Velmor/Game section that the load reads and the unload writes.
    void Store(const char* key, const char* value) { plat::SaveSetting("Velmor", "Game", key, value); }
    // The "<missing>" default lets a test tell a key that was never written from one holding an
    // empty text.
    QString Stored(const char* key) { return plat::GetSetting("Velmor", "Game", key, "<missing>"); }

    // Replaces any earlier board, so a test may store new settings and load again, as the size and
    // fit tests do.
    frmBoard& Load()
    {
        board = std::make_unique<frmBoard>();
        board->Load();
        return *board;
    }

    testenv::TempConfigHome config;
    testenv::ScriptedRnd rnd{0.5f};
    testenv::CatchEnd end;
    std::unique_ptr<frmBoard> board;
};

// Stored Columns and Rows are turned into the well's size (stored + 8 and stored + 1), so 28 and
// 25 here match a stored 20 and 24. The outer width is (Columns - 2) * Size + 80 = 26 * 300 + 80 =
// 7880, and the height is Rows * Size + 450 = 7500 + 450 = 7950.
TEST_F(BoardStartup, NoSettingsGiveTheDefaultWindowAndLayout)
{
    frmBoard& b = Load();
    EXPECT_EQ(Size, 300);
    EXPECT_EQ(Columns, 28);
    EXPECT_EQ(Rows, 25);
    EXPECT_EQ(AsciiLeft, 37);  // the arrow keys Left, Right, Up and Down
    EXPECT_EQ(AsciiRight, 39);
    EXPECT_EQ(AsciiRotate, 38);
    EXPECT_EQ(AsciiDrop, 40);
    EXPECT_EQ(Highscore, 1000);
    EXPECT_EQ(Highscorename, "Norvid");
    EXPECT_EQ(NoEnd, 0);

    EXPECT_EQ(b.WindowState, 0);
    EXPECT_FLOAT_EQ(b.Top, 325);
    EXPECT_FLOAT_EQ(b.Left, 325);
    EXPECT_FLOAT_EQ(b.Width, 7880);
    EXPECT_FLOAT_EQ(b.Height, 7950);
    EXPECT_EQ(b.BackColor, 0);
    // The caption is "High Score:", two spaces, the score, five spaces, then the name.
    EXPECT_EQ(b.Caption.Get(), "High Score:  1000     Norvid");

    EXPECT_FLOAT_EQ(b.picPreview.Left, 0);
    // 7950 - 60 - 1800 = 6090, where 1800 is six 300-twip cells.
    EXPECT_FLOAT_EQ(b.picPreview.Top, 6090) << "six cells above the bottom of the client area, 7950 less the 60-twip frame";
    EXPECT_FLOAT_EQ(b.picPreview.Width, 1200);
    EXPECT_FLOAT_EQ(b.picPreview.Height, 1800);
    EXPECT_FLOAT_EQ(b.lblScore.Left, 1250);
    EXPECT_FLOAT_EQ(b.lblScore.Top, 20);
    EXPECT_FLOAT_EQ(b.lblScore.FontSize, 10);
    EXPECT_EQ(b.lblScore.Caption.Get(), "0");
    EXPECT_FLOAT_EQ(b.cmdPlay.Left, 3392.5f);
    EXPECT_FLOAT_EQ(b.cmdPlay.Top, 3307.5f);
    EXPECT_FLOAT_EQ(b.cmdTryAgain.Left, 3392.5f);
    EXPECT_FLOAT_EQ(b.cmdTryAgain.Top, 3307.5f);
    EXPECT_TRUE(b.cmdPlay.Visible);
    EXPECT_FALSE(b.cmdTryAgain.Visible);
    EXPECT_FLOAT_EQ(b.lblMenu.Width, 1200);
    EXPECT_EQ(b.lblMenu.ForeColor, 0xFF00);

    EXPECT_FLOAT_EQ(b.imgLeft.Left, 0);
    EXPECT_FLOAT_EQ(b.imgLeft.Top, 0);
    EXPECT_FLOAT_EQ(b.imgLeft.Width, 1200);
    // The wall picture is one cell taller than the well: (Rows + 1) * 300 = 7800.
    EXPECT_FLOAT_EQ(b.imgLeft.Height, 7800);
    EXPECT_FLOAT_EQ(b.imgRight.Left, 7510);
    EXPECT_FLOAT_EQ(b.imgRight.Top, 0);
    EXPECT_FLOAT_EQ(b.imgRight.Width, 300);
    EXPECT_FLOAT_EQ(b.imgRight.Height, 7800);
    // The falling piece's 16 cells are reached through BlobCell, which must point at the
    // shpBlobSquare controls in index order.
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(b.BlobCell[i], &b.shpBlobSquare(i));
        EXPECT_FLOAT_EQ(b.BlobCell[i]->Width, 300);
    }

    EXPECT_FALSE(b.tmrMove.Enabled);
    EXPECT_EQ(b.tmrMove.Interval, 320);
    EXPECT_FALSE(b.Landed);
    EXPECT_FALSE(GameOn);
}

// Windowless() gives the drawing order, so a larger index means the control is drawn later, in
// front. The menu label must come after both wall pictures, and the walls after the well's
// squares.
TEST_F(BoardStartup, MenuLabelEndsInFrontOfBothWallPictures)
{
    frmBoard& b = Load();
    const auto& order = b.Windowless();
    auto pos = [&](const plat::Control& c) { return std::find(order.begin(), order.end(), &c) - order.begin(); };
    EXPECT_GT(pos(b.lblMenu), pos(b.imgLeft));
    EXPECT_GT(pos(b.lblMenu), pos(b.imgRight));
    EXPECT_GT(pos(b.imgRight), pos(b.imgLeft));
    EXPECT_GT(pos(b.imgLeft), pos(b.shpSquare(0)));
}

// The add happens before rounding, so 20.5 + 8 = 28.5 goes down to the even 28. Likewise 24.5 + 1
// = 25.5 goes up to 26, and 2500.5 goes down to 2500.
TEST_F(BoardStartup, StoredTextsConvertHalfToEven)
{
    Store("Columns", "20.5");  // 28.5 -> 28
    Store("Rows", "24.5");     // 25.5 -> 26
    Store("Highscore", "2500.5");
    Load();
    EXPECT_EQ(Columns, 28);
    EXPECT_EQ(Rows, 26);
    EXPECT_EQ(Highscore, 2500);
}

// A stored minimised state (1) opens the window in the normal state (0) but still takes the stored
// Top and Left, keeping the fraction of 2000.5.
TEST_F(BoardStartup, StoredMinimisedStateOpensNormalAtStoredPosition)
{
    Store("Windowstate", "1");
    Store("Top", "1000");
    Store("Left", "2000.5");
    frmBoard& b = Load();
    EXPECT_EQ(b.WindowState, 0);
    EXPECT_FLOAT_EQ(b.Top, 1000);
    EXPECT_FLOAT_EQ(b.Left, 2000.5f);
}

// The stored Top cannot be parsed on purpose. With state 2 the load must not read the position,
// and the maximised state must survive.
TEST_F(BoardStartup, MaximisedStateLeavesPositionUnread)
{
    Store("Windowstate", "2");
    Store("Top", "not a number");
    frmBoard& b = Load();
    EXPECT_EQ(b.WindowState, 2);
}

TEST_F(BoardStartup, ScoreFontFollowsCellSize)
{
    // The expected points are the cell size over 30 with the fraction dropped: 100 gives 3.33 and
    // so 3, 299 gives 9.97 and so 9, 500 gives 16.67 and so 16.
    for (auto [size, points] : {std::pair{"100", 3}, {"299", 9}, {"500", 16}}) {
        Store("Size", size);
        frmBoard& b = Load();
        EXPECT_FLOAT_EQ(b.lblScore.FontSize, points) << size;
        EXPECT_FLOAT_EQ(b.imgRight.Width, Size) << "one cell wide whatever the size";
    }
}

// Each unusable text falls back to its own default: a non-number, a value past 32767 for a 16-bit
// key, and a window state other than 0, 1 or 2. Each is reported on stderr with its section, key
// and quoted text, while the stored text itself is never rewritten.
TEST_F(BoardStartup, UnusableSettingsAreReadAsDefaultsAndLeftStored)
{
    Store("Size", "big");
    Store("AsciiLeft", "99999");  // out of 16-bit range
    Store("Highscore", "lots");
    Store("Windowstate", "7");
    testing::internal::CaptureStderr();
    frmBoard& b = Load();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Size, 300);
    EXPECT_EQ(AsciiLeft, 37);
    EXPECT_EQ(Highscore, 1000);
    EXPECT_EQ(b.WindowState, 0);
    EXPECT_NE(err.find("Velmor"), std::string::npos);
    EXPECT_NE(err.find("[Game] Size = \"big\""), std::string::npos);
    EXPECT_NE(err.find("[Game] Highscore = \"lots\""), std::string::npos);
    EXPECT_EQ(Stored("Size"), "big") << "the stored text is left as it is";
}

TEST_F(BoardStartup, LayoutThatWouldOverflowFallsBackToDefaults)
{
    // 26 * 2000 + 80 = 52080, well past 32767. Columns 100 becomes 108, too many for the square
    // pool, so both fall back and the width returns to the default 7880.
    Store("Size", "2000");      // (28 - 2) * 2000 + 80 overflows 16 bits
    Store("Columns", "100");    // a well larger than the square pool
    testing::internal::CaptureStderr();
    frmBoard& b = Load();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Size, 300);
    EXPECT_EQ(Columns, 28);
    EXPECT_FLOAT_EQ(b.Width, 7880);
}

// Only a dimension that actually falls back is reported, quoting the text as stored, not the
// converted value.
TEST_F(BoardStartup, DimensionThatFallsBackIsReportedWithItsStoredText)
{
    Store("Size", "2000");
    Store("Columns", "100");
    testing::internal::CaptureStderr();
    Load();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Game] Size = \"2000\" cannot be used"), std::string::npos) << err;
    EXPECT_NE(err.find("[Game] Columns = \"100\" cannot be used"), std::string::npos) << err;
    EXPECT_EQ(err.find("[Game] Rows"), std::string::npos) << "a dimension that keeps its value is not reported";
}

// The fit check runs the load's own arithmetic, so it stops exactly where
// the load would: at the well's last square and at its pool.
TEST_F(BoardStartup, StoredDimensionsFitUpToTheLastTheWellCanBuild)
{
    testing::internal::CaptureStderr();
    // The last column's squares sit at Left = Columns * Size. 28 * 1170 = 32760 fits in 16 bits,
    // while 28 * 1171 = 32788 does not.
    Store("Size", "1170");  // 1170 * 28, the last column's place, still fits 16 bits
    Load();
    EXPECT_EQ(Size, 1170);
    Store("Size", "1171");
    Load();
    EXPECT_EQ(Size, 300);

    Store("Size", "300");
    // Squares are numbered x * (Rows + 1) + y. With Columns 35 and Rows 38, the last square, at
    // (35, 39), is 35 * 39 + 39 = 1404, inside the pool of 1440 (0 to 1439).
    Store("Columns", "27");  // the well's last square is number 36 x 39 of the pool
    Store("Rows", "37");
    Load();
    EXPECT_EQ(Columns, 35);
    EXPECT_EQ(Rows, 38);
    // Rows 39 would need (35 + 1) * 40 = 1440 squares. Dropping Columns back to 28 brings that
    // down to 29 * 40 = 1160, so Rows keeps its 39.
    Store("Rows", "38");  // 36 x 40 = 1440, one past the pool; the columns fall back first
    Load();
    EXPECT_EQ(Columns, 28);
    EXPECT_EQ(Rows, 39);
    testing::internal::GetCapturedStderr();
}

// The dialog's largest choices give 38 columns and 31 rows: width 36 * 500 + 80 = 18080, height 31
// * 500 + 450 = 15950, and 39 * 32 = 1248 pool squares.
TEST_F(BoardStartup, LargestDialogChoicesStillFit)
{
    Store("Columns", "30");
    Store("Rows", "30");
    Store("Size", "500");
    frmBoard& b = Load();
    EXPECT_EQ(Columns, 38);
    EXPECT_EQ(Rows, 31);
    EXPECT_EQ(Size, 500);
    EXPECT_FLOAT_EQ(b.Width, 18080);
    EXPECT_FLOAT_EQ(b.Height, 15950);
}

// Whatever the setup dialog offers, the next start builds as chosen.
TEST_F(BoardStartup, EveryCornerOfTheSetupDialogsChoicesIsBuiltAsChosen)
{
    namespace Game = GameSettings::Game;
    // All eight corner combinations must load with nothing on stderr and keep the +8 and +1
    // conversion of the stored dimensions.
    for (const int16_t size : {Game::SizeChoices.lowest, Game::SizeChoices.highest})
        for (const int16_t columns : {Game::ColumnChoices.lowest, Game::ColumnChoices.highest})
            for (const int16_t rows : {Game::RowChoices.lowest, Game::RowChoices.highest}) {
                Store("Size", qPrintable(QString::number(size)));
                Store("Columns", qPrintable(QString::number(columns)));
                Store("Rows", qPrintable(QString::number(rows)));
                testing::internal::CaptureStderr();
                Load();
                const std::string err = testing::internal::GetCapturedStderr();
                EXPECT_EQ(err, "") << size << " " << columns << " " << rows;
                EXPECT_EQ(Size, size);
                EXPECT_EQ(Columns, columns + 8);
                EXPECT_EQ(Rows, rows + 1);
            }
}

// Unload ends the program, which CatchEnd turns into EndCalled, but only after the placement is
// written. Top and Left are saved as plain numbers with a fraction only when they have one.
TEST_F(BoardStartup, QueryUnloadOfANormalWindowSavesStateAndPosition)
{
    frmBoard& b = Load();
    b.Top = 900;
    b.Left = 1234.5f;
    EXPECT_THROW(b.Unload(), testenv::EndCalled) << "unloading the board ends the program";
    EXPECT_EQ(Stored("Windowstate"), "0");
    EXPECT_EQ(Stored("Top"), "900");
    EXPECT_EQ(Stored("Left"), "1234.5");
}

// For a minimised window only the state is saved, and the Top and Left stored before the load stay
// as they were.
TEST_F(BoardStartup, QueryUnloadOfAMinimisedWindowKeepsTheOldPosition)
{
    Store("Top", "700");
    Store("Left", "800");
    frmBoard& b = Load();
    b.Top = 50;
    b.WindowState = 1;
    EXPECT_THROW(b.Unload(), testenv::EndCalled);
    EXPECT_EQ(Stored("Windowstate"), "1");
    EXPECT_EQ(Stored("Top"), "700");
    EXPECT_EQ(Stored("Left"), "800");
}

// Loads a board that cannot start, and gives the error that stopped it.
plat::RuntimeError LoadThatStops()
{
    // This is a free function outside any fixture, so it needs its own application and random
    // source. The caller supplies the settings home.
    plat::EnsureApplication();
    testenv::ScriptedRnd rnd{0.5f};
    frmBoard board;
    try {
        board.Load();
    } catch (const plat::RuntimeError& e) {
        return e;
    }
    ADD_FAILURE() << "the load must stop";
    // The returned error number 0 makes the caller's checks fail as well.
    return plat::RuntimeError(0);
}

// With nothing registered, the start stops before its first random draw, so creating the help
// browser must come before the well is set up.
TEST(BoardWithoutComponent, UnregisteredHelpBrowserStopsTheStartNamingTheClass)
{
    testenv::TempConfigHome emptyRegistry;
    const plat::RuntimeError e = LoadThatStops();
    EXPECT_EQ(e.Number(), plat::ErrCantCreateObject);
    EXPECT_TRUE(e.Description().contains("RoamwellDLL.clsRoamwell"));
    EXPECT_TRUE(e.Description().contains("regsvr"));
    EXPECT_EQ(plat::RndDrawCount(), 0) << "nothing after the first step ran";
}

// The hive's fourth line carries a value the hive reader rejects. The load must stop with that
// path, line and reason, and the file must stay byte for byte as written.
TEST(BoardWithoutComponent, CorruptUserHiveStopsTheStartNamingTheHiveAndItsLine)
{
    testenv::TempConfigHome config;
    const QString hive = config.Path() + "/registry/user.reg";
    ASSERT_TRUE(QDir().mkpath(config.Path() + "/registry"));
    const QByteArray damaged = "Registry Hive Text Version 1.00\n\n[HKEY_CURRENT_USER\\Software\\Classes]\n\"x\"=dword:12\n";
    QFile file(hive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    const plat::RuntimeError e = LoadThatStops();
    EXPECT_EQ(e.Number(), plat::ErrCantCreateObject);
    EXPECT_TRUE(e.Description().contains(hive + " is corrupt (line 4: bad dword)")) << e.Description().toStdString();
    EXPECT_TRUE(e.Description().contains("left unchanged")) << e.Description().toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

}  // namespace
