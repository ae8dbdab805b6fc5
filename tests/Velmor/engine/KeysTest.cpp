// Moves and turns, and the key-down handler that dispatches the keys to them.
#include "EngineFixture.h"

using Cells = std::vector<std::pair<int, int>>;

TEST_F(EngineTest, PieceAgainstTheWallNeitherMovesNorTurnsIntoIt)
{
    LoadBoard(Bar, 9, Bar);
    KeyDown(LeftArrow, 6);
    EXPECT_EQ(PieceCells(), (Cells{{4, 0}, {4, 1}, {4, 2}, {4, 3}}));

    const auto before = Piece();
    KeyDown(LeftArrow);
    KeyDown(KeyZ);
    KeyDown(KeyM);
    KeyDown(KeyX);  // the lying bar would start in wall column 3; no kick
    EXPECT_EQ(Piece(), before);

    KeyDown(FullStop);
    EXPECT_EQ(PieceCells(), (Cells{{5, 0}, {5, 1}, {5, 2}, {5, 3}}));
}

TEST_F(EngineTest, TurnOntoALandedCellIsRefusedAsAWhole)
{
    LoadBoard(Bar, 9, Bar);
    Fill(12, 2);
    const auto before = Piece();
    KeyDown(UpArrow);
    EXPECT_EQ(Piece(), before);

    Cell(12, 2).Filled = false;
    KeyDown(UpArrow);
    EXPECT_EQ(PieceCells(), (Cells{{9, 2}, {10, 2}, {11, 2}, {12, 2}}));
    KeyDown(Comma);  // anticlockwise: the upright bar comes back in the frame's column 2
    EXPECT_EQ(PieceCells(), (Cells{{11, 0}, {11, 1}, {11, 2}, {11, 3}}));
    KeyDown(KeyX, 2);
    EXPECT_EQ(Piece(), before);
}

TEST_F(EngineTest, OneCellAndTheSquareTurnOntoThemselves)
{
    for (int piece : {OneCell, Square}) {
        LoadBoard(piece, 9, Bar);
        const auto before = Piece();
        KeyDown(KeyX);
        EXPECT_EQ(Piece(), before) << "piece " << piece;
        EXPECT_EQ(PieceCells().size(), piece == OneCell ? 1u : 4u);
    }
}

TEST_F(EngineTest, KeyDownHandlerTriesTheConfigurableAndTheFixedCodesInTableOrder)
{
    // An earlier fixed key wins: X still turns, nothing moves left on it.
    Store("AsciiLeft", "88");
    LoadBoard(Bar, 9, Bar);
    KeyDown(KeyX);
    EXPECT_EQ(PieceCells(), (Cells{{9, 2}, {10, 2}, {11, 2}, {12, 2}}));

    // A configurable key wins over a later fixed one: Z turns.
    Store("AsciiLeft", "37");
    Store("AsciiRotate", "90");
    LoadBoard(Bar, 9, Bar);
    KeyDown(KeyZ);
    EXPECT_EQ(PieceCells(), (Cells{{9, 2}, {10, 2}, {11, 2}, {12, 2}}));
}

TEST_F(EngineTest, KeyDownHandlerActsOnTheTwelveCodesOnlyWhileNoPieceIsLanding)
{
    const Cells turned{{9, 2}, {10, 2}, {11, 2}, {12, 2}};
    const Cells left{{9, 0}, {9, 1}, {9, 2}, {9, 3}};
    const Cells right{{11, 0}, {11, 1}, {11, 2}, {11, 3}};
    const std::pair<int, Cells> keys[] = {
        {KeyX, turned}, {Comma, turned}, {UpArrow, turned}, {LeftArrow, left}, {KeyZ, left}, {KeyM, left},
        {FullStop, right}, {RightArrow, right}, {KeyC, right}, {Alt, {}}, {Space, {}}, {DownArrow, {}}};
    for (const auto& [code, after] : keys) {
        LoadBoard(Bar, 9, Bar);
        board->Landed = true;
        const auto before = Piece();
        KeyDown(code);
        EXPECT_EQ(Piece(), before) << code;

        board->Landed = false;
        if (after.empty()) {  // a drop: the bar lands and scores 50 a cell
            ScriptEntry(9, Bar);
            KeyDown(code);
            EXPECT_EQ(Score(), "200") << code;
        } else {
            KeyDown(code);
            EXPECT_EQ(PieceCells(), after) << code;
        }
    }
}
