/*
 * Tests the desktop dialog layer in three ways: the plain conversions of file filters and default
 * extensions, the real Qt dialogs answered from inside their own modal loops, and the handler
 * hooks that replace those dialogs. Each dialog test arms WhenShown before it calls the blocking
 * function, because that call does not return until the dialog closes. The poll then finds the
 * active modal widget, records what the dialog was told, and answers it. The handler test puts the
 * real dialogs back at its end so that later tests in the same process open real ones again.
 */
#include "platform/desktop/Dialogs.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Startup.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace plat;

namespace {

// Answers the next modal dialog of type D as a person would, from inside its
// own event loop. A dialog that is still open 200 ms after an answer (a file
// dialog still reading its folder) is answered again; after five seconds it is
// rejected, so that a test fails instead of hanging.
template <class D>
void WhenShown(std::function<void(D*)> answer)
{
    // Kept in a shared_ptr so that every copy of the timer's lambda sees the same flags. The
    // dialog is held in a QPointer, so a dialog that was deleted after closing reads as null
    // instead of dangling.
    struct State {
        bool answered = false;
        QPointer<D> dialog;
        int ticks = 0;
    };
    // The timer has no parent and only its own lambda deletes it, once the answered dialog is gone
    // or replaced. It must be started before the blocking call, because that call runs the event
    // loop in which the timer fires.
    auto* poll = new QTimer;
    // At 10 ms a tick, 20 ticks make the 200 ms between repeated answers and 500 ticks make the
    // five seconds before the dialog is rejected.
    poll->setInterval(10);
    auto state = std::make_shared<State>();
    QObject::connect(poll, &QTimer::timeout, [poll, answer, state] {
        // This is null while no modal dialog is up yet, or while the modal widget is of another
        // type, so early ticks just keep waiting.
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!state->answered) {
            if (dialog) {
                state->answered = true;
                state->dialog = dialog;
                answer(dialog);
            }
            return;
        }
        // The answered dialog has closed, or a different modal dialog has come up. Stopping here
        // keeps this poll from answering a later dialog that is meant for another WhenShown.
        if (!dialog || dialog != state->dialog) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        ++state->ticks;
        // Ticks are counted only after the first answer, so 500 ticks means five seconds past that
        // answer.
        if (state->ticks >= 500)
            static_cast<QDialog*>(dialog)->reject();
        else if (state->ticks % 20 == 0)
            answer(dialog);
    });
    poll->start();
}

// SetUpTestSuite runs once before the first test of this fixture. The FileFilter tests use plain
// TEST and open no widgets.
class DialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

}  // namespace

// A runtime filter is a list of description|patterns pairs. Each pair becomes "description
// (patterns)" with ; turned into spaces, and the pairs are joined by ;;. As the cases show, *.*
// becomes *, an empty pattern list becomes (*), spaces around parts are trimmed, a parenthesis
// already in the description is kept, and an empty filter gives an empty string.
TEST(FileFilter, RuntimeFormBecomesQtForm)
{
    EXPECT_EQ(QtFileFilter("HTML Files|*.htm;*.html|All Files|*.*"), "HTML Files (*.htm *.html);;All Files (*)");
    EXPECT_EQ(QtFileFilter("Sounds (*.wav)|*.wav"), "Sounds (*.wav) (*.wav)");
    EXPECT_EQ(QtFileFilter(" Text | *.txt ; *.log "), "Text (*.txt *.log)");
    EXPECT_EQ(QtFileFilter("Anything|"), "Anything (*)");
    EXPECT_EQ(QtFileFilter(""), "");
}

// The extension is added only when the last path part has no dot, and a missing leading dot is
// supplied. So sites with "html" gives sites.html, while sites.htm stays as it is.
TEST(FileFilter, DefaultExtensionOnlyForANameWithoutOne)
{
    EXPECT_EQ(WithDefaultExtension("/home/ann/sites", ".html"), "/home/ann/sites.html");
    EXPECT_EQ(WithDefaultExtension("/home/ann/sites", "html"), "/home/ann/sites.html");
    EXPECT_EQ(WithDefaultExtension("/home/ann/sites.htm", ".html"), "/home/ann/sites.htm");
    EXPECT_EQ(WithDefaultExtension("/home/ann.d/sites", ".html"), "/home/ann.d/sites.html");  // the folder's dot does not count
    EXPECT_EQ(WithDefaultExtension("/home/ann/sites", ""), "/home/ann/sites");
}

TEST_F(DialogsTest, InputBoxShowsPromptOnLinesAndReturnsTheTypedText)
{
    App::SetTitle("Velmor");
    QString label;
    QString title;
    WhenShown<QInputDialog>([&](QInputDialog* d) {
        label = d->labelText();
        title = d->windowTitle();
        EXPECT_EQ(d->textValue(), "Player");
        d->setTextValue("Ann");
        d->accept();
    });
    // The prompt's CRLF must show up in the label as a single newline. The third argument is the
    // text the box starts with, which the answer checks before replacing it.
    EXPECT_EQ(InputBox("You have the high score!\r\nEnter your name:", "Congratulations!", "Player"), "Ann");
    EXPECT_EQ(label, "You have the high score!\nEnter your name:");
    EXPECT_EQ(title, "Congratulations!");

    // Typing text and then rejecting checks that Cancel throws away the edited text instead of
    // returning it.
    WhenShown<QInputDialog>([](QInputDialog* d) { d->setTextValue("typed"); d->reject(); });
    EXPECT_EQ(InputBox("Name?"), "");  // Cancel gives the empty text
}

TEST_F(DialogsTest, MessageBoxReturnsTheButtonPressed)
{
    App::SetTitle("Velmor");
    QString title;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    // vbYesNo must produce Yes and No buttons, and clicking No must map back to the runtime's
    // vbNo.
    EXPECT_EQ(MsgBox("Play again?", vbYesNo), vbNo);
    EXPECT_EQ(title, "Velmor");  // no title given: the application's

    WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(MsgBox("System Information Is Unavailable At This Time", vbOKOnly | vbCritical, "About"), vbOK);

    WhenShown<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Cancel)->click();
    });
    // vbDefaultButton2 picks the second of OK and Cancel, so Cancel is the default. This is
    // checked inside the dialog before the button is clicked.
    EXPECT_EQ(MsgBox("Sure?", vbOKCancel | vbDefaultButton2), vbCancel);
}

TEST_F(DialogsTest, ColourDialogStartsAtAndReturnsRuntimeColours)
{
    QColor shown;
    WhenShown<QColorDialog>([&](QColorDialog* d) {
        shown = d->currentColor();
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    // Runtime colours keep red in the low byte. 0x00332211 opens the dialog at red 0x11, green
    // 0x22, blue 0x33, and the chosen (10, 20, 30) comes back as 30*65536 + 20*256 + 10 = 1971210.
    EXPECT_EQ(ChooseColor(0x00332211), std::optional<int32_t>(1971210)) << "&H1E140A: red 10, green 20, blue 30";
    EXPECT_EQ(shown, QColor(0x11, 0x22, 0x33));

    WhenShown<QColorDialog>([](QColorDialog* d) { d->reject(); });
    // Rejecting gives no value at all, which is distinct from black, 0.
    EXPECT_EQ(ChooseColor(0), std::nullopt);
}

TEST_F(DialogsTest, OpenFileDialogIsSetUpFromTheRequestAndCancelGivesNothing)
{
    // What a typed name becomes is WithDefaultExtension's (tested above); here
    // the real dialog is checked for what it was told, then cancelled.
    QTemporaryDir dir;
    QStringList filters;
    QString title, suffix, folder;
    QFileDialog::FileMode mode = QFileDialog::Directory;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        filters = d->nameFilters();
        title = d->windowTitle();
        suffix = d->defaultSuffix();
        folder = d->directory().absolutePath();
        mode = d->fileMode();
        d->reject();
    });
    // The request's fields are the title, the filter, the default extension and the starting
    // folder, in that order, as the readings below confirm.
    EXPECT_EQ(ChooseOpenFile({"Choose Sitepin File", "HTML Files|*.htm;*.html|All Files|*.*", ".html", dir.path()}),
              std::nullopt);
    EXPECT_EQ(filters, (QStringList{"HTML Files (*.htm *.html)", "All Files (*)"}));
    EXPECT_EQ(title, "Choose Sitepin File");
    // The leading dot of ".html" is gone, because Qt's default suffix is stored without it.
    EXPECT_EQ(suffix, "html");
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(mode, QFileDialog::AnyFile) << "a name that does not exist yet is accepted too";
}

TEST_F(DialogsTest, SaveFileDialogOffersTheNameInTheFolderAndWritesNothing)
{
    QTemporaryDir dir;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString folder, name;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        mode = d->acceptMode();
        folder = d->directory().absolutePath();
        // The name box is found by its Qt object name. If it is not there, name stays empty and
        // the check below fails instead of crashing.
        if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit"))
            name = edit->text();
        QMetaObject::invokeMethod(d, "accept");
    });
    // Accepting with the offered name returns the full path inside the temporary folder,
    // unchanged.
    EXPECT_EQ(ChooseSaveFile({"Save As", "All Files|*.*", "", dir.filePath("report.csv")}), dir.filePath("report.csv"));
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(name, "report.csv");
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "choosing a name creates no file";

    WhenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    // Even with an empty filter and no extension a dialog opens, and Cancel gives nullopt.
    EXPECT_EQ(ChooseSaveFile({"Save As", "", "", dir.filePath("report.csv")}), std::nullopt);
}

// Each handler receives the call's arguments instead of a dialog opening, and its result is
// returned as it is. A call to ChooseColor without a colour passes nullopt on to the handler.
TEST_F(DialogsTest, HandlersReplaceTheDialogs)
{
    SetInputBoxHandler([](const QString& prompt, const QString& title, const QString&) { return title + ":" + prompt; });
    SetMsgBoxHandler([](const QString&, int buttons, const QString&) { return buttons == vbYesNo ? vbYes : vbOK; });
    SetColorDialogHandler([](std::optional<int32_t> initial) { return std::optional<int32_t>(initial.value_or(0) + 1); });
    SetOpenFileHandler([](const OpenFileRequest& r) { return std::optional<QString>(r.initialPath); });
    SetSaveFileHandler([](const SaveFileRequest& r) { return std::optional<QString>(r.initialPath + ".saved"); });
    EXPECT_EQ(InputBox("p", "t"), "t:p");
    EXPECT_EQ(MsgBox("q", vbYesNo), vbYes);
    EXPECT_EQ(ChooseColor(5), std::optional<int32_t>(6));
    EXPECT_EQ(ChooseColor(std::nullopt), std::optional<int32_t>(1));
    EXPECT_EQ(ChooseOpenFile({"", "", "", "/x"}), std::optional<QString>("/x"));
    EXPECT_EQ(ChooseSaveFile({"", "", "", "/y"}), std::optional<QString>("/y.saved"));
    // Empty handlers bring the real dialogs back. Without this reset, later tests in the same
    // process would reach these lambdas.
    SetInputBoxHandler({});
    SetMsgBoxHandler({});
    SetColorDialogHandler({});
    SetOpenFileHandler({});
    SetSaveFileHandler({});
}
