/*
 * Translates Qt key and mouse events into the numbering of Keys.h. KeyCodeOf gives virtual-key
 * codes and KeyAsciiOf the character typed. ShiftStateOf and MouseButtonOf give bit masks, and
 * IsAccessKey matches Alt with a caption's marked character. Each translation returns 0 for what
 * it has no number for, which Form::HandleKey reads as nothing to raise.
 */
#include "platform/forms/Keys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace plat {

int16_t KeyCodeOf(const QKeyEvent& event)
{
    const int key = event.key();
    // Letters, digits and F1 to F24 are consecutive in both numberings, so an offset maps them:
    // Key_C is Key_A plus 2, giving 65 + 2 = 67.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<int16_t>(vbKeyA + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<int16_t>(vbKey0 + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<int16_t>(vbKeyF1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return vbKeyBack;
    // Shift+Tab arrives as Backtab. It gets Tab's code, and the Shift shows in ShiftStateOf.
    case Qt::Key_Tab: case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return: case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: case Qt::Key_AltGr: return vbKeyMenu;
    case Qt::Key_Pause: return vbKeyPause;
    case Qt::Key_CapsLock: return vbKeyCapital;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    // The comma and full-stop keys keep their codes when shifted.
    case Qt::Key_Comma: case Qt::Key_Less: return vbKeyComma;
    case Qt::Key_Period: case Qt::Key_Greater: return vbKeyPeriod;
    case Qt::Key_Minus: case Qt::Key_Underscore: return vbKeyMinus;
    case Qt::Key_Equal: case Qt::Key_Plus: return vbKeyEquals;
    case Qt::Key_Semicolon: case Qt::Key_Colon: return vbKeySemicolon;
    case Qt::Key_Slash: case Qt::Key_Question: return vbKeySlash;
    // Any other key gives 0, and HandleKey then raises no KeyDown for it.
    default: return 0;
    }
}

int16_t ShiftStateOf(const QKeyEvent& event)
{
    return ShiftStateOf(event.modifiers());
}

int16_t ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    // The masks add up: Ctrl+Shift gives 1 | 2 = 3, and Ctrl+Alt+Shift gives 7.
    int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= vbShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= vbCtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= vbAltMask;
    return shift;
}

int16_t MouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return vbLeftButton;
    case Qt::RightButton: return vbRightButton;
    case Qt::MiddleButton: return vbMiddleButton;
    default: return 0;
    }
}

int16_t KeyAsciiOf(const QKeyEvent& event)
{
    switch (event.key()) {
    // These keys are answered here because their control characters lie below space and would be
    // dropped by the check at the end.
    case Qt::Key_Return: case Qt::Key_Enter: return vbKeyReturn;  // the control characters have the keys' numbers
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab: return vbKeyTab;
    default: break;
    }
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    // Only the first UTF-16 unit counts. Anything above 0x7FFF would turn negative in an int16_t,
    // so it gives 0, as control characters do. For example, 'a' gives 97.
    return c < u' ' || c > 0x7FFF ? 0 : static_cast<int16_t>(c);
}

bool IsAccessKey(const QString& caption, const QKeyEvent& event)
{
    // Shift and the keypad flag are ignored, so Alt+Shift+F still matches. Alt together with Ctrl
    // or Meta never does.
    const Qt::KeyboardModifiers held = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (held != Qt::AltModifier)
        return false;
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    // An empty sequence means the caption marks no character, as with a caption holding only "&&".
    return !mnemonic.isEmpty() && mnemonic[0].key() == Qt::Key(event.key());
}

}  // namespace plat
