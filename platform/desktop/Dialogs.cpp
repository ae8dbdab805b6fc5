/*
 * Shows the runtime's input box, message box, colour dialog and file dialogs through Qt, unless a
 * handler for that dialog is installed, in which case the handler's answer is returned and no
 * window opens. All five handler slots sit in one lazily built structure behind a single mutex;
 * each dialog function copies its slot out under the lock and calls the copy after the lock is
 * released. Without a handler, a function ensures an application exists and parents the dialog to
 * the active window. It then turns the runtime's style bits, line breaks, colour values and filter
 * strings into Qt's forms and maps the outcome back.
 */
#include "platform/desktop/Dialogs.h"

#include "platform/runtime/App.h"
#include "platform/runtime/Numeric.h"
#include "platform/runtime/Startup.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <mutex>

namespace plat {

namespace {

// One replaceable answer per dialog; an empty std::function selects the real Qt dialog, and the
// mutex guards all five slots.
struct Handlers {
    std::mutex mutex;
    InputBoxHandler inputBox;
    MsgBoxHandler msgBox;
    ColorDialogHandler color;
    OpenFileHandler openFile;
    SaveFileHandler saveFile;
};

Handlers& Hooks()
{
    // A function-local static, so it is built on first use from whichever thread asks first.
    static Handlers hooks;
    return hooks;
}

template <class H>
H Current(H Handlers::*member)
{
    // The handler is returned by copy, so a caller runs it without the lock, and a handler may
    // install another without deadlocking.
    std::lock_guard lock(Hooks().mutex);
    return Hooks().*member;
}

template <class H>
void Install(H Handlers::*member, H handler)
{
    std::lock_guard lock(Hooks().mutex);
    Hooks().*member = std::move(handler);
}

QWidget* DialogParent()
{
    // When no window of the application is active, this is null and the dialog has no parent.
    return QApplication::activeWindow();
}

QString WindowTitle(const QString& title)
{
    return title.isEmpty() ? App::Title() : title;
}

// Prompts are written with the runtime's line breaks.
QString LabelText(QString prompt)
{
    // Pairs go first: "a\r\nb" becomes "a\nb", whereas replacing lone '\r' first would give
    // "a\n\nb".
    prompt.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    prompt.replace(u'\r', u'\n');
    return prompt;
}

QMessageBox::StandardButtons ButtonsOf(int style)
{
    // The low three bits pick the buttons, e.g. vbYesNo + vbQuestion = 36 and 36 & 7 = 4, so Yes
    // and No; the values 6 and 7 fall back to OK alone.
    switch (style & 7) {
    case vbOKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case vbAbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case vbYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case vbYesNo: return QMessageBox::Yes | QMessageBox::No;
    case vbRetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(int style)
{
    // Bits 4 to 6 pick the icon, e.g. 36 & 0x70 = 32 gives Question; a sum such as 16 + 64 matches
    // no case and shows no icon.
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int ResultOf(QMessageBox::StandardButton button)
{
    // A box closed without one of its buttons yields NoButton, which is reported as vbCancel.
    switch (button) {
    case QMessageBox::Ok: return vbOK;
    case QMessageBox::Cancel: return vbCancel;
    case QMessageBox::Abort: return vbAbort;
    case QMessageBox::Retry: return vbRetry;
    case QMessageBox::Ignore: return vbIgnore;
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    default: return vbCancel;
    }
}

// Qt's colour dialog marks the colour of its grids that equals the one it
// shows. A press and release beside a grid leave none of its colours marked.
void UnmarkColourGrids(QColorDialog& dialog)
{
    for (QWidget* grid : dialog.findChildren<QWidget*>()) {
        // Only children that carry a "selectedRow" property are treated as colour grids.
        if (!grid->property("selectedRow").isValid())
            continue;
        // Minus the widget's own width and height lies above and to the left of it, so the click
        // lands on no cell.
        const QPointF beside(-grid->width(), -grid->height());
        QMouseEvent press(QEvent::MouseButtonPress, beside, grid->mapToGlobal(beside), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, beside, grid->mapToGlobal(beside), Qt::LeftButton, {}, {});
        QCoreApplication::sendEvent(grid, &press);
        QCoreApplication::sendEvent(grid, &release);
    }
}

}  // namespace

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    // An installed handler answers without any application or window being created.
    if (auto handler = Current(&Handlers::inputBox))
        return handler(prompt, title, defaultText);

    // This must run before the first widget is built.
    EnsureApplication();
    QInputDialog dialog(DialogParent());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(WindowTitle(title));
    dialog.setLabelText(LabelText(prompt));
    dialog.setTextValue(defaultText);
    // Cancel and an accepted empty entry both give the empty text.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

void SetInputBoxHandler(InputBoxHandler handler)
{
    Install(&Handlers::inputBox, std::move(handler));
}

int MsgBox(const QString& prompt, int buttons, const QString& title)
{
    if (auto handler = Current(&Handlers::msgBox))
        return handler(prompt, buttons, title);

    EnsureApplication();
    QMessageBox box(IconOf(buttons), WindowTitle(title), LabelText(prompt), ButtonsOf(buttons), DialogParent());
    // Bits 8 and 9 give the default's position, e.g. vbYesNoCancel + vbDefaultButton2 = 259 gives
    // index 1, which is No among Yes, No, Cancel.
    const int defaultIndex = (buttons >> 8) & 3;
    // Buttons are listed in the order the runtime shows them.
    QList<QMessageBox::StandardButton> order;
    for (auto b : {QMessageBox::Ok, QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore,
                   QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        if (ButtonsOf(buttons).testFlag(b))
            order.append(b);
    // An index past the last button, such as 3 with three buttons, leaves Qt's own default in
    // place.
    if (defaultIndex < order.size())
        box.setDefaultButton(order[defaultIndex]);
    box.exec();
    // The clicked button is mapped back to the runtime's result numbers.
    return ResultOf(box.standardButton(box.clickedButton()));
}

void SetMsgBoxHandler(MsgBoxHandler handler)
{
    Install(&Handlers::msgBox, std::move(handler));
}

std::optional<int32_t> ChooseColor(std::optional<int32_t> initial)
{
    if (auto handler = Current(&Handlers::color))
        return handler(initial);

    EnsureApplication();
    QColorDialog dialog(DialogParent());
    if (initial) {
        // The value holds red in its low byte, then green, then blue: 0x00FF8000 gives red 0,
        // green 0x80 and blue 0xFF, and the top byte is ignored.
        dialog.setCurrentColor(QColor(*initial & 0xff, (*initial >> 8) & 0xff, (*initial >> 16) & 0xff));
    } else {
        // Nothing chosen for it: it shows black, as a colour value of 0, and
        // marks none of its colours.
        dialog.setCurrentColor(Qt::black);
        UnmarkColourGrids(dialog);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    // Only red, green and blue are read, so alpha is dropped.
    return RGB(chosen.red(), chosen.green(), chosen.blue());
}

bool CommonDialog::ShowColor()
{
    // Color is a starting point only with the cdlCCRGBInit bit set; otherwise the dialog opens on
    // black with nothing marked.
    const std::optional<int32_t> chosen = ChooseColor(Flags & cdlCCRGBInit ? std::optional<int32_t>(Color) : std::nullopt);
    if (chosen)
        Color = *chosen;
    return chosen.has_value();
}

void SetColorDialogHandler(ColorDialogHandler handler)
{
    Install(&Handlers::color, std::move(handler));
}

QString QtFileFilter(const QString& runtimeFilter)
{
    // Parts alternate between a description and its patterns; pairs are taken only while both
    // halves exist, so "Text|*.txt|Odd" keeps only "Text".
    const QStringList parts = runtimeFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            // "*.*" meant every file; here many names have no dot at all.
            patterns.append(p == u"*.*" ? QStringLiteral("*") : p);
        }
        // A description whose pattern half is empty or only semicolons matches every file.
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        // "Text Files" and "*.txt" become "Text Files (*.txt)"; the entries are joined with ";;".
        filters.append(parts[i].trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString WithDefaultExtension(const QString& path, const QString& defaultExt)
{
    QString ext = defaultExt.trimmed();
    // Leading dots are dropped, so "..html" and "html" both add ".html".
    while (ext.startsWith(u'.'))
        ext.remove(0, 1);
    // Only the file name is checked for a dot: "/home/a.b/notes" still gains the extension, while
    // ".bashrc" or "notes.txt" stays as it is.
    if (path.isEmpty() || ext.isEmpty() || QFileInfo(path).fileName().contains(u'.'))
        return path;
    return path + u'.' + ext;
}

namespace {

// Runs a file dialog set up from the request; the chosen path, or nothing.
std::optional<QString> RunFileDialog(const FileRequest& request, QFileDialog::AcceptMode mode)
{
    EnsureApplication();
    QFileDialog dialog(DialogParent(), request.title);
    dialog.setAcceptMode(mode);
    // Neither insists on an existing file: the open dialog takes a new name too.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(QtFileFilter(request.filter));
    // Qt adds this suffix itself when the typed name has none; WithDefaultExtension afterwards
    // skips any name that already carries a dot, so the suffix is never doubled.
    QString suffix = request.defaultExt;
    while (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!request.initialPath.isEmpty()) {
        const QFileInfo start(request.initialPath);
        // A missing path is not a folder, so its parent is opened and its name is filled in.
        if (start.isDir()) {
            dialog.setDirectory(start.absoluteFilePath());
        } else {
            dialog.setDirectory(start.absolutePath());
            dialog.selectFile(start.fileName());
        }
    }
    // An accepted dialog that reports no file counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    // An existing file keeps its name, so a chosen "Makefile" is not renamed to "Makefile.txt".
    return QFileInfo::exists(chosen) ? chosen : WithDefaultExtension(chosen, request.defaultExt);
}

}  // namespace

std::optional<QString> ChooseOpenFile(const OpenFileRequest& request)
{
    // The handler receives the request unchanged.
    if (auto handler = Current(&Handlers::openFile))
        return handler(request);
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<QString> ChooseSaveFile(const SaveFileRequest& request)
{
    if (auto handler = Current(&Handlers::saveFile))
        return handler(request);
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

void SetOpenFileHandler(OpenFileHandler handler)
{
    Install(&Handlers::openFile, std::move(handler));
}

void SetSaveFileHandler(SaveFileHandler handler)
{
    Install(&Handlers::saveFile, std::move(handler));
}

}  // namespace plat
