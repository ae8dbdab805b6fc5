#include "tests/support/X11Application.h"

#include "tests/support/EventLoop.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <xcb/xproto.h>

namespace testenv {

namespace {
// A window of the program's own connection, never shown, whose property
// changes come back to the program as events, in order behind whatever the
// server had already sent it.
struct Mark : QAbstractNativeEventFilter {
    ::Display* display = nullptr;
    ::Window window = 0;
    Atom atom = 0;
    unsigned long sent = 0;
    unsigned long arrived = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
            static_cast<const xcb_property_notify_event_t*>(message)->window == window)
            ++arrived;
        return false;
    }
};

Mark& TheMark()
{
    static Mark* mark = [] {
        auto* m = new Mark;  // lives as long as the application object, which it filters for
        m->display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        m->window = XCreateWindow(m->display, DefaultRootWindow(m->display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                  CopyFromParent, CWEventMask, &attributes);
        m->atom = XInternAtom(m->display, "TESTENV_IDLE_MARK", False);
        qApp->installNativeEventFilter(m);
        return m;
    }();
    return *mark;
}
}  // namespace

namespace {
// Returns once the program's requests so far are done and it has had every
// event the server sent it before: a mark sent through the server on the
// program's connection comes back behind them.
bool SyncProgram(const QElapsedTimer& clock, int timeoutMs)
{
    Mark& mark = TheMark();
    const unsigned long sent = ++mark.sent;
    XChangeProperty(mark.display, mark.window, mark.atom, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&sent), 1);
    XFlush(mark.display);
    return WaitUntil([&] { return mark.arrived >= sent; }, int(std::max<qint64>(0, timeoutMs - clock.elapsed())));
}
}  // namespace

bool X11Application::WaitForIdle(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The test's own requests (fake input, covering windows) are done once
    // its connection has had an answer. The program's requests are done and
    // their events reached the window manager once the program's mark is
    // back; the manager's answers to them, once it has answered the test in
    // turn; and they have reached the program once a second mark is back.
    XSync(Session().Display(), False);
    if (!SyncProgram(clock, timeoutMs) ||
        !Session().SyncWithManager(int(std::max<qint64>(0, timeoutMs - clock.elapsed()))) ||
        !SyncProgram(clock, timeoutMs))
        return false;
    return testenv::WaitForIdle(int(std::max<qint64>(0, timeoutMs - clock.elapsed())));
}

}  // namespace testenv
