// A form's caption in its window's title on a real X server: a caption of
// any length (a name of many megabytes from a damaged settings file) shows
// as a title the window system takes, cut and ending in an ellipsis, while
// the form's Caption keeps the whole text.
#include "WindowFixture.h"

#include <optional>

namespace {

const QString Ellipsis = QStringLiteral("\u2026");

class Caption : public WindowFixture {
protected:
    // The title the window system has for the window whose title holds the
    // marker, once it is the expected one; the last one seen otherwise.
    static QString TitleOnScreen(const QString& marker, const QString& expected)
    {
        QString seen;
        testenv::WaitUntil(
            [&] {
                const std::optional<testenv::WindowInfo> window = X().WaitForWindow(marker, 20);
                seen = window ? window->title : QString();
                return seen == expected;
            },
            5000);
        return seen;
    }
};

TEST_F(Caption, UpToAThousandCharactersShowWholeLongerOnesCutAndACutNeverSplitsACharacter)
{
    RecordingForm f;
    ASSERT_TRUE(ShowAndWait(f));
    const QString marker = QStringLiteral("Caption length ");

    const QString thousand = marker + QString(1000 - marker.size(), u'a');
    f.Caption = thousand;
    EXPECT_EQ(TitleOnScreen(marker, thousand), thousand);

    const QString longer = thousand + QString(5 * 1024 * 1024, u'b');
    const QString cut = thousand.left(999) + Ellipsis;
    f.Caption = longer;
    EXPECT_EQ(TitleOnScreen(marker, cut), cut);
    EXPECT_TRUE(f.Caption.Get() == longer) << "Caption keeps the whole text";

    // A character outside the first plane takes two places of the text: one
    // that would straddle the cut is left out whole.
    const QString face = QStringLiteral("\U0001F600");
    const QString straddling = marker + QString(998 - marker.size(), u'c') + face + QString(50, u'd');
    ASSERT_EQ(straddling.indexOf(face), 998);  // its halves are the 999th and the 1,000th place
    const QString without = marker + QString(998 - marker.size(), u'c') + Ellipsis;
    f.Caption = straddling;
    EXPECT_EQ(TitleOnScreen(marker, without), without);
    CloseBox(f);
}

}  // namespace
