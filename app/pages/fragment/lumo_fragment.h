// The page grid: rows x columns pages of one page list at once, each cell with a caption and a
// larger picture, paged by whole grids with a drawn vertical scroll bar. It has no list of its
// own: it shows the list's items, follows the list's current item and moves it when the user
// scrolls or clicks.
#ifndef QARN_PAGES_LUMO_FRAGMENT_H
#define QARN_PAGES_LUMO_FRAGMENT_H

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

#include "pagelist/lumo_thumb_item_info.h"

class LumoThumbnail;

class LumoFragment : public QWidget {
    Q_OBJECT
public:
    // The parts of the scroll bar.
    enum Part { NoPart = 0, Track = 1, Slider = 2, UpButton = 3, DownButton = 4 };
    static constexpr int kBar = 16;
    static constexpr int kMinSlider = 20;
    static constexpr int kMaxCells = 6;

    LumoFragment(LumoThumbnail* list, QWidget* parent = nullptr);
    ~LumoFragment() override;

    // Rows and columns, each 1 to 6; false outside that range (nothing changes).
    bool setGrid(int rows, int cols);
    int getRows() const { return rows_; }
    int getCols() const { return cols_; }

    // Geometry, in widget coordinates.
    bool isScrollBarShown() const;
    int cellWidth() const;
    int rowPitch() const;
    QRect cellRect(int row, int col) const;  // the clickable rectangle
    QRect pictureRect(int row, int col) const;
    QRect upButtonRect() const;
    QRect downButtonRect() const;
    QRect trackRect() const;
    QRect sliderRect() const;
    int hitTestCell(const QPoint& point) const;
    // The part under the point; the pressed-part and mouse-inside conditions only when asked.
    int hitTestPart(const QPoint& point, bool whileIdleOnly = true) const;
    int pressedPart() const { return pressedPart_; }

signals:
    void contextMenu(int index, LumoThumbItemInfo itemInfo);
    void itemDoubleClicked(int index, LumoThumbItemInfo itemInfo);
    void dropFiles(const QObject* source, std::vector<QString> fileNames);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int pageSize() const { return rows_ * cols_; }
    int itemCount() const;
    int firstIndex() const;
    int pageCount() const;
    void reloadDefaultPicture();
    void applyLayout(bool force);
    void pageUp();
    void pageDown();
    void paintScrollBar(QPainter& painter) const;
    LumoThumbItemInfo infoAt(int index) const;

    QPointer<LumoThumbnail> list_;
    int rows_ = 0;
    int cols_ = 0;
    QImage defaultSource_;
    QImage defaultPicture_;
    QImage upPics_[3], downPics_[3], sliderPics_[3], trackPic_;
    bool mouseInside_ = false;
    int hotPart_ = NoPart;
    int pressedPart_ = NoPart;
    int pressY_ = -1;
    int pressCurrent_ = -1;
};

#endif
