// The page list: the application's working set of pages as one ordered list of items, drawn as
// thumbnails in a strip or a grid with its own overlay scroll bars. Pictures are decoded on
// three base-library thread pools (new items and size changes; reloads; page-grid pictures); the
// workers' signals carrying the task hand them to the GUI thread without a lock. Adding many new
// files and the timer's check of a long list's files go on from the event loop in slices of a few
// milliseconds, so the GUI thread is never held long.
#ifndef QARN_PAGES_LUMO_THUMBNAIL_H
#define QARN_PAGES_LUMO_THUMBNAIL_H

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "pagelist/lumo_thumb_item_info.h"
#include "pagelist/overlay_scroll_bars.h"
#include "pagelist/thumb_decode.h"

class DecodedPictures;
class QMimeData;

// What a drag of the selected items carries: the picture under the cursor (the first ten
// selected pictures stacked, with the number of selected items), its hot spot and the files.
struct ThumbDragContent {
    QPixmap pixmap;
    QPoint hotSpot;
    QList<QUrl> urls;
    int pictures = 0;  // pictures stacked
    QString label;     // the number drawn over them
};

class LumoThumbnail : public QWidget {
    Q_OBJECT

public:
    // Layouts: a horizontal strip, a vertical strip (the thumbnail bar), a grid of columns.
    enum LayoutType { HorizontalStrip = 0, VerticalStrip = 1, Grid = 2 };

    explicit LumoThumbnail(QWidget* parent = nullptr);
    ~LumoThumbnail() override;

    // Adding: one item per page of every existing, readable file, at the insert position. Files
    // none of whose pages are listed yet are read and added in slices: the call adds the first
    // of them and returns, the rest follow from the event loop in order at the insert position,
    // the last added page becoming current once all are in. Counts, indexes, the current item
    // and the selection describe the list as it stands; every change of the list, a press or key
    // on it, and the queries by file (infos, cache items, findItem) first add all that waits.
    bool addItems(const std::vector<QString>& fileNames);
    bool addItem(const QString& fileName);
    bool addItemFiles(const std::vector<ThumbFileInfo>& records, bool moveExisting);
    // Whether files of an add still wait for their slice; adding them all now.
    bool isAddPending() const;
    void completeAdds();

    // Order.
    bool sortItems();
    bool moveItem(int from, int to);
    bool moveItems(const std::vector<int>& indexes);

    // Removal; with deleteFiles a removed item's file goes too unless another item refers to it.
    bool removeItems(const std::vector<int>& indexes, bool deleteFiles);
    bool removeItemFiles(const ThumbItemFileList& items, bool deleteFiles);
    bool removeItemFile(const QString& fileName, int pageIndex, bool deleteFiles);
    bool removeAllItems(bool deleteFiles);

    bool setCurrItem(int index);
    bool setInsertPos(int position);  // -1: after the last item
    bool setCacheFolder(const QString& path);

    // Pointing an item at another file record; with reload its picture is decoded again.
    bool updateItem(int index, const ThumbFileInfo& record, bool reload);
    bool updateItemFile(const QString& fileName, int pageIndex, const ThumbFileInfo& record,
                        bool reload);

    // Renewing pictures of changed files; items whose files are gone are dropped.
    bool refreshItems(const std::vector<int>& indexes, bool force);
    bool refreshItemFiles(const ThumbItemFileList& items, bool force);
    bool refreshItem(const QString& fileName, int pageIndex, bool force);
    bool checkItemFiles(bool force);

    bool setItemSize(int size);  // 60 to 240
    bool setLayoutType(int type);

    // Getters, never refused.
    int getItemCount() const;
    int getCurrItemIndex() const;
    int getInsertPos() const;
    int getAnchorIndex() const;
    int getItemSize() const;
    int getLayoutType() const;
    QString getCacheFolder() const;
    bool getItemInfo(int index, LumoThumbItemInfo& info) const;
    bool getCurrItemInfo(LumoThumbItemInfo& info) const;
    void getItemInfos(std::vector<LumoThumbItemInfo>& infos) const;
    void getSelectedItemIndexs(std::vector<int>& indexes) const;
    void getSelectedItemInfos(std::vector<LumoThumbItemInfo>& infos) const;
    void getCacheItemIndexs(std::vector<int>& indexes) const;
    void getSelectedCacheItemIndexs(std::vector<int>& indexes) const;
    int findItem(const QString& fileName, int pageIndex) const;
    bool isCacheItem(const QString& fileName, int pageIndex) const;
    bool isItemSelected(int index) const;

    // Whether a pointer gesture holds the list; model operations are refused meanwhile.
    bool isBusy() const;

    // Geometry, in widget coordinates (for the page grid, the input handling and checks).
    QRect itemRect(int index) const;
    QRect insertMarkRect(int position) const;
    int hitTestItem(const QPoint& point) const;
    int hitTestInsertMark(const QPoint& point) const;
    ScrollPart hitTestScrollPart(const QPoint& point) const;
    ScrolledRect contentRect() const;
    bool isLayoutComputed() const;
    bool isFileCheckRunning() const;
    const OverlayScrollBars& scrollBars() const;
    // The picture an item shows now: its decoded thumbnail, or a null picture until it arrives.
    QImage itemThumbImage(int index) const;
    // Whether the item still waits for its thumbnail decode.
    bool isItemDecoding(int index) const;

    // Input (thumbnail_input.cpp): the drag of the selected items, and where a drop at the
    // point would insert (-1 for an empty list) with the mark drawn there.
    ThumbDragContent makeDragContent() const;
    static QMimeData* makeDragMimeData(const ThumbDragContent& content);
    int dropPositionAt(const QPoint& point, QRect* mark) const;
    int getDropPos() const { return dropPos_; }
    bool isRubberBandActive() const { return rubberBand_; }
    QRect rubberBandRect() const { return rubberRect_; }

    // Renews the page-grid pictures of the items on the shown page-grid page.
    void updateFragmentItems(bool force);

    // The page grid showing this list (one at most): attaching it, its page size (rows x
    // columns) and picture box, and detaching it, which drops every page-grid picture.
    void attachFragment(QWidget* fragment);
    void detachFragment(QWidget* fragment);
    void setFragmentLayout(int pageSize, const QSize& pictureBox);
    QWidget* fragment() const { return fragment_; }
    // The first index of the shown page-grid page; -1 when none.
    int getFragmentFirst() const { return fragmentFirst_; }
    // An item's page-grid picture; null until it arrives or when off the shown page.
    QImage itemFragmentImage(int index) const;
    bool isItemFragmentDecoding(int index) const;

signals:
    void itemFileModified(int index, LumoThumbItemInfo itemInfo);
    void itemInfosChanged(std::vector<LumoThumbItemInfo> oldInfos,
                          std::vector<LumoThumbItemInfo> newInfos);
    void insertPosChanged(int oldPos, int newPos);
    void itemCountChanged(int oldCount, int newCount);
    void curItemIndexChanged(int oldIndex, int newIndex);
    void curItemInfoChanged(LumoThumbItemInfo oldItemInfo, LumoThumbItemInfo newItemInfo);
    void selectedItemsIndexsChanged(std::vector<int> oldIndexs, std::vector<int> newIndexs);
    void selectedItemsInfosChanged(std::vector<LumoThumbItemInfo> oldItemInfos,
                                   std::vector<LumoThumbItemInfo> newItemInfos);
    void dropFiles(const QObject* source, std::vector<QString> fileNames);
    void contextMenu(int index, LumoThumbItemInfo itemInfo);
    void itemDoubleClicked(int index, LumoThumbItemInfo itemInfo);
    void keyDeleteDown();
    void itemUpdate(LUMOTHREADPOOLTASK task, QImage image);
    void fragmentUpdate(LUMOTHREADPOOLTASK task, QImage image);

public slots:
    void on_itemInfosChanged(std::vector<LumoThumbItemInfo> oldInfos,
                             std::vector<LumoThumbItemInfo> newInfos);
    void on_curItemIndexChanged(int oldIndex, int newIndex);
    void on_itemUpdate(LUMOTHREADPOOLTASK task, QImage image);
    void on_fragmentUpdate(LUMOTHREADPOOLTASK task, QImage image);

protected:
    // The user's answers to the already-loaded questions and the notes; a test replaces them.
    virtual bool askYesNo(const QString& text);
    virtual void showNote(const QString& text);

    // Runs a drag of the selected items (a QDrag with the copy action); a test replaces it.
    virtual void startDrag(const ThumbDragContent& content);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct ThumbItem;
    struct Snapshot;
    // A file of an add still to be listed: its pages once read, and the next one to insert.
    struct PendingFile {
        QString name;            // cleaned
        bool startsAdd = false;  // the first file of an add: the selection starts afresh there
        bool read = false;
        std::vector<ThumbFileInfo> records;
        size_t next = 0;
    };
    // The tests' way to states no public call reaches (a current item of -1 with an anchor).
    friend struct LumoThumbnailTestAccess;

    Snapshot snapshot() const;
    void emitChanges(const Snapshot& before);
    bool sameIdentity(const ThumbItem& item, const QString& cleanName, int pageIndex) const;
    int findIdentity(const QString& cleanName, int pageIndex) const;
    bool isCacheFile(const QString& fileName) const;
    std::vector<int> validUniqueIndexes(const std::vector<int>& indexes) const;
    std::vector<int> indexesOf(const ThumbItemFileList& items) const;
    void collectInfos(std::vector<LumoThumbItemInfo>& infos, bool selectedOnly) const;

    // Slicing an add (lumo_thumbnail.cpp).
    bool touchesListedFiles(const std::vector<QString>& names) const;
    bool queueFiles(const std::vector<QString>& names);
    // At least minFiles whole files, then more while the budget lasts (-1: all that waits).
    void runAddSlice(size_t minFiles, int budgetMs);
    void insertNewItem(const ThumbFileInfo& record, const QString& cleanName, int position);
    void dropPendingAdds();
    // The queries by file see every page added: they complete what waits (the pages count as
    // listed already, so the list does not change in meaning).
    void settleAdds() const;
    // Completes the adds for a call that names items by index as the caller saw the list: the
    // pages go in at the insert position, so the indexes at or after it move up past them.
    void completeAddsKeeping(std::vector<int>& indexes);

    void startThumbTask(ThumbItem& item, LumoThreadPool pool);
    void startFragmentTask(ThumbItem& item);
    void cancelTask(LumoThreadPoolTask& task);
    void cancelTasks(ThumbItem& item);
    void finishTask(LUMOTHREADPOOLTASK task);
    bool onFragmentPage(int index) const;

    void eraseItem(int index);
    void deleteFileUnlessShared(int index);
    void afterRemoval();
    bool refreshIndexes(std::vector<int> indexes, bool force);
    void startFileTimer();
    void stopFileTimer();
    // Checks one item's file: false when it is gone and the item with it (the snapshot, when
    // asked for and not yet taken, is taken before).
    bool checkItemFile(int index, bool force, std::unique_ptr<Snapshot>* before);
    void runCheckSlice();
    // Keeps the zero-interval timer of the slices running while an add or a check goes on.
    void scheduleSlices();

    QSize contentSize(int count, bool& hBar, bool& vBar) const;
    void recomputeLayout(bool markComputed);
    void clampContent();
    void shiftContent(double dx, double dy);
    void extendContentToSize();
    void scrollRectIntoView(const QRect& rect);
    void scrollCurrentIntoView();
    void refreshHover();
    int viewportWidth() const;
    int viewportHeight() const;

    // Input (thumbnail_input.cpp).
    void resetGesture();
    void resetPress();
    void selectRange(int from, int to);
    void selectOnly(int index);
    bool handleNavigationKey(int key, Qt::KeyboardModifiers modifiers);
    void zoomBy(bool in);
    int gridColumns() const;

    std::vector<ThumbItem*> items_;
    int insertPos_ = -1;
    int currIndex_ = -1;
    int anchorIndex_ = -1;
    QString cacheFolder_;
    int itemSize_ = 160;
    int layoutType_ = Grid;
    ScrolledRect content_;
    bool layoutComputed_ = false;
    OverlayScrollBars bars_;
    int pressedItem_ = -1;  // as painted
    int hoveredItem_ = -1;
    int hoveredInsertMark_ = -1;
    int pressedInsertMark_ = -1;  // as painted (kept, not drawn)
    // The press of a gesture: its item and insert mark, buttons and modifiers, its state (0 none,
    // 1 on a selected item: a drag may start, 2 on empty space: a rubber band may start) and
    // position. The last mouse position of a slider drag is bars_.pressPoint.
    int pressItem_ = -1;
    int pressInsertMark_ = -1;
    Qt::MouseButtons pressButtons_ = Qt::NoButton;
    Qt::KeyboardModifiers pressModifiers_ = Qt::NoModifier;
    int pressState_ = 0;
    QPoint pressPos_;
    bool ownDragRunning_ = false;
    bool dragOver_ = false;
    QRect dropMark_;
    int dropPos_ = -1;
    bool rubberBand_ = false;
    QPoint rubberStart_;
    QRect rubberRect_;
    bool mouseInside_ = false;
    int fileTimerId_ = -1;
    std::deque<PendingFile> pending_;
    QSet<QString> pendingNames_;  // case-folded
    int sliceTimerId_ = -1;
    int checkNext_ = -1;    // the timer's file check: the next item to check, -1 when none runs
    bool slicing_ = false;  // a slice is under way (its signals are going out)
    QImage defaultImage_;
    QImage cacheMark_;
    // Made before the pools and kept until they are gone: their workers put pictures in it.
    std::unique_ptr<DecodedPictures> pictures_;
    LumoThreadPool newPool_ = nullptr;
    LumoThreadPool reloadPool_ = nullptr;
    LumoThreadPool fragmentPool_ = nullptr;
    // Cancelled tasks that were already running: their pictures come back to no item.
    std::set<LumoThreadPoolTask> orphans_;
    // The tasks whose pictures came last, oldest first: each is destroyed once many more have
    // come (or with the list).
    std::deque<LumoThreadPoolTask> delivered_;
    QWidget* fragment_ = nullptr;  // the page grid, once one is attached
    int fragmentFirst_ = -1;
    int fragmentPageSize_ = 1;
    QSize fragmentBox_;
};

#endif
