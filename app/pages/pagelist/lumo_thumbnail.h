// The page list: the application's working set of pages as one ordered list of items, drawn as
// thumbnails in a strip or a grid with its own overlay scroll bars. Pictures are decoded on
// three base-library thread pools of one worker each (new items and size changes; reloads;
// page-grid pictures) and come back to the GUI thread as queued signals carrying the task.
#ifndef QARN_PAGES_LUMO_THUMBNAIL_H
#define QARN_PAGES_LUMO_THUMBNAIL_H

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <set>
#include <vector>

#include "pagelist/lumo_thumb_item_info.h"
#include "pagelist/overlay_scroll_bars.h"
#include "pagelist/thumb_decode.h"

class LumoThumbnail : public QWidget {
    Q_OBJECT

public:
    // Layouts: a horizontal strip, a vertical strip (the thumbnail bar), a grid of columns.
    enum LayoutType { HorizontalStrip = 0, VerticalStrip = 1, Grid = 2 };

    explicit LumoThumbnail(QWidget* parent = nullptr);
    ~LumoThumbnail() override;

    // Adding: one item per page of every existing, readable file, at the insert position.
    bool addItems(const std::vector<QString>& fileNames);
    bool addItem(const QString& fileName);
    bool addItemFiles(const std::vector<ThumbFileInfo>& records, bool moveExisting);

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

    // Renews the page-grid pictures of the items on the shown page-grid page.
    void updateFragmentItems(bool force);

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

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct ThumbItem;
    struct Snapshot;

    Snapshot snapshot() const;
    void emitChanges(const Snapshot& before);
    bool sameIdentity(const ThumbItem& item, const QString& cleanName, int pageIndex) const;
    int findIdentity(const QString& cleanName, int pageIndex) const;
    bool isCacheFile(const QString& fileName) const;
    std::vector<int> validUniqueIndexes(const std::vector<int>& indexes) const;
    std::vector<int> indexesOf(const ThumbItemFileList& items) const;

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
    int pressedItem_ = -1;
    int hoveredItem_ = -1;
    int hoveredInsertMark_ = -1;
    bool itemPressPending_ = false;
    bool dragOver_ = false;
    QRect dropMark_;
    bool rubberBand_ = false;
    QRect rubberRect_;
    bool mouseInside_ = false;
    int fileTimerId_ = -1;
    QImage defaultImage_;
    QImage cacheMark_;
    LumoThreadPool newPool_ = nullptr;
    LumoThreadPool reloadPool_ = nullptr;
    LumoThreadPool fragmentPool_ = nullptr;
    // Cancelled tasks that were already running: their pictures come back to no item.
    std::set<LumoThreadPoolTask> orphans_;
    QWidget* fragment_ = nullptr;  // the page grid, once one is attached
    int fragmentFirst_ = -1;
    int fragmentPageSize_ = 1;
    QSize fragmentBox_;
};

#endif
