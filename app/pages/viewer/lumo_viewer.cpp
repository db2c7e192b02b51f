#include "viewer/lumo_viewer.h"

LumoViewer::LumoViewer(QWidget* parent) : QWidget(parent) {}
LumoViewer::~LumoViewer() = default;
bool LumoViewer::setImage(LumoImage) { return false; }
LumoImage LumoViewer::getImage() const { return image_; }
bool LumoViewer::setSmoothRender(bool) { return false; }
bool LumoViewer::enableColorInfo(bool) { return false; }
bool LumoViewer::fitWindowSize() { return false; }
bool LumoViewer::fitWindowWidth() { return false; }
bool LumoViewer::realSize() { return false; }
bool LumoViewer::zoomIn(const QPoint*) { return false; }
bool LumoViewer::zoomOut(const QPoint*) { return false; }
bool LumoViewer::rotateLeft() { return false; }
bool LumoViewer::rotateRight() { return false; }
bool LumoViewer::rotate180() { return false; }
double LumoViewer::scale() const { return 0; }
ScrolledRect LumoViewer::imageRect() const { return ScrolledRect(); }
bool LumoViewer::isImageRectValid() const { return false; }
const OverlayScrollBars& LumoViewer::scrollBars() const { return bars_; }
bool LumoViewer::isInteracting() const { return false; }
void LumoViewer::mousePressEvent(QMouseEvent*) {}
void LumoViewer::mouseReleaseEvent(QMouseEvent*) {}
void LumoViewer::mouseDoubleClickEvent(QMouseEvent*) {}
void LumoViewer::mouseMoveEvent(QMouseEvent*) {}
void LumoViewer::wheelEvent(QWheelEvent*) {}
void LumoViewer::keyPressEvent(QKeyEvent*) {}
void LumoViewer::enterEvent(QEvent*) {}
void LumoViewer::leaveEvent(QEvent*) {}
void LumoViewer::paintEvent(QPaintEvent*) {}
void LumoViewer::resizeEvent(QResizeEvent*) {}
void LumoViewer::dragEnterEvent(QDragEnterEvent*) {}
void LumoViewer::dragMoveEvent(QDragMoveEvent*) {}
void LumoViewer::dragLeaveEvent(QDragLeaveEvent*) {}
void LumoViewer::dropEvent(QDropEvent*) {}
