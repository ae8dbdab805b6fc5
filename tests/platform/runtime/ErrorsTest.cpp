/*
 * These tests check the runtime's error numbers and texts, and how RuntimeError moves through
 * Skip, Guard and ReportUnhandled. Skip runs a statement and returns false on a RuntimeError,
 * letting any other exception pass through. Guard catches everything that escapes, wraps a foreign
 * exception as ErrInvalidCall, and passes it to the unhandled-error handler. ReportUnhandled
 * prints the error and ends through the end handler. Both handlers are shared by the whole
 * process, so each test sets an empty one when it is done.
 */
#include "platform/runtime/App.h"
#include "platform/runtime/Errors.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace plat;

namespace {

struct Ended {
    int code;
};

}  // namespace

TEST(Errors, RuntimeNumbersAndTexts)
{
    // The numbers are the runtime's, as its messages show them.
    EXPECT_EQ(ErrOverflow, 6);
    EXPECT_EQ(ErrSubscript, 9);
    EXPECT_EQ(ErrTypeMismatch, 13);
    EXPECT_EQ(ErrFileNotFound, 53);
    EXPECT_EQ(ErrCantCreateObject, 429);
    EXPECT_EQ(ErrorText(6), "Overflow");
    EXPECT_EQ(ErrorText(9), "Subscript out of range");
    EXPECT_EQ(ErrorText(13), "Type mismatch");
    EXPECT_EQ(ErrorText(53), "File not found");
    EXPECT_EQ(ErrorText(340), "Control array element doesn't exist");
    EXPECT_EQ(ErrorText(429), "ActiveX component can't create object");
    EXPECT_EQ(ErrorText(91), "Object variable or With block variable not set");
    // A number with no text of its own gets the generic text.
    EXPECT_EQ(ErrorText(12345), "Application-defined or object-defined error");

    const RuntimeError plain(ErrOverflow);
    EXPECT_EQ(plain.Description(), "Overflow");
    EXPECT_STREQ(plain.what(), "Overflow");
    // A description given here replaces the standard text for the number.
    const RuntimeError own(ErrAutomation, "Class not registered");
    EXPECT_EQ(own.Description(), "Class not registered");
}

TEST(Errors, SkipGoesOnAfterAFailingStatement)
{
    std::vector<int> ran;
    // Raise throws, so 99 is never recorded and the later statement still runs.
    const bool first = Skip([&] { ran.push_back(1); Raise(ErrSubscript); ran.push_back(99); });
    const bool second = Skip([&] { ran.push_back(2); });
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(Errors, SkipPassesOnWhatIsNoRunTimeError)
{
    std::vector<int> ran;
    // A non-runtime exception escapes Skip with its own type.
    EXPECT_THROW(Skip([&] { ran.push_back(1); throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_THROW(Skip([&] { ran.push_back(2); throw std::logic_error("a fault of the program"); }), std::logic_error);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    // At the event boundary it is a fault like any error nothing handled.
    std::vector<int> seen;
    SetUnhandledErrorHandler([&](const RuntimeError& e) { seen.push_back(e.Number()); });
    // out_of_range passes through Skip and ends the lambda before 3 is pushed. Guard then reports
    // it as ErrInvalidCall.
    Guard([&] {
        Skip([] { throw std::out_of_range("no such entry"); });
        ran.push_back(3);
    });
    SetUnhandledErrorHandler({});
    EXPECT_EQ(seen, (std::vector<int>{ErrInvalidCall}));
    EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "the procedure ends at the fault";
}

TEST(Errors, GuardHandsEscapingErrorsToTheHandler)
{
    std::vector<int> seen;
    QString text;
    SetUnhandledErrorHandler([&](const RuntimeError& e) { seen.push_back(e.Number()); text = e.Description(); });
    Guard([] { Raise(ErrTypeMismatch); });
    // A foreign exception's what() text becomes the description. The empty Guard calls nothing, so
    // only two errors are seen.
    Guard([] { throw std::runtime_error("bad thing"); });
    Guard([] {});
    SetUnhandledErrorHandler({});
    EXPECT_EQ(seen, (std::vector<int>{ErrTypeMismatch, ErrInvalidCall}));
    EXPECT_EQ(text, "bad thing");
}

TEST(Errors, UnhandledErrorNamesItselfAndEndsTheProgram)
{
    App::SetTitle("Velmor");
    // The throwing end handler brings control back here instead of ending the test run.
    SetEndHandler([](int code) { throw Ended{code}; });
    testing::internal::CaptureStderr();
    int code = 0;
    try {
        ReportUnhandled(RuntimeError(ErrOverflow));  // headless: no box to wait on
    } catch (const Ended& e) {
        code = e.code;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    SetEndHandler({});
    EXPECT_NE(code, 0);
    // The expected message form is "Run-time error '<number>':", a blank line, then the
    // description.
    EXPECT_NE(err.find("Run-time error '6':\n\nOverflow"), std::string::npos) << err;
}
