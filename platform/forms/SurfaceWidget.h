#pragma once
// The widget of a container (a form's client area, a frame, a picture box):
// its container paints it, windowless controls and all, and takes the mouse
// on it. Windowed controls in the container sit on it.

#include <QWidget>

namespace plat {

class Container;

class SurfaceWidget : public QWidget {
public:
    SurfaceWidget(Container& container, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Taken here, so that a press on a frame or box never reaches what lies
    // beneath it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Container& container_;
};

}  // namespace plat
