#include "platform/forms/FormWindow.h"

#include "platform/forms/Form.h"
#include "platform/forms/SurfaceWidget.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>
#include <map>
#include <vector>

namespace plat {

// One filter for the whole application: the keys typed into form windows
// and the exposures of form windows. It only compares what it watches with
// what it knows and never casts it, for a widget that is being destroyed
// still receives events after its own part of it is gone.
class FormEvents : public QObject {
public:
    static void Watch(FormWindow* window)
    {
        if (!instance_) {
            instance_ = new FormEvents(qApp);  // goes with the application
            qApp->installEventFilter(instance_);
        }
        instance_->windows_.push_back(window);
    }
    static void Forget(FormWindow* window)
    {
        if (instance_)
            std::erase(instance_->windows_, window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            // A key travels up the parent chain; take it once, where it
            // starts: at the focus widget, or at a form's window itself
            // when nothing has the focus.
            QWidget* focus = QApplication::focusWidget();
            FormWindow* window = focus ? (watched == focus ? Known(focus->window()) : nullptr) : Known(watched);
            return window && window->KeyTyped(static_cast<QKeyEvent&>(*event), focus ? focus : window);
        }
        if (event->type() == QEvent::Expose) {
            for (FormWindow* window : windows_)
                if (watched == window->windowHandle())
                    window->Exposed();
        }
        return false;
    }

private:
    using QObject::QObject;
    FormWindow* Known(const QObject* object) const
    {
        for (FormWindow* window : windows_)
            if (window == object)
                return window;
        return nullptr;
    }

    static inline QPointer<FormEvents> instance_;
    std::vector<FormWindow*> windows_;
};

FormWindow::FormWindow(Form& form) : QWidget(nullptr), form_(form)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The form's Width and Height size the window, however small: a minimum
    // from the layout would resize it behind the form's back (and a window
    // resized while minimised is restored).
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    menuBar_->setFixedHeight(MenuBarPixels());
    menuBar_->hide();
    layout_->addWidget(menuBar_);
    surface_ = new SurfaceWidget(form, this);
    surface_->setFocusPolicy(Qt::StrongFocus);  // a form with no control that takes it takes the keys
    layout_->addWidget(surface_, 1);
    FormEvents::Watch(this);
}

FormWindow::~FormWindow()
{
    FormEvents::Forget(this);
}

int FormWindow::MenuBarPixels() const
{
    return ToPixelsRounded(Form::MenuBarHeight);
}

int FormWindow::MenuBarShare() const
{
    return menuBar_->isHidden() ? 0 : MenuBarPixels();
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    if (form_.CloseByUser())
        event->accept();
    else
        event->ignore();
}

void FormWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LearnFrame();
    form_.WindowResized(event->size().width(), event->size().height() - MenuBarShare());
}

void FormWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    LearnFrame();
    const QPoint p = FrameCorner();
    form_.WindowMoved(p.x(), p.y());
}

void FormWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates s = windowState();
        form_.WindowStateChanged((s & Qt::WindowMinimized) ? vbMinimized : (s & Qt::WindowMaximized) ? vbMaximized : vbNormal);
    }
}

void FormWindow::ShowIn(int state)
{
    if (isHidden()) {
        // A hidden window keeps its toolkit window but not the native one
        // (Withdraw, the close box), and a native window made again would
        // take over the state remembered there without the window manager
        // hearing of it (a minimised one would open normal): forget it, the
        // show sets it.
        if (QWindow* handle = windowHandle(); handle && !handle->handle()) {
            handle->setWindowStates(Qt::WindowNoState);
            overrideWindowState(Qt::WindowNoState);
        }
    }
    switch (state) {
    case vbMinimized: showMinimized(); break;
    case vbMaximized: showMaximized(); break;
    default: showNormal(); break;
    }
}

namespace {
// The frame the window manager gives each kind of window (its flags), as
// last seen on a window of that kind in the normal state.
std::map<int, QPoint>& FramesOfKinds()
{
    static std::map<int, QPoint> frames;
    return frames;
}
}  // namespace

QPoint FormWindow::Frame() const
{
    if (!frame_.isNull())
        return frame_;
    const auto known = FramesOfKinds().find(int(windowFlags()));
    return known == FramesOfKinds().end() ? QPoint() : known->second;
}

void FormWindow::PlaceFrameAt(QPoint corner)
{
    // A hidden window is placed by its client area where its frame is
    // known, so that the window manager leaves it where it is put and a
    // state it is shown in holds. The frame is our own record: the
    // toolkit's idea of it lags behind the window system's (none while a
    // window appears, a maximised one's after it was maximised), and its
    // move() places the client area by that idea, a title bar too high
    // when it has none.
    const QPoint frame = Frame();
    if (isHidden() && !frame.isNull())
        setGeometry(QRect(corner + frame, size()));
    else
        move(corner);
}

QPoint FormWindow::FrameCorner() const
{
    const QPoint frame = Frame();
    return frame.isNull() ? pos() : geometry().topLeft() - frame;
}

void FormWindow::SetFlags(Qt::WindowFlags flags)
{
    if (flags == windowFlags())
        return;
    frame_ = {};  // another kind of window has another frame
    setWindowFlags(flags);
}

void FormWindow::LearnFrame()
{
    // A maximised window's frame is another, often without its borders.
    QWindow* handle = windowHandle();
    if (!handle || !handle->handle() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins margins = handle->frameMargins();
    if (margins.isNull())
        return;  // not framed yet
    frame_ = QPoint(margins.left(), margins.top());
    FramesOfKinds()[int(windowFlags())] = frame_;
}

void FormWindow::Withdraw()
{
    hide();
    // Without its native window, as after the close box: the next show
    // makes one at the place given while hidden. A native window kept
    // would first be moved there unframed, and the form would hear of
    // that passing position as a move.
    if (QWindow* handle = windowHandle())
        handle->destroy();
}

bool FormWindow::KeyTyped(QKeyEvent& event, QWidget* receiver)
{
    return form_.HandleKey(event, receiver);
}

void FormWindow::Exposed()
{
    LearnFrame();
    // Painting the surface again raises Paint for the form's own area; the
    // toolkit adds this to the repaint it was about to make, if any.
    if (windowHandle()->isExposed())
        surface_->update();
}

}  // namespace plat
