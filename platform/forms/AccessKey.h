#pragma once
// Access keys: an ampersand in a caption marks the character after it as the
// key that, pressed with Alt, reaches the control; the ampersand is not
// shown, and "&&" shows one ampersand.

#include <QString>

class QKeyEvent;

namespace plat {

// The caption as it is drawn.
QString ShownCaption(const QString& caption);
// Whether the key, pressed with Alt (Shift aside), is the caption's access key.
bool IsAccessKey(const QString& caption, const QKeyEvent& event);

}  // namespace plat
