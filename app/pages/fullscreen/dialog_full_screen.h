// The full-screen view: the pages of the page list one at a time in a frameless full-screen
// window, with an exit button and the file step buttons floating over the page. They fade out a
// second after the mouse last moved and come back when it moves. Escape, the exit button and the
// window manager's close hand control back to the host, which shows itself again and releases
// the dialog.
#ifndef QARN_PAGES_DIALOG_FULL_SCREEN_H
#define QARN_PAGES_DIALOG_FULL_SCREEN_H

#include <QDialog>
#include <QTimer>
#include <vector>

#include "pagelist/lumo_thumb_item_info.h"

class LumoViewer;
class PageDialogHost;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QPushButton;

class Dialog_FullScreen : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHideDelayMs = 1000;
    static constexpr int kFadeMs = 4000;
    static constexpr double kShownOpacity = 0.7;

    // Made without a parent and shown full screen at once, with the page at current.
    Dialog_FullScreen(PageDialogHost* host, const std::vector<LumoThumbItemInfo>& items,
                      int current);
    ~Dialog_FullScreen() override;

    int currentIndex() const { return current_; }
    LumoViewer* viewer() const { return viewer_; }
    QPushButton* exitButton() const { return exit_; }
    QPushButton* prevPageButton() const { return prevPage_; }
    QPushButton* nextPageButton() const { return nextPage_; }
    QPushButton* prevButton() const { return prev_; }
    QPushButton* nextButton() const { return next_; }
    QTimer* hideTimer() { return &hideTimer_; }
    QPropertyAnimation* controlAnimation() const { return controlAnimation_; }
    QPropertyAnimation* exitAnimation() const { return exitAnimation_; }
    QGraphicsOpacityEffect* controlFade() const { return controlFade_; }
    QGraphicsOpacityEffect* exitFade() const { return exitFade_; }

public slots:
    void on_btn_exit_clicked();
    void on_btn_prePage_clicked();
    void on_btn_nextPage_clicked();
    void on_btn_pre_clicked();
    void on_btn_next_clicked();
    void on_hide();
    void on_escape();
    void on_mousePos(int x, int y);

protected:
    // The host's window is hidden meanwhile: closed without it, this would be the last window
    // and the application would quit.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void showCurrentPage();
    void showControls(double opacity);

    PageDialogHost* host_;
    std::vector<LumoThumbItemInfo> items_;
    int current_ = -1;
    QTimer hideTimer_;
    // Set on their widgets, which own them from then on.
    QGraphicsOpacityEffect* controlFade_ = nullptr;
    QGraphicsOpacityEffect* exitFade_ = nullptr;
    QPropertyAnimation* controlAnimation_ = nullptr;
    QPropertyAnimation* exitAnimation_ = nullptr;
    LumoViewer* viewer_ = nullptr;
    QWidget* controls_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPushButton* prevPage_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* nextPage_ = nullptr;
};

#endif
