// The piece table, a piece's entry and the preview.
#include "EngineFixture.h"

namespace {
using Description = std::array<bool, 18>;
const Description OneCellPiece{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, true};

// The forty entries as the game's design draws them: the four rows of the
// mask (X a cell), then T when the piece turns within three by three and H
// when it enters one row higher.
const char* const Table[40] = {
    ".... .XX. ..X. .... -H",  // 0
    ".... .XX. .XX. .... -H",  // 1
    ".X.. .X.. .XX. ..X. --",  // 2
    "..X. ..X. .XX. .X.. --",  // 3
    ".... .X.. .X.. .... -H",  // 4
    ".... .X.. .... .... TH",  // 5
    ".XX. .X.. .X.. .X.. --",  // 6
    ".XX. ..X. ..X. ..X. --",  // 7
    "XXX. .X.. .X.. .... T-",  // 8
    "XXX. X... X... .... T-",  // 9
    ".X.. .XX. .X.. .X.. --",  // 10
    "..X. .XX. ..X. ..X. --",  // 11
    "XXX. X.X. .... .... T-",  // 12
    ".X.. XXX. .X.. .... T-",  // 13
    "..X. XXX. X... .... T-",  // 14
    "X... XXX. ..X. .... T-",  // 15
    "XX.. .XX. .X.. .... T-",  // 16
    ".XX. XX.. .X.. .... T-",  // 17
    "XX.. .XX. ..X. .... T-",  // 18
    "XXX. XX.. .... .... T-",  // 19
    "XXX. .XX. .... .... T-",  // 20
    ".X.. .X.. .X.. .... T-",  // 21
    "XXX. X... .... .... T-",  // 22
    "XXX. ..X. .... .... T-",  // 23
    "XX.. .XX. .... .... T-",  // 24
    ".XX. XX.. .... .... T-",  // 25
    ".X.. .X.. .X.. .X.. --",  // 26
    ".X.. XXX. .... .... T-",  // 27
    ".... .XX. .XX. .... -H",  // 28
    ".... .X.. .X.. .... -H",  // 29
    ".... .X.. .... .... TH",  // 30
    "XXX. .X.. .X.. .... T-",  // 31
    "XXX. X... X... .... T-",  // 32
    "XXX. X.X. .... .... T-",  // 33
    ".X.. XXX. .X.. .... T-",  // 34
    "XX.. .XX. ..X. .... T-",  // 35
    ".X.. .X.. .X.. .... T-",  // 36
    ".X.. .X.. .X.. .X.. --",  // 37
    ".X.. XXX. .... .... T-",  // 38
    ".... .XX. ..X. .... -H",  // 39
};

Description Entry(int n)
{
    const char* text = Table[n];
    Description d{};
    for (int k = 0; k < 16; ++k)
        d[k] = text[k / 4 * 5 + k % 4] == 'X';
    d[16] = text[20] == 'T';
    d[17] = text[21] == 'H';
    return d;
}
}  // namespace

TEST_F(EngineTest, EachDrawPicksItsEntryOfTheFortyPieceTable)
{
    LoadBoard(Bar, 9, Bar);
    for (int n = 0; n < 40; ++n) {
        Script({EntryDraw(n)});
        board->DetermineBlob();
        EXPECT_EQ(board->pArray, Entry(n)) << "entry " << n;
    }

    // 39.999999, not 40: a draw of one half picks entry 19, not 20.
    Script({0.5f, 0.99999994f});
    board->DetermineBlob();
    EXPECT_EQ(board->pArray, Entry(19));
    board->DetermineBlob();
    EXPECT_EQ(board->pArray, Entry(39));
}

TEST_F(EngineTest, SuccessfulEntryDrawsColumnNextPieceAndItsColourInThatOrder)
{
    LoadBoard(Bar, 9, Bar);
    const int before = plat::RndDrawCount();

    // 67.5 and 92.5 round to the even 68 and 92; 38.75 to 39.
    Script({ColumnDraw(11), EntryDraw(OneCell), 0.125f, 0.375f, 0.25f});
    board->SetBlob1(0x030201, 0xFFFFFF, board->pArray);

    EXPECT_EQ(plat::RndDrawCount() - before, 5);
    EXPECT_EQ(PieceCells(), (std::vector<std::pair<int, int>>{{12, 0}, {12, 1}, {12, 2}, {12, 3}}));
    for (plat::ShapeControl* cell : board->BlobCell) {
        EXPECT_EQ(cell->FillColor, 0x2030201);
        EXPECT_EQ(cell->BackColor, 0x2030201);
        EXPECT_EQ(cell->BorderColor, 0x2FFFFFF);
    }
    EXPECT_FALSE(board->Rotate3);
    EXPECT_EQ(board->pArray, OneCellPiece);
    EXPECT_EQ(board->NextRed, 68);
    EXPECT_EQ(board->NextGreen, 92);
    EXPECT_EQ(board->NextBlue, 39);

    // The one cell stands in the middle of the four-by-six box.
    const std::vector<Snapshot> preview = Preview();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(preview[i].visible, i == 5) << i;
        EXPECT_EQ(preview[i].fill, 0x2275C44);
        EXPECT_EQ(preview[i].border, 0x2FFFFFF);
    }
    EXPECT_EQ(preview[5].left, 450);
    EXPECT_EQ(preview[5].top, 750);
}

TEST_F(EngineTest, EntryColumnSpansTheMiddleThirdAndHighPiecesStandOneRowUp)
{
    // The last column of the range: Int(9 * r) = 8.
    LoadBoard(Square, 17, Bar);
    EXPECT_EQ(PieceCells(), (std::vector<std::pair<int, int>>{{18, 0}, {19, 0}, {18, 1}, {19, 1}}));
    EXPECT_EQ(board->BlobCell[0]->Top, -300);
    EXPECT_EQ(board->BlobCell[0]->Left, 17 * 300);

    // A piece without Rotate3 previews one cell down against the left edge.
    const std::vector<Snapshot> preview = Preview();
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(preview[row * 4 + 1].visible);
        EXPECT_EQ(preview[row * 4 + 1].left, 300);
        EXPECT_EQ(preview[row * 4 + 1].top, 300 * (row + 1));
    }

    // The narrowest board: Columns 18, m = 6, L from 6 to 11.
    Store("Columns", "10");
    for (int k = 1; k <= 2; ++k)
        Script({0.0f, 0.9f, 0.5f, 0.5f, 0.5f});
    Script({EntryDraw(Bar), 0.5f, 0.5f, 0.5f, 0.0f, EntryDraw(Bar), 0.5f, 0.5f, 0.5f});
    board = std::make_unique<frmBoard>();
    board->Load();
    EXPECT_EQ(PieceCells().front(), std::make_pair(7, 0));
}
