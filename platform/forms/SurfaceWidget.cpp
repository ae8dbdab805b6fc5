#include "platform/forms/SurfaceWidget.h"

#include "platform/forms/Container.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace plat {

SurfaceWidget::SurfaceWidget(Container& container, QWidget* parent) : QWidget(parent), container_(container)
{
    // The container paints all of it, so what lies beneath is never redrawn
    // (nor a form's Paint raised) when something on it changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void SurfaceWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    container_.PaintSurface(painter, event->rect());
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event)
{
    container_.SurfacePressed(*event);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event)
{
    container_.SurfaceReleased(*event);
}

}  // namespace plat
