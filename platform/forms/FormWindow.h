#pragma once
// The Qt side of a form: the top-level widget with an optional menu bar
// above the client area, the form's surface widget.

#include <QWidget>

class QMenuBar;
class QVBoxLayout;

namespace plat {

class Form;

class FormWindow : public QWidget {
public:
    explicit FormWindow(Form& form);
    ~FormWindow() override;

    QWidget* Surface() const { return surface_; }
    QMenuBar* MenuBar() const { return menuBar_; }
    int MenuBarPixels() const;
    // Pixels the menu bar takes from the window's height: none while it is
    // left out, whether or not the window is shown yet.
    int MenuBarShare() const;
    // Moves the window's frame corner to a point of the screen.
    void PlaceFrameAt(QPoint corner);
    // Shows the window in a form's window state (WindowState values).
    void ShowIn(int state);
    // Sets the flags of the hidden window: its kind of frame and buttons.
    void SetFlags(Qt::WindowFlags flags);
    // Hides the window, as code or an unload does.
    void Withdraw();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class FormEvents;
    bool KeyTyped(QKeyEvent& event, QWidget* receiver);
    // The window system shows part of the window again (uncovered by
    // another window, restored from minimised): the form paints that part,
    // where the toolkit alone would only copy back what it had drawn.
    void Exposed();
    // Keeps the frame's size once the window system tells it.
    void LearnFrame();
    // The frame's size: this window's, else its kind's; null while unknown.
    QPoint Frame() const;
    // Where the frame's corner stands: the position move() sets.
    QPoint FrameCorner() const;

    Form& form_;
    QVBoxLayout* layout_;
    QMenuBar* menuBar_;
    QWidget* surface_;
    QPoint frame_;  // client area's corner less the frame's, once known
};

}  // namespace plat
