// The board window and its setup dialog on a real X server with a window
// manager, driven by key presses and mouse clicks sent through the window
// system: the twelve keys, the two buttons, the label "Menu" and its popup,
// and the setup dialog's lists as the player sees and picks them.
#include "Velmor/frmBoard.h"
#include "Velmor/frmOptions.h"
#include "Velmor/modVelmor.h"
#include "platform/forms/DefaultInstance.h"
#include "platform/runtime/Errors.h"
#include "platform/settings/Settings.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestEnv.h"
#include "tests/support/X11Application.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>

namespace {

auto* const desktop = ::testing::AddGlobalTestEnvironment(new testenv::X11Application);

using Cells = std::vector<std::pair<int, int>>;
constexpr int Bar = 26;  // the table's upright bar of four

class GameInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testenv::RegisterHelpBrowserStandIn());  // the load creates the help browser
        plat::SetUnhandledErrorHandler([](const plat::RuntimeError& e) {
            ADD_FAILURE() << "unhandled run-time error " << e.Number() << ": " << qPrintable(e.Description());
        });
        plat::SaveSetting("Velmor", "Game", "Highscore", "100000");  // no name dialog at game over
        modVelmor::GameOn = false;
    }
    void TearDown() override
    {
        plat::DefaultInstance<frmOptions>::Release();
        plat::DefaultInstance<frmBoard>::Release();
        plat::SetUnhandledErrorHandler({});
    }

    static testenv::X11Session& X() { return testenv::X11Application::Session(); }

    // The draw that picks table entry n, and the one that enters a piece with
    // its frame's left column at L on the default board (a third of 28 is 9).
    static float EntryDraw(int n) { return (n + 0.5f) / 40; }
    static float ColumnDraw(int L) { return (L - 9 + 0.5f) / 9; }

    // Shows the board as the program does: both starter blocks at (4, 24),
    // an upright bar entering at column 10 and another in the preview.
    frmBoard& ShowBoard()
    {
        for (int k = 1; k <= 2; ++k)
            rnd.Push({0.0f, 0.9f, 0.5f, 0.5f, 0.5f});
        rnd.Push({EntryDraw(Bar), 0.5f, 0.5f, 0.5f});
        NextBar();
        frmBoard& board = plat::Default<frmBoard>();
        board.Show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(board.Window(), 10000));
        return board;
    }
    // The draws of an entry at column 10 with another bar to follow.
    void NextBar() { rnd.Push({ColumnDraw(9), EntryDraw(Bar), 0.5f, 0.5f, 0.5f}); }

    static Cells PieceCells()
    {
        Cells cells;
        for (plat::ShapeControl* c : plat::Default<frmBoard>().BlobCell)
            if (c->Visible)
                cells.emplace_back(int(c->Left / 300), int(c->Top / 300));
        return cells;
    }
    // Presses a key through the window system and waits for what it does.
    static bool Press(const char* key, const std::function<bool()>& done)
    {
        X().PressKey(key);
        return testenv::WaitUntil(done, 5000);
    }
    static bool PressMoves(const char* key, const Cells& to)
    {
        return Press(key, [&] { return PieceCells() == to; });
    }
    static QString Score() { return plat::Default<frmBoard>().lblScore.Caption; }
    static QString ButtonText(const plat::CommandButton& button)
    {
        return static_cast<QAbstractButton*>(button.Widget())->text();
    }
    static void ClickOn(const plat::Control& control)
    {
        testenv::X11Application::Click(*control.Widget(), control.Widget()->rect().center());
    }

    // Runs `act` on the popup menu as soon as it shows, from inside the
    // popup's own event loop.
    static void OnPopup(std::function<void(QMenu&)> act)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed())
                return;
            poll->stop();
            poll->deleteLater();
            act(*menu);
        });
        poll->start(10);
    }
    // Presses a mouse button on the label "Menu", in the window's top-left corner.
    static void ClickMenuLabel(int button)
    {
        testenv::X11Application::Click(*plat::Default<frmBoard>().Surface(), QPoint(20, 6), button);
    }

    testenv::TempConfigHome config;
    testenv::ScriptedRnd rnd{0.5f};
    testenv::CatchEnd end;
};

TEST_F(GameInput, TheTwelveKeysSteerThePieceWhateverHasTheFocus)
{
    frmBoard& board = ShowBoard();
    ASSERT_EQ(QApplication::focusWidget(), board.cmdPlay.Widget()) << "\"Play\" has the focus at first";

    // Left, Z and M move left; full stop, Right and C move right.
    ASSERT_TRUE(PressMoves("Left", {{9, 0}, {9, 1}, {9, 2}, {9, 3}}));
    ASSERT_TRUE(PressMoves("z", {{8, 0}, {8, 1}, {8, 2}, {8, 3}}));
    ASSERT_TRUE(PressMoves("m", {{7, 0}, {7, 1}, {7, 2}, {7, 3}}));
    ASSERT_TRUE(PressMoves("period", {{8, 0}, {8, 1}, {8, 2}, {8, 3}}));
    ASSERT_TRUE(PressMoves("Right", {{9, 0}, {9, 1}, {9, 2}, {9, 3}}));
    ASSERT_TRUE(PressMoves("c", {{10, 0}, {10, 1}, {10, 2}, {10, 3}}));
    // X, comma and Up turn a quarter turn anticlockwise.
    ASSERT_TRUE(PressMoves("x", {{9, 2}, {10, 2}, {11, 2}, {12, 2}}));
    ASSERT_TRUE(PressMoves("comma", {{11, 0}, {11, 1}, {11, 2}, {11, 3}}));
    ASSERT_TRUE(PressMoves("Up", {{9, 1}, {10, 1}, {11, 1}, {12, 1}}));

    // "Play", clicked, hides itself and starts the game; the keys still reach it.
    ClickOn(board.cmdPlay);
    ASSERT_TRUE(testenv::WaitUntil([&] { return modVelmor::GameOn && !board.cmdPlay.Visible; }, 5000));
    EXPECT_TRUE(board.tmrMove.Enabled);
    modVelmor::GameOn = false;  // from here on no tick moves the piece between the keys

    // Space, Alt and Down drop: each lands a piece of four, 50 points a cell.
    NextBar();
    ASSERT_TRUE(Press("space", [] { return Score() == "200"; }));
    EXPECT_TRUE(board.Board(12, 24).Filled);
    NextBar();
    ASSERT_TRUE(Press("Alt_L", [] { return Score() == "400"; }));
    EXPECT_TRUE(board.Board(10, 20).Filled);
    NextBar();
    ASSERT_TRUE(Press("Down", [] { return Score() == "600"; }));
    EXPECT_TRUE(board.Board(10, 16).Filled);
}

TEST_F(GameInput, ClicksOnPlayAndTryAgainStartTheGames)
{
    frmBoard& board = ShowBoard();
    EXPECT_EQ(ButtonText(board.cmdPlay), "Play");
    for (int y = 4; y <= 24; ++y)
        board.Board(10, y).Filled = true;  // the bar lands at once, the next cannot enter
    rnd.Push({ColumnDraw(9)});

    ClickOn(board.cmdPlay);
    ASSERT_TRUE(testenv::WaitUntil([&] { return board.cmdTryAgain.Visible.Get(); }, 10000)) << "game over";
    EXPECT_EQ(Score(), "200");
    EXPECT_FALSE(modVelmor::GameOn);
    EXPECT_EQ(ButtonText(board.cmdTryAgain), "Try Again");

    for (int k = 1; k <= 2; ++k)
        rnd.Push({0.0f, 0.9f, 0.5f, 0.5f, 0.5f});
    rnd.Push({EntryDraw(Bar), 0.5f, 0.5f, 0.5f});
    NextBar();
    ClickOn(board.cmdTryAgain);
    ASSERT_TRUE(testenv::WaitUntil([&] { return modVelmor::GameOn && !board.cmdTryAgain.Visible; }, 5000));
    EXPECT_EQ(Score(), "0");
    EXPECT_FALSE(board.Board(10, 10).Filled) << "a fresh well";
    EXPECT_EQ(board.tmrMove.Interval, 320);
}

TEST_F(GameInput, EveryMouseButtonOnMenuOpensThePopupWithItsFourItems)
{
    frmBoard& board = ShowBoard();
    for (int button : {1, 2, 3}) {
        QStringList items;
        OnPopup([&](QMenu& menu) {
            for (QAction* action : menu.actions())
                items << action->text();
            X().PressKey("Escape");
        });
        ClickMenuLabel(button);
        ASSERT_TRUE(testenv::WaitUntil([&] { return !items.isEmpty() && !QApplication::activePopupWidget(); }, 5000))
            << "button " << button;
        EXPECT_EQ(items, (QStringList{"Setup", "Background Color", "About", "Help"})) << "button " << button;
    }
    EXPECT_FALSE(plat::DefaultInstance<frmOptions>::Exists()) << "closing the menu without a choice does nothing";
    EXPECT_FALSE(board.HasMenuBar());
}

TEST_F(GameInput, SetupListsShowTheirEntriesAndSaveAndExitStoresWhatWasPicked)
{
    ShowBoard();
    OnPopup([](QMenu& menu) {
        QAction* setup = menu.actions().value(0);
        testenv::X11Application::Click(menu, menu.actionGeometry(setup).center());
    });
    ClickMenuLabel(1);
    ASSERT_TRUE(testenv::WaitUntil([] { return plat::DefaultInstance<frmOptions>::Exists(); }, 5000));
    frmOptions& dlg = plat::Default<frmOptions>();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.Window(), 10000));
    ASSERT_EQ(QApplication::focusWidget(), dlg.cboRows.Widget()) << "the row list has the focus";

    // The entries as the open list shows them.
    auto shown = [](plat::ComboBox& list) {
        auto& box = *static_cast<QComboBox*>(list.Widget());
        testenv::X11Application::Click(box, box.rect().center());
        EXPECT_TRUE(testenv::WaitUntil([&] { return box.view()->isVisible(); }, 5000));
        QStringList entries;
        for (int i = 0; i < box.view()->model()->rowCount(); ++i)
            entries << box.view()->model()->index(i, 0).data().toString();
        X().PressKey("Escape");
        EXPECT_TRUE(testenv::WaitUntil([&] { return !box.view()->isVisible(); }, 5000));
        return entries;
    };
    EXPECT_EQ(shown(dlg.cboColumns), (QStringList{"10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
                                                   "21", "22", "23", "24", "25", "26", "27", "28", "29", "30"}));
    EXPECT_EQ(shown(dlg.cboRows), (QStringList{"15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26",
                                                "27", "28", "29", "30"}));

    // The row list, clicked last, has the focus: Home picks its first entry,
    // Tab goes on to the column list and End picks its last.
    ASSERT_TRUE(Press("Home", [&] { return dlg.cboRows.Text.Get() == "15"; }));
    ASSERT_TRUE(Press("Tab", [&] { return QApplication::focusWidget() == dlg.cboColumns.Widget(); }));
    ASSERT_TRUE(Press("End", [&] { return dlg.cboColumns.Text.Get() == "30"; }));

    ClickOn(dlg.cmdSaveExit);
    ASSERT_TRUE(testenv::WaitUntil([] { return !plat::DefaultInstance<frmOptions>::Exists()
                                               || !plat::Default<frmOptions>().Loaded(); }, 5000));
    for (auto [key, value] : {std::pair{"Rows", "15"}, {"Columns", "30"}, {"Size", "300"}, {"AsciiLeft", "37"},
                              {"AsciiRight", "39"}, {"AsciiRotate", "38"}, {"AsciiDrop", "40"}})
        EXPECT_EQ(plat::GetSetting("Velmor", "Game", key, "<missing>"), value) << key;
}

}  // namespace
