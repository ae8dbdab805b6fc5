/*
 * These tests check conversions that follow fixed runtime rules. Rounding sends halves to the even
 * neighbour and only then checks the range. Text is read as decimal, exponent, &H or &O forms.
 * Output uses at most 7 significant digits for singles and 15 for doubles. RGB packs colours, and
 * I16 does 16-bit arithmetic that checks every step. Failures arrive as RuntimeError with the
 * runtime's number, so ErrorOf turns a call into that number, or 0 when nothing was thrown.
 */
#include "platform/runtime/Errors.h"
#include "platform/runtime/Numeric.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace plat;

namespace {

// Only RuntimeError is caught, so any other exception still fails the test.
template <class F>
int ErrorOf(F&& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.Number();
    }
    return 0;
}

}  // namespace

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    EXPECT_EQ(CInt(0.5), 0);
    EXPECT_EQ(CInt(1.5), 2);
    EXPECT_EQ(CInt(2.5), 2);
    EXPECT_EQ(CInt(3.5), 4);
    EXPECT_EQ(CInt(-2.5), -2);
    EXPECT_EQ(CInt(-3.5), -4);
    // Only exact halves go to the even neighbour: 2.4999999 gives 2 and 2.5000001 gives 3.
    EXPECT_EQ(CInt(2.4999999), 2);
    EXPECT_EQ(CInt(2.5000001), 3);
    // 2147483646.5 goes to the even 2147483646, and -1234567.5 goes to the even -1234568.
    EXPECT_EQ(CLng(2147483646.5), 2147483646);
    EXPECT_EQ(CLng(-1234567.5), -1234568);
}

TEST(Rounding, IntegerBoundsAreCheckedAfterRounding)
{
    EXPECT_EQ(CInt(32767.49), 32767);
    // 32767.5 rounds to the even 32768, which is out of range. -32768.5 rounds to the even -32768,
    // which is in range.
    EXPECT_EQ(ErrorOf([] { CInt(32767.5); }), ErrOverflow);  // rounds up to 32768
    EXPECT_EQ(CInt(-32768.5), -32768);                        // rounds to the even -32768
    EXPECT_EQ(ErrorOf([] { CInt(-32768.51); }), ErrOverflow);
    // NaN gives Overflow, not Type mismatch.
    EXPECT_EQ(ErrorOf([] { CInt(std::nan("")); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { CLng(2147483647.5); }), ErrOverflow);
    // -2147483648.5 rounds to the even -2147483648, the smallest Long.
    EXPECT_EQ(CLng(-2147483648.5), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ErrorOf([] { CLng(1e300); }), ErrOverflow);
}

TEST(Rounding, IntRoundsTowardMinusInfinity)
{
    // Int floors, so -2.5 gives -3 and -0.1 gives -1. 630/315 is exactly 2.0, so it stays 2.
    EXPECT_EQ(Int(2.9), 2.0);
    EXPECT_EQ(Int(-2.5), -3.0);
    EXPECT_EQ(Int(-0.1), -1.0);
    EXPECT_EQ(Int(630.0 / 315.0), 2.0);
}

TEST(Rounding, SingleOverflowsBeyondItsRange)
{
    // 3.4e38 is just below the largest single, and 1e39 is past it in either sign.
    EXPECT_FLOAT_EQ(CSng(3.4e38), 3.4e38f);
    EXPECT_EQ(ErrorOf([] { CSng(1e39); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { CSng(-1e39); }), ErrOverflow);
}

TEST(TextToNumber, AcceptsTheRuntimesNumberForms)
{
    // Accepted forms include spaces and tabs around the number, a leading + or -, a dot at either
    // end, D as well as E for the exponent, and &H or &O in either case.
    EXPECT_EQ(CDbl("20.5"), 20.5);
    EXPECT_EQ(CDbl(" 12 "), 12.0);
    EXPECT_EQ(CDbl("\t-7\t"), -7.0);
    EXPECT_EQ(CDbl("+7"), 7.0);
    EXPECT_EQ(CDbl(".5"), 0.5);
    EXPECT_EQ(CDbl("5."), 5.0);
    EXPECT_EQ(CDbl("-1.5e3"), -1500.0);
    EXPECT_EQ(CDbl("1D2"), 100.0);
    EXPECT_EQ(CDbl("2.5E-1"), 0.25);
    EXPECT_EQ(CDbl("&HFF"), 255.0);
    EXPECT_EQ(CDbl("&hff"), 255.0);
    EXPECT_EQ(CDbl("&O17"), 15.0);
    // Eight hex digits give a 32-bit pattern with the sign bit set, so the result is -1.
    EXPECT_EQ(CDbl("&HFFFFFFFF"), -1.0);  // a 32-bit pattern
    EXPECT_EQ(CDbl("1e-400"), 0.0);       // too small is zero, not an error
}

TEST(TextToNumber, HexAndOctalWrapAsTheSmallestIntegerThatHoldsThem)
{
    // Up to 16 bits an Integer's pattern, up to 32 bits a Long's.
    EXPECT_EQ(CDbl("&H7FFF"), 32767.0);
    EXPECT_EQ(CDbl("&H8000"), -32768.0);
    EXPECT_EQ(CDbl("&HFFFF"), -1.0);
    EXPECT_EQ(CDbl("&H0000FFFF"), -1.0);  // the value counts, not the digits
    EXPECT_EQ(CDbl("&H10000"), 65536.0);
    EXPECT_EQ(CDbl("&H7FFFFFFF"), 2147483647.0);
    EXPECT_EQ(CDbl("&H80000000"), -2147483648.0);
    // Octal follows the same rule: 177777 is FFFF and gives -1, and 200000 is 65536.
    EXPECT_EQ(CDbl("&O177777"), -1.0);
    EXPECT_EQ(CDbl("&O200000"), 65536.0);
    EXPECT_EQ(CDbl("&O37777777777"), -1.0);
    EXPECT_EQ(CInt(QStringLiteral("&HFFFF")), -1);
    // Octal 40000000000 is 2^32, one past the 32-bit range.
    EXPECT_EQ(ErrorOf([] { CDbl("&O40000000000"); }), ErrOverflow);
    // The form is checked before the size. A trailing Z makes this Type mismatch even though its
    // digits would overflow, and a sign in front of &H is refused.
    EXPECT_EQ(ErrorOf([] { CDbl("&H1FFFFFFFFZ"); }), ErrTypeMismatch) << "no number, however long";
    EXPECT_EQ(ErrorOf([] { CDbl("-&H1"); }), ErrTypeMismatch);
}

TEST(TextToNumber, ReportingWithoutRaisingGivesTheSameAnswers)
{
    // ParseNumber returns the value and an error kind instead of throwing, and gives the same
    // answers as CDbl.
    EXPECT_EQ(ParseNumber(u" 1D2 ").value, 100.0);
    EXPECT_EQ(ParseNumber(u"1D2").error, NumberError::None);
    EXPECT_EQ(ParseNumber(u"1e400").error, NumberError::Overflow);
    // A digit from outside ASCII is not a number.
    EXPECT_EQ(ParseNumber(u"\u0661").error, NumberError::TypeMismatch);
    // Very long inputs give clear results: 100000 nines or an enormous exponent overflow, while
    // 0.000…01 underflows to 0.
    EXPECT_EQ(ParseNumber(QString(100000, u'9')).error, NumberError::Overflow) << "a long run of digits";
    EXPECT_EQ(ParseNumber(QStringLiteral("1e") + QString(100000, u'9')).error, NumberError::Overflow);
    EXPECT_EQ(ParseNumber(QStringLiteral("0.") + QString(100000, u'0') + u'1').value, 0.0);

    // RoundWithin rounds halves to even within [lo, hi], so 2.5 gives 2. NaN, infinity and
    // out-of-range results give nullopt.
    EXPECT_EQ(RoundWithin(2.5, 0, 10), 2.0);
    EXPECT_EQ(RoundWithin(std::nan(""), -1e300, 1e300), std::nullopt);
    EXPECT_EQ(RoundWithin(HUGE_VAL, -1e300, HUGE_VAL), std::nullopt) << "infinity is no integer";
    EXPECT_EQ(RoundWithin(-HUGE_VAL, -HUGE_VAL, 0), std::nullopt);
    EXPECT_EQ(SingleWithin(1e39), std::nullopt);
    // 3.4028235e38 is slightly above the largest single when read as a double, but it rounds to
    // that single instead of overflowing.
    EXPECT_EQ(SingleWithin(3.4028235e38), 3.4028235e38f) << "rounds to the largest single";
}

TEST(TextToNumber, RejectsAnythingElseWithTypeMismatch)
{
    // Type mismatch is error 13, whatever the conversion: never a 0 read.
    for (const char* text : {"", "   ", "abc", "12abc", "1 2", "--1", ".", "-", "1e", "1e+", "&H", "&HG",
                             "&O8", "&X10", "1,5", "0x10", "$5", "12.5.1", "\xc2\xbd"}) {
        EXPECT_EQ(ErrorOf([&] { CDbl(QString::fromUtf8(text)); }), 13) << text;
        EXPECT_EQ(ErrorOf([&] { CInt(QString::fromUtf8(text)); }), 13) << text;
        EXPECT_EQ(ErrorOf([&] { CLng(QString::fromUtf8(text)); }), 13) << text;
        EXPECT_FALSE(IsNumeric(QString::fromUtf8(text))) << text;
    }
    EXPECT_TRUE(IsNumeric(" 315 "));
    EXPECT_TRUE(IsNumeric("&H1F"));
}

TEST(TextToNumber, TooLargeIsOverflow)
{
    EXPECT_EQ(ErrorOf([] { CDbl("1e400"); }), ErrOverflow);
    // &H100000000 is 2^32, one past the 32-bit patterns.
    EXPECT_EQ(ErrorOf([] { CDbl("&H100000000"); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { CInt(QStringLiteral("32767.5")); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { CLng(QStringLiteral("3000000000")); }), ErrOverflow);
    // Text is read first and then rounded half-even, so " 2.5 " gives 2.
    EXPECT_EQ(CInt(QStringLiteral(" 2.5 ")), 2);
    EXPECT_EQ(CLng(QStringLiteral("&H7FFFFFFF")), 2147483647);
    EXPECT_EQ(CSng(QStringLiteral("0.1")), 0.1f);
}

TEST(NumberToText, SinglesUseAtMostSevenDigitsAndNoGrouping)
{
    // Numbers of up to 7 integer digits print in fixed form. 12345678 needs 8, so it prints as a
    // mantissa and E with a sign and at least two exponent digits.
    EXPECT_EQ(CStr(325.0f), "325");
    EXPECT_EQ(CStr(3392.5f), "3392.5");
    EXPECT_EQ(CStr(0.1f), "0.1");
    EXPECT_EQ(CStr(-2.5f), "-2.5");
    EXPECT_EQ(CStr(1.0f / 3.0f), "0.3333333");
    EXPECT_EQ(CStr(2.0f / 3.0f), "0.6666667");
    EXPECT_EQ(CStr(1234567.0f), "1234567");
    EXPECT_EQ(CStr(12345678.0f), "1.234568E+07");
    // 0.0001 still prints in fixed form, but 0.00001 switches to the exponent form. Negative zero
    // prints as "0".
    EXPECT_EQ(CStr(0.0001f), "0.0001");
    EXPECT_EQ(CStr(0.00001f), "1E-05");
    EXPECT_EQ(CStr(0.0f), "0");
    EXPECT_EQ(CStr(-0.0f), "0");
    EXPECT_EQ(CStr(1e30f), "1E+30");
}

TEST(NumberToText, SinglesFromShortDecimalsReadBackAsTheSameSingle)
{
    // Not every single survives seven digits (1/3 does not), but every one
    // that came from a decimal of up to seven digits must.
    for (float f : {0.1f, 0.7f, 3392.5f, 123.456f, 9999999.0f, 0.015625f, 6.02e23f, 1.000001f, 8.589973e9f}) {
        const float back = CSng(CStr(f));
        EXPECT_EQ(back, f) << CStr(f).toStdString();
    }
}

TEST(NumberToText, DoublesUseAtMostFifteenDigits)
{
    // Fifteen digits hide the binary error in 0.1+0.2. 1e15 needs 16 digits, so it prints in
    // exponent form.
    EXPECT_EQ(CStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(CStr(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(CStr(123456789012345.0), "123456789012345");
    EXPECT_EQ(CStr(1e15), "1E+15");
    EXPECT_EQ(CStr(-1.5e-7), "-1.5E-07");
    EXPECT_EQ(CStr(1e100), "1E+100");
    EXPECT_EQ(CStr(20.5), "20.5");
    EXPECT_EQ(CStr(100.0), "100");
}

TEST(NumberToText, Integers)
{
    EXPECT_EQ(CStr(-5), "-5");
    EXPECT_EQ(CStr(1234567), "1234567");  // never "1,234,567"
    // 9007199254740993 is 2^53+1, which no double can hold. The integer overload keeps every
    // digit.
    EXPECT_EQ(CStr(9007199254740993LL), "9007199254740993");
    EXPECT_EQ(CStr(I16(-32768)), "-32768");
}

TEST(Colour, RedIsTheLowByteThenGreenThenBlueAndPartsAreClamped)
{
    // RGB packs red + green*256 + blue*65536. For example, 1,2,3 gives 1 + 512 + 196608 = 197121.
    EXPECT_EQ(RGB(255, 0, 0), 255);
    EXPECT_EQ(RGB(0, 255, 0), 65280);
    EXPECT_EQ(RGB(0, 0, 255), 16711680);
    EXPECT_EQ(RGB(1, 2, 3), 197121);
    EXPECT_EQ(RGB(255, 255, 0), 65535) << "the score's yellow, &HFFFF";
    EXPECT_EQ(RGB(255, 255, 255), 16777215) << "the pieces' white border, &HFFFFFF";
    EXPECT_EQ(RGB(155, 100, 0), 25755);
    // Each part is clamped to 0..255 first: 300,-5,256 becomes 255,0,255, which gives 255 +
    // 16711680 = 16711935.
    EXPECT_EQ(RGB(300, -5, 256), 16711935);
}

TEST(SixteenBit, EveryStepIsChecked)
{
    // 181² = 32761 fits in 16 bits, while 182² = 33124 does not.
    EXPECT_EQ(I16(181) * I16(181), 32761);
    EXPECT_EQ(ErrorOf([] { I16(182) * I16(182); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { I16(32767) + I16(1); }), 6) << "Overflow";
    // Adding a plain int is checked too.
    EXPECT_EQ(ErrorOf([] { I16(32767) + 1; }), 6);
    EXPECT_EQ(I16(32766) + I16(1), 32767);
    EXPECT_EQ(ErrorOf([] { I16(-32768) - I16(1); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { I16(-32768) * I16(-1); }), ErrOverflow);
    EXPECT_EQ(ErrorOf([] { I16(40000); }), ErrOverflow);
    EXPECT_EQ(I16(-32768).Value(), -32768);

    // Mixed with int: stays checked, and a large int factor cannot wrap.
    I16 size(1258);
    // (28-2)*1258 = 32708, and adding 80 gives 32788, which is out of range. With 1257 the result
    // is 32682 + 80 = 32762.
    EXPECT_EQ(ErrorOf([&] { (I16(28) - 2) * size + 80; }), ErrOverflow);
    EXPECT_EQ((I16(28) - 2) * I16(1257) + 80, 32762);
    // 2 * 2^30 = 2^31 is reported as Overflow instead of wrapping in int.
    EXPECT_EQ(ErrorOf([] { I16(2) * 0x40000000; }), ErrOverflow);
    // An int operand outside the 16-bit range is accepted. Only the result, 30000, has to fit.
    EXPECT_EQ(I16(-10000) + 40000, 30000);
}
