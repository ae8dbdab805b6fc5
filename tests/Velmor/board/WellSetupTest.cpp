// The well: square binding, walls, floor, starter blocks and colours.
#include "Velmor/frmBoard.h"
#include "Velmor/modVelmor.h"
#include "platform/runtime/Errors.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <memory>

using namespace modVelmor;

namespace {

// Each test starts from a freshly loaded default board: 28 columns, 25 rows, cells of 300 twips,
// with starter draws of 0.5.
class WellSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::EnsureApplication();
        ASSERT_TRUE(testenv::RegisterHelpBrowserStandIn());
        board = std::make_unique<frmBoard>();
        board->Load();
    }

    testenv::TempConfigHome config;
    testenv::ScriptedRnd rnd{0.5f};
    std::unique_ptr<frmBoard> board;
};

// Counts filled cells in the play columns 4 to Columns - 4 over the rows above the floor. Walls
// and floor are left out, so only the starter blocks count.
int CountStarterBlocks(frmBoard& b)
{
    int n = 0;
    for (int x = 4; x <= Columns - 4; ++x)
        for (int y = 0; y < Rows; ++y)
            n += b.Board(x, y).Filled;
    return n;
}

// Squares are numbered x * (Rows + 1) + y, while each column binds Rows + 2 rows. So (0, 26) and
// (1, 0) share square 26, which keeps the place set last, (1, 0), and (28, 26) gets 28 * 26 + 26 =
// 754. The array reaches column 36 and row 27, but only columns 0 to Columns are bound.
TEST_F(WellSetup, SquaresAreBoundColumnByColumnWithSharedSquare)
{
    frmBoard& b = *board;
    EXPECT_EQ(b.Board.UBound(1), 36);
    EXPECT_EQ(b.Board.UBound(2), 27);
    EXPECT_EQ(b.Board(0, 26).Square, &b.shpSquare(26));
    EXPECT_EQ(b.Board(1, 0).Square, &b.shpSquare(26));
    EXPECT_FLOAT_EQ(b.shpSquare(26).Left, 300) << "placed last as (1, 0)";
    EXPECT_FLOAT_EQ(b.shpSquare(26).Top, 0);
    EXPECT_EQ(b.Board(Columns, Rows + 1).Square, &b.shpSquare(754));
    EXPECT_EQ(b.Board(Columns + 1, 0).Square, nullptr) << "columns past the well are never bound";
}

// Four wall columns on each side are filled from the top through the floor row and stay hidden
// above it. Row Rows + 1, below the floor, is never filled.
TEST_F(WellSetup, WallsAndFloorAreFilledAndOnlyTheFloorShows)
{
    frmBoard& b = *board;
    for (int y = 0; y <= Rows; ++y) {
        for (int x : {0, 1, 2, 3, Columns - 3, Columns - 2, Columns - 1, Columns - 0}) {
            EXPECT_TRUE(b.Board(x, y).Filled) << x << "," << y;
            if (y < Rows) {
                EXPECT_FALSE(b.Board(x, y).Square->Visible);
            }
        }
    }
    for (int x = 0; x <= Columns; ++x) {
        const BoardCell& floor = b.Board(x, Rows);
        EXPECT_TRUE(floor.Square->Visible);
        EXPECT_EQ(floor.Square->FillColor, 0xFFFFFF);
        EXPECT_EQ(floor.Square->BorderColor, 0xFFFFFF);
        EXPECT_FALSE(b.Board(x, Rows + 1).Filled);
    }
    // The floor's Top is Rows * Size = 25 * 300.
    EXPECT_FLOAT_EQ(b.Board(0, Rows).Square->Top, 7500);
}

TEST_F(WellSetup, PoolStyleAndUnusedSquares)
{
    frmBoard& b = *board;
    for (int i = 0; i <= 1439; ++i) {
        const plat::ShapeControl& s = b.shpSquare(i);
        EXPECT_EQ(s.Shape, plat::vbShapeRoundedRectangle);
        EXPECT_EQ(s.FillStyle, plat::vbFSSolid);
        // Only the visible floor squares, at Top 7500, have a plain white border. Every other pool
        // square carries the 0x02 palette byte.
        if (!(s.Visible && s.Top == 7500)) {
            EXPECT_EQ(s.BorderColor, 0x2FFFFFF) << i;
        }
        if (i > 754) {
            EXPECT_FALSE(s.Visible) << i;
        }
    }
}

TEST_F(WellSetup, StarterBlocksFollowTheirFiveDrawsEach)
{
    frmBoard& b = *board;
    // block 1: column 4, row 22, colour (100, 0, 100); block 2: column 23, row 24, (128, 78, 128)
    testenv::ScriptedRnd script(0.5f, true);
    // Each starter block takes five draws: column, row, red, green, blue. A draw of 0 gives column
    // 4 and row 22 (Rows - 3), and 0.999 gives column 23 (Columns - 5) and row 24 (Rows - 1).
    script.Push({0.0f, 0.0f, 0.0f, 0.0f, 0.0f,              // block 1: column 4, row 22, colour (100, 0, 100)
                 0.999f, 0.999f, 0.5f, 0.5f, 0.5f});       // block 2: column 23, row 24, (128, 78, 128)
    b.SetupBoard();
    EXPECT_EQ(script.Left(), 0u);
    const BoardCell& first = b.Board(4, 22);
    EXPECT_TRUE(first.Filled);
    EXPECT_TRUE(first.Square->Visible);
    EXPECT_EQ(first.CellColumn, 4);
    EXPECT_EQ(first.CellRow, 22);
    EXPECT_EQ(first.CellSize, 300);
    EXPECT_EQ(first.Square->FillColor, 0x2640064);
    const BoardCell& second = b.Board(23, 24);
    EXPECT_TRUE(second.Filled);
    EXPECT_EQ(second.Square->FillColor, 0x2804E80);
    EXPECT_EQ(CountStarterBlocks(b), 2);
}

// The scripted source is cleared and the platform generator seeded with 7, so the 200 rounds see
// varied draws rather than one value.
TEST_F(WellSetup, StarterBlocksStayInTheirRanges)
{
    frmBoard& b = *board;
    rnd.Push({});
    plat::SetRndSource({});
    plat::Randomize(7.0);
    for (int round = 0; round < 200; ++round) {
        b.SetupBoard();
        for (int x = 0; x <= Columns; ++x) {
            for (int y = 0; y < Rows; ++y) {
                if (x < 4 || x > Columns - 4 || !b.Board(x, y).Filled)
                    continue;
                EXPECT_GE(x, 4);
                EXPECT_LE(x, Columns - 5) << "never the rightmost play column";
                EXPECT_GE(y, Rows - 3);
                const int32_t c = b.Board(x, y).Square->FillColor & 0xFFFFFF;
                EXPECT_GE(c & 0xFF, 100);
                EXPECT_LE(c & 0xFF, 155);
                EXPECT_GE(c >> 16, 100);
                EXPECT_LE(c >> 16, 155);
            }
        }
    }
}

// A second setup must hide and empty everything in the play area left by the first, keeping only
// walls, floor and at most two starters (two may land on one cell).
TEST_F(WellSetup, SecondSetupLeavesOnlyWallsFloorAndNewStarters)
{
    frmBoard& b = *board;
    for (int x = 4; x <= Columns - 4; ++x) {
        b.Board(x, 10).Filled = true;
        b.Board(x, 10).Square->Visible = true;
    }
    b.SetupBoard();
    EXPECT_LE(CountStarterBlocks(b), 2);
    for (int x = 4; x <= Columns - 4; ++x)
        EXPECT_FALSE(b.Board(x, 10).Square->Visible);
}

// Only the top byte is set, to 0x02. A colour that already carries it comes back unchanged.
TEST_F(WellSetup, PaletteColorSetsOnlyThePaletteByte)
{
    EXPECT_EQ(frmBoard::PaletteColor(0xFFFFFF), 0x2FFFFFF);
    EXPECT_EQ(frmBoard::PaletteColor(0), 0x2000000);
    EXPECT_EQ(frmBoard::PaletteColor(0x2000000), 0x2000000);
}

// Rows start at 0, so row -1 raises the subscript error, while the far corner (Columns + 8, Rows +
// 2) is still inside the array.
TEST_F(WellSetup, RowAboveTheWellIsOutsideTheArray)
{
    frmBoard& b = *board;
    try {
        (void)b.Board(4, -1);
        FAIL() << "row -1 must be out of range";
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Number(), plat::ErrSubscript);
    }
    EXPECT_NO_THROW((void)b.Board(Columns + 8, Rows + 2));
}

}  // namespace
