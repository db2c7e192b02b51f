// The one widget of the main window's status bar: the status message, the page position, the
// viewed image's size, the mouse position over the viewer and a zoom control made of the main
// window's zoom actions around the zoom percentage. It keeps no state beyond its labels.
#ifndef QARN_APP_SHELL_STATUS_BAR_H
#define QARN_APP_SHELL_STATUS_BAR_H

#include <QWidget>

class QAction;
class QLabel;
class QToolBar;

namespace qarn::app {

class Widget_StatusBar : public QWidget {
    Q_OBJECT
public:
    Widget_StatusBar(QAction* zoomIn, QAction* zoomOut, QWidget* parent);
    ~Widget_StatusBar() override;

    // Red when error is set, black otherwise: every message sets its own colour.
    void setStatusInfo(const QString& text, bool error);
    void setPageInfo(int count, int index);
    void setImageSize(int width, int height, int bits);
    void setMousePos(int x, int y);
    void setZoom(double scale);

    QString statusText() const;
    bool statusIsError() const { return m_error; }

signals:
    void statusInfoDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* lbl_devSts;
    QLabel* lbl_page;
    QLabel* lbl_size;
    QLabel* lbl_mousePos;
    QLabel* m_zoomLabel;
    QToolBar* m_zoomBar;
    bool m_error = false;
    QString m_statusText;  // whole; the label shows it elided to its room
    void showStatusText();
};

}  // namespace qarn::app

#endif
