// The setup dialog: what its load shows, what each way of closing writes,
// the restart, and the running game's dimensions across a reopening.
#include "tests/Velmor/setup/SetupFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>

using namespace modVelmor;

namespace {

// Collects the entries in list order, so a whole list can be compared in one EXPECT_EQ.
QStringList Entries(const plat::ComboBox& list)
{
    QStringList entries;
    for (int i = 0; i < list.ListCount(); ++i)
        entries << list.List(i);
    return entries;
}

// Decimal texts from from to to, both ends included: Numbers(10, 30) has 21 entries and
// Numbers(15, 30) has 16.
QStringList Numbers(int from, int to)
{
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts << QString::number(i);
    return texts;
}

// Every Game key the dialog can write, each checked for absence after a cancel.
const char* const GameKeys[] = {"Columns", "Rows", "Size", "AsciiLeft", "AsciiRight", "AsciiRotate", "AsciiDrop"};

}  // namespace

using SetupDialog = SetupTest;

TEST_F(SetupDialog, FirstOpeningWithNoSettingsShowsTheDefaults)
{
    frmBoard& board = LoadBoard();
    // Loaded but not shown, so 325 for both Top and Left is what the load sets when no settings
    // exist.
    frmOptions& dlg = LoadSetup();
    EXPECT_EQ(dlg.WindowState, plat::vbNormal);
    EXPECT_FLOAT_EQ(dlg.Top, 325);
    EXPECT_FLOAT_EQ(dlg.Left, 325);
    OpenSetup();

    EXPECT_TRUE(dlg.IsVisible());
    EXPECT_FLOAT_EQ(dlg.ScaleWidth(), 4650);
    EXPECT_FLOAT_EQ(dlg.ScaleHeight(), 1860);
    EXPECT_EQ(dlg.Icon().cacheKey(), board.Icon().cacheKey());
    EXPECT_EQ(dlg.Picture().cacheKey(), board.imgLeft.Picture().cacheKey());

    // The list holds 10 to 30 columns (21 entries) and 15 to 30 rows (16 entries), and the
    // defaults 20 and 24 are selected.
    EXPECT_EQ(Entries(dlg.cboColumns), Numbers(10, 30));
    EXPECT_EQ(Entries(dlg.cboRows), Numbers(15, 30));
    EXPECT_EQ(dlg.cboColumns.Text.Get(), "20");
    EXPECT_EQ(dlg.cboRows.Text.Get(), "24");
    EXPECT_EQ(dlg.HScrollSize.Min, 100);
    EXPECT_EQ(dlg.HScrollSize.Max, 500);
    EXPECT_EQ(dlg.HScrollSize.Value.Get(), 300);
    EXPECT_EQ(dlg.Window()->focusWidget(), dlg.cboRows.Widget()) << "the row list has the focus";
    // Only a close writes the settings; neither loading nor showing the dialog does.
    EXPECT_EQ(Stored("Start", "Windowstate"), "<missing>") << "opening writes nothing";
}

TEST_F(SetupDialog, ReopeningFillsTheListsAfreshAndAnOpenDialogKeepsItsChoices)
{
    LoadBoard();
    frmOptions& dlg = OpenSetup();
    // Three entries past the default 20 is 23.
    dlg.cboColumns.PickByUser(dlg.cboColumns.ListIndex + 3);
    OpenSetup();
    EXPECT_EQ(dlg.cboColumns.Text.Get(), "23") << "a second Setup only brings the dialog forward";
    // An open dialog is not refilled, so its list keeps 21 entries and is not doubled.
    EXPECT_EQ(dlg.cboColumns.ListCount(), 21);

    // Cancel unloads the dialog; the next load fills the lists once, so the counts are again 21
    // and 16.
    dlg.cmdCancel_Click();
    OpenSetup();
    EXPECT_EQ(dlg.cboColumns.ListCount(), 21) << "each load fills the emptied lists once";
    EXPECT_EQ(dlg.cboRows.ListCount(), 16);
    EXPECT_EQ(dlg.cboColumns.Text.Get(), "20") << "the cancelled choice was not stored";
    EXPECT_FALSE(dlg.Cancelled);
}

TEST_F(SetupDialog, HandEditedSettingsAreReadAndReplacedOnSave)
{
    LoadBoard();
    // A readable key code, an unreadable one, a width below the list, rows that are in the list,
    // and an unreadable Left.
    Store({{"Game", "AsciiLeft", "65"},
           {"Game", "AsciiDrop", "forty"},
           {"Game", "Columns", "5"},
           {"Game", "Rows", "20"},
           {"Game", "Size", "250"},
           {"Options", "Top", "1000"},
           {"Options", "Left", "bad"}});

    frmOptions& dlg = LoadSetup();
    EXPECT_EQ(AsciiLeft, 65) << "the key codes are read into the game's variables";
    EXPECT_EQ(AsciiDrop, 40) << "a text that is no number leaves the variable as it was";
    // ShownColumns is the stored width plus 8: stored 5 gives 13, just as 15 gives 23 further down
    // and the default 20 gave the running well's 28.
    EXPECT_EQ(dlg.ShownColumns, 13);
    EXPECT_EQ(dlg.cboColumns.ListIndex.Get(), -1) << "5 is not an entry: the list stays unselected";
    EXPECT_EQ(dlg.cboRows.Text.Get(), "20");
    EXPECT_EQ(dlg.HScrollSize.Value.Get(), 250);
    EXPECT_FLOAT_EQ(dlg.Top, 1000);
    EXPECT_EQ(dlg.Left, 0) << "an unreadable Left leaves the dialog where the platform put it";

    OpenSetup();
    // Move takes Left, then Top: 1000 is Left and 1200 is Top, as the stored values show.
    dlg.Move(1000, 1200);
    dlg.cmdSaveExit.PressByUser();
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_EQ(Stored("Game", "Columns"), "5") << "an unselected list keeps the stored value";
    ExpectStored({{"Game", "AsciiLeft", "37"},
                  {"Game", "AsciiDrop", "40"},
                  {"Game", "Rows", "20"},
                  {"Game", "Size", "250"},
                  {"Options", "Top", "1200"},
                  {"Options", "Left", "1000"}});
}

TEST_F(SetupDialog, SizeOutsideTheBarKeepsTheBarAtItsDesignValue)
{
    LoadBoard();
    // 50 is below the bar's Min of 100 and 40 is above the last row entry of 30, so neither can be
    // shown.
    Store("Game", "Size", "50");
    Store("Game", "Rows", "40");
    frmOptions& dlg = OpenSetup();
    EXPECT_EQ(dlg.HScrollSize.Value.Get(), 300);
    EXPECT_EQ(dlg.cboRows.ListIndex.Get(), -1);

    EXPECT_TRUE(dlg.CloseByUser());
    // The bar's own 300 is written for Size, while the unselected rows list leaves the stored 40
    // in place.
    EXPECT_EQ(Stored("Game", "Size"), "300");
    EXPECT_EQ(Stored("Game", "Rows"), "40");
}

TEST_F(SetupDialog, SaveAndExitWritesWhatTheDialogShows)
{
    LoadBoard();
    frmOptions& dlg = OpenSetup();
    dlg.Move(1500, 2500);
    dlg.cboColumns.PickByUser(dlg.cboColumns.ListIndex - 5);  // 15
    dlg.cboRows.PickByUser(dlg.cboRows.ListIndex - 4);        // 20
    // Set by assignment rather than by scrolling, yet the save still writes 420.
    dlg.HScrollSize.Value = 420;

    dlg.cmdSaveExit.PressByUser();
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_FALSE(dlg.IsVisible());
    // A state of 0 is normal; the maximised case below writes 2.
    ExpectStored({{"Start", "Windowstate", "0"},
                  {"Options", "Top", "2500"},
                  {"Options", "Left", "1500"},
                  {"Game", "Columns", "15"},
                  {"Game", "Rows", "20"},
                  {"Game", "Size", "420"},
                  {"Game", "AsciiLeft", "37"},
                  {"Game", "AsciiRight", "39"},
                  {"Game", "AsciiRotate", "38"},
                  {"Game", "AsciiDrop", "40"}});
    // The running game's values stay as built from the defaults: 20 columns gave 28, 24 rows gave
    // 25, and the size stays 300.
    EXPECT_EQ(Columns, 28) << "the running game keeps its well";
    EXPECT_EQ(Rows, 25);
    EXPECT_EQ(Size, 300);
}

TEST_F(SetupDialog, UnloadOnAUserCloseSavesLikeSaveAndExit)
{
    LoadBoard();
    frmOptions& dlg = LoadSetup();
    // The first column entry, 10, and the last row entry, 30.
    dlg.cboColumns.PickByUser(0);
    dlg.cboRows.PickByUser(dlg.cboRows.ListCount() - 1);
    // A user close runs the same save as Save and Exit, so the picks and the untouched size and
    // keys are written.
    EXPECT_TRUE(dlg.CloseByUser());
    EXPECT_FALSE(dlg.Loaded());
    ExpectStored({{"Game", "Columns", "10"},
                  {"Game", "Rows", "30"},
                  {"Game", "Size", "300"},
                  {"Game", "AsciiRotate", "38"},
                  {"Options", "Top", "325"}});
}

TEST_F(SetupDialog, CancelWritesOnlyThePlacement)
{
    LoadBoard();
    frmOptions& dlg = LoadSetup();
    dlg.cboColumns.PickByUser(0);
    // 100 is the bar's minimum; the cancel discards it along with the column pick.
    dlg.HScrollSize.Value = 100;
    dlg.cmdCancel.PressByUser();
    EXPECT_FALSE(dlg.Loaded());
    ExpectStored({{"Start", "Windowstate", "0"}, {"Options", "Top", "325"}, {"Options", "Left", "325"}});
    for (const char* key : GameKeys)
        EXPECT_EQ(Stored("Game", key), "<missing>") << key;
}

TEST_F(SetupDialog, MaximisedDialogWritesOnlyItsWindowState)
{
    LoadBoard();
    // A stored state of 2 opens the dialog maximised.
    Store({{"Start", "Windowstate", "2"},
           {"Options", "Top", "900"},
           {"Game", "Columns", "15"},
           {"Game", "AsciiLeft", "65"}});

    frmOptions& dlg = OpenSetup();
    EXPECT_EQ(dlg.WindowState, plat::vbMaximized);
    EXPECT_EQ(AsciiLeft, 37) << "no re-read in the maximised state";
    // The list shows 20, not the stored 15, because a maximised load skips reading the settings.
    EXPECT_EQ(dlg.cboColumns.Text.Get(), "20") << "the list shows the running game's width";

    dlg.cboRows.PickByUser(0);
    EXPECT_TRUE(dlg.CloseByUser());
    // The row pick is not written and Left stays absent; only the state, still 2, is written.
    ExpectStored({{"Start", "Windowstate", "2"},
                  {"Options", "Top", "900"},
                  {"Options", "Left", "<missing>"},
                  {"Game", "Columns", "15"},
                  {"Game", "Rows", "<missing>"},
                  {"Game", "AsciiLeft", "65"}});
}

TEST_F(SetupDialog, StoredStateOfOneOrNonsenseOpensNormalAtTheStoredPlace)
{
    LoadBoard();
    // 1 and 7 are numbers other than the maximised state and x is no number at all; each opens
    // normal at the stored 600 and 700.
    for (const char* state : {"1", "7", "x"}) {
        Store("Start", "Windowstate", state);
        Store("Options", "Top", "600");
        Store("Options", "Left", "700");
        frmOptions& dlg = LoadSetup();
        EXPECT_EQ(dlg.WindowState, plat::vbNormal) << state;
        EXPECT_FLOAT_EQ(dlg.Top, 600) << state;
        EXPECT_FLOAT_EQ(dlg.Left, 700) << state;
        // The cancel writes the state as 0, so the next load opens normal.
        dlg.cmdCancel_Click();
        EXPECT_EQ(Stored("Start", "Windowstate"), "0") << state;
    }
}

TEST_F(SetupDialog, RestartGameWritesFirstThenStartsThisProgramByItsFullPath)
{
    LoadBoard();
    frmOptions& dlg = OpenSetup();
    dlg.cboColumns.PickByUser(dlg.cboColumns.ListIndex - 5);  // 15

    // Captures settings at the moment of the start, which shows they were written before the new
    // copy began.
    struct Started { QString program; QStringList arguments; QString columns; QString keyLeft; QString state; };
    std::vector<Started> started;
    plat::SetProcessStarter([&](const QString& program, const QStringList& arguments) {
        started.push_back({program, arguments, Stored("Game", "Columns"), Stored("Game", "AsciiLeft"),
                           Stored("Start", "Windowstate")});
        return 4242LL;
    });

    // The program ends once the copy is started; the fixture turns End() into EndCalled.
    EXPECT_THROW(dlg.cmdRestartGame_Click(), testenv::EndCalled);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, plat::App::ExePath());
    EXPECT_TRUE(QFileInfo(started[0].program).isAbsolute());
    EXPECT_TRUE(started[0].arguments.isEmpty());
    EXPECT_EQ(started[0].columns, "15") << "the choices are on disk before the new copy starts";
    EXPECT_EQ(started[0].keyLeft, "37");
    EXPECT_EQ(started[0].state, "0");
    // The board writes its placement under Game on its own unload, as the last test shows; its
    // absence here means the restart ended before that unload.
    EXPECT_EQ(Stored("Game", "Windowstate"), "<missing>") << "the board does not save its placement";
    EXPECT_EQ(Stored("Game", "Top"), "<missing>");
}

TEST_F(SetupDialog, RestartThatCannotStartTheProgramHasWrittenTheSettings)
{
    LoadBoard();
    frmOptions& dlg = OpenSetup();
    dlg.cboRows.PickByUser(0);
    // The starter raises file-not-found instead of starting anything.
    plat::SetProcessStarter([](const QString&, const QStringList&) -> long long { plat::Raise(plat::ErrFileNotFound); });
    try {
        dlg.cmdRestartGame_Click();
        ADD_FAILURE() << "a failed start must not go unnoticed";
    } catch (const plat::RuntimeError& e) {
        EXPECT_EQ(e.Number(), plat::ErrFileNotFound);
    }
    // 15, the first row entry, is on disk even though the start failed.
    EXPECT_EQ(Stored("Game", "Rows"), "15");
}

TEST_F(SetupDialog, ReopeningAfterASaveShowsTheStoredChoicesWhileTheGameKeepsItsWell)
{
    LoadBoard();
    Store("Game", "AsciiLeft", "65");
    frmOptions& dlg = OpenSetup();
    dlg.cboColumns.PickByUser(dlg.cboColumns.ListIndex - 5);  // 15
    dlg.cboRows.PickByUser(dlg.cboRows.ListIndex - 4);        // 20
    dlg.HScrollSize.Value = 450;
    dlg.cmdSaveExit_Click();

    // Stored after the save and before reopening, so the reopened dialog is expected to read it.
    Store("Game", "AsciiRight", "68");
    OpenSetup();
    EXPECT_EQ(dlg.cboColumns.Text.Get(), "15");
    EXPECT_EQ(dlg.cboRows.Text.Get(), "20");
    EXPECT_EQ(dlg.HScrollSize.Value.Get(), 450);
    // Stored 15 and 20 become 23 and 21, that is plus 8 columns and plus 1 row, while 450 is shown
    // as it is.
    EXPECT_EQ(dlg.ShownColumns, 23);
    EXPECT_EQ(dlg.ShownRows, 21);
    EXPECT_EQ(dlg.ShownSize, 450);
    EXPECT_EQ(Columns, 28) << "the well was built 20 wide and stays so until the next start";
    EXPECT_EQ(Rows, 25);
    EXPECT_EQ(Size, 300);
    EXPECT_EQ(AsciiRight, 68) << "the key codes are still re-read";
}

TEST_F(SetupDialog, ClosingTheBoardWithTheDialogOpenEndsWithoutSavingIt)
{
    frmBoard& board = LoadBoard();
    frmOptions& dlg = OpenSetup();
    dlg.cboColumns.PickByUser(0);

    // Unloading the board ends the program, and the open dialog goes with it.
    EXPECT_THROW(board.Unload(), testenv::EndCalled);
    EXPECT_FALSE(plat::DefaultInstance<frmOptions>::Exists());
    // Neither the dialog's state nor its column pick reaches the settings.
    EXPECT_EQ(Stored("Start", "Windowstate"), "<missing>");
    EXPECT_EQ(Stored("Game", "Columns"), "<missing>");
    EXPECT_EQ(Stored("Game", "Windowstate"), "0") << "the board itself saved its placement";
}
