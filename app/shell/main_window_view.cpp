// The main window's page navigation and view actions: moving through the page list, the
// viewer's zoom modes, the full-screen view, the thumbnail grid and the page grid's layout, the
// bars and the colour information, and the administrator's cache and log entries.
#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "app_config.h"
#include "dialogs/dialog_open_image_index.h"
#include "fragment/dialog_fragment_layout.h"
#include "fullscreen/dialog_full_screen.h"
#include "main_window.h"

namespace qarn::app {

namespace {

constexpr char kGlobal[] = "global";
constexpr char kFragmentRows[] = "fragment-rows";
constexpr char kFragmentCols[] = "fragment-cols";
constexpr int kDefaultFragmentCells = 2;
constexpr int kThumbDockGrid = 300;
constexpr int kThumbDockStrip = 200;

QString trView(const char* key) { return QCoreApplication::translate("MainWindow", key); }

}  // namespace

void MainWindow::buildPageGrid() {
    m_fragment = new LumoFragment(m_thumbnail, centralWidget());
    m_fragment->setObjectName("m_fragment");
    m_fragment->setGrid(getCfgValueInt(kGlobal, kFragmentRows, kDefaultFragmentCells),
                        getCfgValueInt(kGlobal, kFragmentCols, kDefaultFragmentCells));
    centralWidget()->layout()->addWidget(m_fragment);
    // The viewer keeps the central place until the switch between viewer and grid exists.
    m_fragment->hide();

    m_thumbGridAction->setEnabled(true);
    connect(m_thumbGridAction, &QAction::triggered, this, &MainWindow::on_act_thumbGrid_triggered);
}

// ---- Navigation ------------------------------------------------------------------------------

void MainWindow::goToItem(int index) { m_thumbnail->setCurrItem(index); }

void MainWindow::on_act_first_triggered() {
    if (m_thumbnail->getItemCount() > 0 && m_thumbnail->getCurrItemIndex() != 0) goToItem(0);
}

void MainWindow::on_act_previous_triggered() {
    const int n = m_thumbnail->getItemCount(), c = m_thumbnail->getCurrItemIndex();
    if (n <= 0) return;
    if (c == -1)
        goToItem(0);
    else if (c > 0)
        goToItem(c - 1);
}

void MainWindow::on_act_next_triggered() {
    const int n = m_thumbnail->getItemCount(), c = m_thumbnail->getCurrItemIndex();
    if (n <= 0) return;
    if (c == -1)
        goToItem(0);
    else if (c < n - 1)
        goToItem(c + 1);
}

void MainWindow::on_act_last_triggered() {
    const int n = m_thumbnail->getItemCount();
    if (n > 0 && m_thumbnail->getCurrItemIndex() != n - 1) goToItem(n - 1);
}

void MainWindow::on_act_openPageNum_triggered() {
    const int n = m_thumbnail->getItemCount(), c = m_thumbnail->getCurrItemIndex();
    if (n == 0) return;
    Dialog_OpenImageIndex dialog(n, c == -1 ? 0 : c, this);
    if (dialog.exec() == QDialog::Accepted) goToItem(dialog.getIndex());
}

// ---- Viewer ----------------------------------------------------------------------------------

void MainWindow::on_act_zoomIn_triggered() { m_viewer->zoomIn(); }
void MainWindow::on_act_zoomOut_triggered() { m_viewer->zoomOut(); }
void MainWindow::on_act_fitWindowSize_triggered() { m_viewer->fitWindowSize(); }
void MainWindow::on_act_fitWindowWidth_triggered() { m_viewer->fitWindowWidth(); }
void MainWindow::on_act_realSize_triggered() { m_viewer->realSize(); }

void MainWindow::on_act_colorInfo_triggered(bool checked) {
    m_viewer->enableColorInfo(checked);
    showStatus(checked ? trView("colorInfo enabled") : trView("colorInfo disenabled"), false);
}

// ---- Full screen -----------------------------------------------------------------------------

void MainWindow::on_act_fullscreen_triggered() {
    const int c = m_thumbnail->getCurrItemIndex();
    if (m_thumbnail->getItemCount() == 0 || c == -1 || m_dlgFullScreen) return;
    std::vector<LumoThumbItemInfo> infos;
    m_thumbnail->getItemInfos(infos);
    m_dlgFullScreen = new Dialog_FullScreen(this, infos, c);
    hide();
}

void MainWindow::showAfterFullScreen() {
    show();
    if (!m_dlgFullScreen) return;
    // The call comes from one of the dialog's own slots (Escape arrives inside its viewer's key
    // handler): it goes once control is back in the event loop.
    m_dlgFullScreen->hide();
    m_dlgFullScreen->deleteLater();
    m_dlgFullScreen = nullptr;
}

// ---- Thumbnail grid and page grid --------------------------------------------------------------

void MainWindow::on_act_thumbGrid_triggered(bool checked) {
    m_thumbnail->setLayoutType(checked ? LumoThumbnail::Grid : LumoThumbnail::VerticalStrip);
    resizeDocks({m_dock}, {checked ? kThumbDockGrid : kThumbDockStrip}, Qt::Horizontal);
}

void MainWindow::setPageGrid(int rows, int cols) {
    if (!m_fragment->setGrid(rows, cols)) return;
    saveCfgValueInt(kGlobal, kFragmentRows, rows);
    saveCfgValueInt(kGlobal, kFragmentCols, cols);
}

void MainWindow::on_act_frag1x1_triggered() { setPageGrid(1, 1); }
void MainWindow::on_act_frag2x2_triggered() { setPageGrid(2, 2); }
void MainWindow::on_act_frag4x4_triggered() { setPageGrid(4, 4); }

void MainWindow::on_act_fragCustom_triggered() {
    Dialog_FragmentLayout dialog(m_fragment->getRows(), m_fragment->getCols(), this);
    if (dialog.exec() == QDialog::Accepted) setPageGrid(dialog.getRows(), dialog.getCols());
}

// ---- Bars ------------------------------------------------------------------------------------

void MainWindow::on_act_toolBar_triggered(bool checked) {
    if (auto* bar = findChild<QToolBar*>("toolBar")) bar->setVisible(checked);
    showStatus(checked ? trView("toolBar displayed") : trView("toolBar hidden"), false);
}

void MainWindow::on_act_statusBar_triggered(bool checked) {
    statusBar()->setVisible(checked);
    // Written even while the bar is hidden, so that it is there when the bar comes back.
    showStatus(checked ? trView("statusBar displayed") : trView("statusBar hidden"), false);
}

void MainWindow::on_act_thumbnailBar_triggered(bool checked) {
    m_dock->setVisible(checked);
    showStatus(checked ? trView("thumbnailBar enabled") : trView("thumbnailBar hidden"), false);
}

}  // namespace qarn::app
