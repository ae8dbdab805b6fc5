// Keys as a form hears them when they are pressed on the keyboard of a real
// X server: the desktop's key codes (the numbers the game's key table and
// settings hold), the shift mask, and the characters typed.
#include "ControlsFixture.h"

#include "platform/forms/Keys.h"

#include <utility>
#include <vector>

namespace {

// Records each key-down as its code and shift mask, and each typed character, so the tests can
// read back what the form heard.
class KeyForm : public plat::Form {
public:
    KeyForm() : plat::Form(QStringLiteral("frmKeys")) {}
    std::vector<std::pair<int, int>> downs;  // key code, shift mask
    std::vector<int> typed;

protected:
    void Design() override
    {
        Caption = QStringLiteral("Keys");
        SetClientSize(4800, 3600);
    }
    // KeyCode is only recorded and left as it came, so the key goes on unchanged.
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift) override { downs.emplace_back(KeyCode, Shift); }
    void Form_KeyPress(int16_t& KeyAscii) override { typed.push_back(KeyAscii); }
};

class Keys : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        form.Load();
        ShowActive(form);
    }
    void TearDown() override
    {
        // Unloads before the fixture's own teardown, the reverse of the order in SetUp.
        form.Unload();
        ControlsTest::TearDown();
    }

    // Presses a key (by its X name) with the named keys held, and gives the
    // code and shift mask of the last key-down the form heard.
    std::pair<int, int> Press(const char* key, std::initializer_list<const char*> held = {})
    {
        // Both lists are cleared so that what is read afterwards comes from this press alone.
        form.downs.clear();
        form.typed.clear();
        for (const char* h : held)
            X().HoldKey(h, true);
        X().PressKey(key);
        // The held keys are let go again, or Shift or Ctrl would still be down for the next Press.
        for (const char* h : held)
            X().HoldKey(h, false);
        // Waits until the X events have reached the form before downs is read; the key name labels
        // any failure.
        EXPECT_TRUE(testenv::X11Application::WaitForIdle()) << key;
        // The last key-down is taken because held keys raise key-downs of their own, e.g. Shift_L
        // gives 16 before comma gives 188. If nothing was heard, {0, -1} is returned, a mask no
        // real key gives, so the comparison fails visibly.
        return form.downs.empty() ? std::pair{0, -1} : form.downs.back();
    }

    KeyForm form;
};

TEST_F(Keys, TheGamesKeysHaveTheDesktopsCodes)
{
    const std::vector<std::pair<const char*, int>> keys{
        {"Left", 37}, {"Up", 38},     {"Right", 39}, {"Down", 40}, {"Alt_L", 18}, {"space", 32},
        {"comma", 188}, {"period", 190}, {"x", 88},  {"z", 90},    {"c", 67},     {"m", 77},
    };
    for (const auto& [key, code] : keys)
        EXPECT_EQ(Press(key).first, code) << key;
}

TEST_F(Keys, LettersDigitsAndControlKeysHaveTheDesktopsCodes)
{
    // Letters give their upper-case code even unshifted ("a" is 65), and Return and KP_Enter share
    // 13.
    const std::vector<std::pair<const char*, int>> keys{
        {"a", 65}, {"b", 66}, {"c", 67}, {"d", 68}, {"e", 69}, {"f", 70}, {"g", 71}, {"h", 72}, {"i", 73},
        {"j", 74}, {"k", 75}, {"l", 76}, {"m", 77}, {"n", 78}, {"o", 79}, {"p", 80}, {"q", 81}, {"r", 82},
        {"s", 83}, {"t", 84}, {"u", 85}, {"v", 86}, {"w", 87}, {"x", 88}, {"y", 89}, {"z", 90},
        {"0", 48}, {"1", 49}, {"2", 50}, {"3", 51}, {"4", 52}, {"5", 53}, {"6", 54}, {"7", 55}, {"8", 56}, {"9", 57},
        {"Return", 13}, {"KP_Enter", 13}, {"Escape", 27}, {"BackSpace", 8}, {"Tab", 9}, {"Home", 36}, {"End", 35},
        {"Prior", 33}, {"Next", 34}, {"Insert", 45}, {"Delete", 46}, {"F1", 112}, {"F12", 123},
        {"minus", 189}, {"equal", 187}, {"semicolon", 186}, {"slash", 191}, {"Shift_L", 16}, {"Control_L", 17},
    };
    for (const auto& [key, code] : keys)
        EXPECT_EQ(Press(key).first, code) << key;
}

TEST_F(Keys, ShiftedKeysKeepTheirCodesAndTheShiftMaskSaysWhatIsHeld)
{
    // The mask is a set of bits: Shift is 1, Ctrl is 2, so both held give 3, as for Left below.
    EXPECT_EQ(Press("comma", {"Shift_L"}), std::pair(188, 1)) << "Shift+comma types '<'";
    EXPECT_EQ(Press("period", {"Shift_L"}), std::pair(190, 1));
    EXPECT_EQ(Press("z", {"Shift_L"}), std::pair(90, 1)) << "Shift+Z is Z";
    EXPECT_EQ(Press("x", {"Control_L"}), std::pair(88, 2));
    EXPECT_EQ(Press("Left", {"Shift_L", "Control_L"}), std::pair(37, 3));
    EXPECT_EQ(Press("Left"), std::pair(37, 0));
}

TEST_F(Keys, KeyPressGivesTheCharacterTypedAndControlKeysTheirOwnNumbers)
{
    // KeyPress tells case apart where KeyDown does not: "a" types 97, Shift+a types 65, while the
    // key-down is 65 both times.
    Press("a");
    EXPECT_EQ(form.typed, std::vector<int>{97});
    Press("a", {"Shift_L"});
    EXPECT_EQ(form.typed, std::vector<int>{65});
    Press("space");
    EXPECT_EQ(form.typed, std::vector<int>{32});
    Press("Return");
    EXPECT_EQ(form.typed, std::vector<int>{13});
    Press("Escape");
    EXPECT_EQ(form.typed, std::vector<int>{27});
    Press("BackSpace");
    EXPECT_EQ(form.typed, std::vector<int>{8});
    // Each Press clears typed first, so an empty list means this press typed nothing.
    Press("c", {"Control_L"});
    EXPECT_TRUE(form.typed.empty()) << "Ctrl+C types no character";
    Press("Left");
    EXPECT_TRUE(form.typed.empty()) << "an arrow types no character";
}

}  // namespace
