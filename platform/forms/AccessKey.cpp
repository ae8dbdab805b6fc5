#include "platform/forms/AccessKey.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace plat {

QString ShownCaption(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An ampersand stands for the character after it: the access key, or
        // in "&&" the ampersand itself.
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        shown += caption[i];
    }
    return shown;
}

bool IsAccessKey(const QString& caption, const QKeyEvent& event)
{
    const Qt::KeyboardModifiers held = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (held != Qt::AltModifier)
        return false;
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    return !mnemonic.isEmpty() && mnemonic[0].key() == Qt::Key(event.key());
}

}  // namespace plat
