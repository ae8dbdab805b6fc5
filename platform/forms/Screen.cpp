/*
 * Gives the primary screen's virtual desktop, spanning all its screens, in twips.
 */
#include "platform/forms/Screen.h"

#include "platform/forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace plat {

namespace {
QSize DesktopPixels()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, QSize() is -1 by -1.
    return screen ? screen->virtualSize() : QSize();
}
}  // namespace

float Screen::Width()
{
    return ToTwips(DesktopPixels().width());
}

float Screen::Height()
{
    return ToTwips(DesktopPixels().height());
}

}  // namespace plat
