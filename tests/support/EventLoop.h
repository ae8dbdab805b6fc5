#pragma once
// Waiting on the event loop, for tests and benchmarks that drive windows
// and web pages.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace testenv {

// Runs the event loop until the condition holds or the time is up, and
// says whether it holds. The loop sleeps only in its own wait for events,
// so the web engine's many small steps follow each other at full speed.
template <class Condition>
bool WaitUntil(Condition condition, int timeoutMs = 20000)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (condition() || clock.elapsed() >= timeoutMs)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    return condition();
}

// Runs the event loop until it has gone idle: every event that was waiting
// has been handled, and handling them left nothing more to handle. Says
// whether it went idle within the time. This is how a test shows that
// something did not happen: the event that would have done it was handled
// by then. Input from the window system must have reached the program
// first (X11Application::WaitForIdle sees to that on a private X server).
// A timer still counting down is not an event: a test that waits on a timer
// waits for its tick, or for another timer's.
inline bool WaitForIdle(int timeoutMs = 10000)
{
    // Counts every event the program's objects receive.
    class Counter : public QObject {
    public:
        int seen = 0;

    protected:
        bool eventFilter(QObject*, QEvent*) override
        {
            ++seen;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    int quietRounds = 0;
    // Two rounds in a row without an event: what the first round's events
    // posted has been handled in the second.
    while (quietRounds < 2 && clock.elapsed() < timeoutMs) {
        counter.seen = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quietRounds = counter.seen == 0 ? quietRounds + 1 : 0;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return quietRounds >= 2;
}

// Runs the event loop for a fixed while. Not evidence that nothing happens:
// for that, wait for the event that would have come, or for WaitForIdle.
inline void Settle(int ms)
{
    WaitUntil([] { return false; }, ms);
}

}  // namespace testenv
