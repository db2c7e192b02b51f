// The adjustment side panel and its handle button: both float over the main window's right edge,
// hidden until an image is shown; the panel slides in and out by the handle. The panel's values
// are previewed in the viewer until its OK makes them an edit of the page or its Cancel puts the
// page back.
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>

#include "adjust/widget_imgproc_sidebar.h"
#include "main_window.h"

namespace qarn::app {

namespace {

constexpr int kSlideMilliseconds = 600;

QPropertyAnimation* geometryAnimation(QWidget* target, QObject* parent) {
    auto* animation = new QPropertyAnimation(target, "geometry", parent);
    animation->setEasingCurve(QEasingCurve::InOutSine);
    animation->setDuration(kSlideMilliseconds);
    return animation;
}

}  // namespace

void MainWindow::buildSideBar() {
    m_sideBar = new Widget_Imgproc_SideBar(this);
    m_sideBar->setObjectName("dialog_sideBar");
    m_sideBar->hide();
    m_pbtn_push = new QPushButton("<<", this);
    m_pbtn_push->setObjectName("m_pbtn_push");
    m_pbtn_push->setGeometry(0, 0, 25, 50);
    m_pbtn_push->hide();
    connect(m_pbtn_push, &QPushButton::clicked, this, &MainWindow::on_m_pbtn_push_clicked);
    connect(m_sideBar, &Widget_Imgproc_SideBar::applyToImage, this,
            &MainWindow::on_dialog_sideBar_applyToImage);
    connect(m_sideBar, &Widget_Imgproc_SideBar::finish, this,
            &MainWindow::on_dialog_sideBar_finish);
    m_sideBarAnimation = geometryAnimation(m_sideBar, this);
    m_pushAnimation = geometryAnimation(m_pbtn_push, this);
    placeSideBar();
}

void MainWindow::placeSideBar() {
    const int W = width(), H = height();
    m_sideBar->move(W, H / 2 - m_sideBar->height() / 2);
    m_pbtn_push->move(W - m_pbtn_push->width(), H / 2 - m_pbtn_push->height() / 2);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!m_sideBar) return;
    if (!m_sideBarShown) {
        placeSideBar();
        return;
    }
    const int W = width(), H = height();
    const int w = m_sideBar->width();
    m_sideBar->move(W - w, H / 2 - m_sideBar->height() / 2);
    m_pbtn_push->move(W - w - m_pbtn_push->width(), H / 2 - m_pbtn_push->height() / 2);
}

void MainWindow::on_m_pbtn_push_clicked() {
    const int W = width(), H = height();
    const int w = m_sideBar->width(), h = m_sideBar->height();
    const int bw = m_pbtn_push->width(), bh = m_pbtn_push->height();
    const QRect panelIn(W - w, H / 2 - h / 2, w, h), panelOut(W, H / 2 - h / 2, w, h);
    const QRect pushIn(W - w - bw, H / 2 - bh / 2, bw, bh), pushOut(W - bw, H / 2 - bh / 2, bw, bh);
    m_sideBarAnimation->stop();
    m_pushAnimation->stop();
    m_sideBarAnimation->setStartValue(m_sideBarShown ? panelIn : panelOut);
    m_sideBarAnimation->setEndValue(m_sideBarShown ? panelOut : panelIn);
    m_pushAnimation->setStartValue(m_sideBarShown ? pushIn : pushOut);
    m_pushAnimation->setEndValue(m_sideBarShown ? pushOut : pushIn);
    m_pbtn_push->setText(m_sideBarShown ? "<<" : ">>");
    m_sideBarAnimation->start();
    m_pushAnimation->start();
    m_sideBarShown = !m_sideBarShown;
    updateActionStatus();
}

void MainWindow::handViewerImageToSideBar() {
    {
        // Resetting the controls for a new base previews nothing: the viewer already shows it.
        const QSignalBlocker quiet(m_sideBar);
        m_sideBar->setImage(m_viewer->getImage());
    }
    m_sideBar->setPanelEnabled(false);
    m_sideBarPreview = false;
}

void MainWindow::on_dialog_sideBar_applyToImage(LumoImage img, int brightness, int contrast,
                                                double gamma, bool enhanceText) {
    LumoImage preview = sideBarAdjustedImage(img, brightness, contrast, gamma, enhanceText);
    if (!preview) return;
    m_viewer->setImage(preview);
    LumoBase_DestroyImage(preview);
    // Only a single-page file can take the result back.
    m_sideBar->setPanelEnabled(m_currPageCount == 1);
    m_sideBarPreview = true;
    updateActionStatus();
    updateImageSizeInfo();
}

void MainWindow::on_dialog_sideBar_finish(bool ok) {
    m_sideBarPreview = false;
    // Cancel: the panel has put its copy back already, and an earlier edit (a turn, say) stays
    // counted.
    if (ok) m_modify = true;
    updateActionStatus();
    if (ok) {
        handViewerImageToSideBar();
        if (m_autoSave) on_act_save_triggered();
    }
    m_sideBar->setPanelEnabled(false);
    if (m_sideBarShown) on_m_pbtn_push_clicked();
}

}  // namespace qarn::app
