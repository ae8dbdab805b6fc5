// The Timer control: it ticks every Interval milliseconds while Enabled is
// True and the interval is above 0; an interval of 0 never ticks. Whether a
// timer ticked is read against another timer's ticks, never against a
// fixed wait.
#include "ControlsFixture.h"

#include "platform/forms/Timer.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class TimerForm : public plat::Form {
public:
    TimerForm() : plat::Form(QStringLiteral("frmTimers"))
    {
        tmrA.Tick = [this] { ++ticksA; };
        tmrReference.Tick = [this] { ++ticksReference; };
    }
    plat::Timer tmrA{*this, QStringLiteral("tmrA")};
    plat::Timer tmrReference{*this, QStringLiteral("tmrReference")};
    int ticksA = 0;
    int ticksReference = 0;

protected:
    void Design() override
    {
        // As a timer is at design: enabled, with no interval.
        tmrReference.Interval = 10;
    }
};

class Timers : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        form.Load();
    }
    // Runs the event loop until the reference timer, ticking every 10 ms,
    // has ticked `ticks` more times.
    void WaitForReferenceTicks(int ticks)
    {
        const int until = form.ticksReference + ticks;
        ASSERT_TRUE(testenv::WaitUntil([&] { return form.ticksReference >= until; }, 10000));
    }
    TimerForm form;
};

TEST_F(Timers, AnIntervalOfZeroNeverTicksEvenWhileEnabled)
{
    EXPECT_TRUE(form.tmrA.Enabled);
    EXPECT_EQ(form.tmrA.Interval, 0);
    WaitForReferenceTicks(5);
    EXPECT_EQ(form.ticksA, 0);

    // A running timer set to 0 stops.
    form.tmrA.Interval = 10;
    ASSERT_TRUE(testenv::WaitUntil([&] { return form.ticksA >= 2; }, 10000));
    form.tmrA.Interval = 0;
    const int ticked = form.ticksA;
    WaitForReferenceTicks(5);
    EXPECT_EQ(form.ticksA, ticked);
}

TEST_F(Timers, ADisabledTimerNeverTicksAndEnablingItStartsTheTicks)
{
    form.tmrA.Enabled = false;
    form.tmrA.Interval = 10;
    WaitForReferenceTicks(5);
    EXPECT_EQ(form.ticksA, 0);

    form.tmrA.Enabled = true;
    ASSERT_TRUE(testenv::WaitUntil([&] { return form.ticksA >= 3; }, 10000));

    form.tmrA.Enabled = false;
    const int ticked = form.ticksA;
    WaitForReferenceTicks(5);
    EXPECT_EQ(form.ticksA, ticked);
}

TEST_F(Timers, TheFirstTickComesAFullIntervalInMillisecondsAfterEnabling)
{
    form.tmrA.Enabled = false;
    form.tmrA.Interval = 300;
    // Started together, the 300 ms timer ticks no sooner than 300 ms later,
    // and before a plain 600 ms timer (timers that are both due run in the
    // order they fell due, however busy the machine).
    QElapsedTimer clock;
    qint64 tickedAt = -1;
    bool laterFirst = false;
    form.tmrA.Tick = [&] {
        if (tickedAt < 0)
            tickedAt = clock.elapsed();
    };
    QTimer later;
    later.setSingleShot(true);
    later.setTimerType(Qt::PreciseTimer);
    QObject::connect(&later, &QTimer::timeout, [&] { laterFirst = tickedAt < 0; });
    clock.start();
    form.tmrA.Enabled = true;
    later.start(600);
    ASSERT_TRUE(testenv::WaitUntil([&] { return tickedAt >= 0 || laterFirst; }, 10000));
    EXPECT_FALSE(laterFirst) << "no tick within 600 ms";
    EXPECT_GE(tickedAt, 300) << "the tick came early";
}

TEST_F(Timers, AnUnloadedFormsTimersDoNotTick)
{
    form.tmrA.Interval = 10;
    ASSERT_TRUE(testenv::WaitUntil([&] { return form.ticksA >= 1; }, 10000));
    ASSERT_TRUE(form.Unload());
    const int ticked = form.ticksA;
    // The reference timer has stopped too: wait on a plain timer instead.
    int plainTicks = 0;
    QTimer plain;
    QObject::connect(&plain, &QTimer::timeout, [&] { ++plainTicks; });
    plain.start(10);
    ASSERT_TRUE(testenv::WaitUntil([&] { return plainTicks >= 5; }, 10000));
    EXPECT_EQ(form.ticksA, ticked);
}

}  // namespace
