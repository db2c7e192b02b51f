#include "pagelist/lumo_thumbnail.h"

struct LumoThumbnail::ThumbItem {};
struct LumoThumbnail::Snapshot {};

LumoThumbnail::LumoThumbnail(QWidget* parent) : QWidget(parent) {}
LumoThumbnail::~LumoThumbnail() = default;
bool LumoThumbnail::addItems(const std::vector<QString>&) { return false; }
bool LumoThumbnail::addItem(const QString& fileName) { return addItems({fileName}); }
bool LumoThumbnail::addItemFiles(const std::vector<ThumbFileInfo>&, bool) { return false; }
bool LumoThumbnail::sortItems() { return false; }
bool LumoThumbnail::moveItem(int, int) { return false; }
bool LumoThumbnail::moveItems(const std::vector<int>&) { return false; }
bool LumoThumbnail::removeItems(const std::vector<int>&, bool) { return false; }
bool LumoThumbnail::removeItemFiles(const ThumbItemFileList&, bool) { return false; }
bool LumoThumbnail::removeItemFile(const QString&, int, bool) { return false; }
bool LumoThumbnail::removeAllItems(bool) { return true; }
bool LumoThumbnail::setCurrItem(int) { return false; }
bool LumoThumbnail::setInsertPos(int) { return false; }
bool LumoThumbnail::setCacheFolder(const QString&) { return false; }
bool LumoThumbnail::updateItem(int, const ThumbFileInfo&, bool) { return false; }
bool LumoThumbnail::updateItemFile(const QString&, int, const ThumbFileInfo&, bool) {
    return false;
}
bool LumoThumbnail::refreshItems(const std::vector<int>&, bool) { return false; }
bool LumoThumbnail::refreshItemFiles(const ThumbItemFileList&, bool) { return false; }
bool LumoThumbnail::refreshItem(const QString&, int, bool) { return false; }
bool LumoThumbnail::checkItemFiles(bool) { return false; }
bool LumoThumbnail::setItemSize(int) { return false; }
bool LumoThumbnail::setLayoutType(int) { return false; }
int LumoThumbnail::getItemCount() const { return 0; }
int LumoThumbnail::getCurrItemIndex() const { return -1; }
int LumoThumbnail::getInsertPos() const { return -1; }
int LumoThumbnail::getItemSize() const { return itemSize_; }
int LumoThumbnail::getLayoutType() const { return layoutType_; }
QString LumoThumbnail::getCacheFolder() const { return cacheFolder_; }
bool LumoThumbnail::getItemInfo(int, LumoThumbItemInfo&) const { return false; }
bool LumoThumbnail::getCurrItemInfo(LumoThumbItemInfo&) const { return false; }
void LumoThumbnail::getItemInfos(std::vector<LumoThumbItemInfo>& infos) const { infos.clear(); }
void LumoThumbnail::getSelectedItemIndexs(std::vector<int>& indexes) const { indexes.clear(); }
void LumoThumbnail::getSelectedItemInfos(std::vector<LumoThumbItemInfo>& infos) const {
    infos.clear();
}
void LumoThumbnail::getCacheItemIndexs(std::vector<int>& indexes) const { indexes.clear(); }
void LumoThumbnail::getSelectedCacheItemIndexs(std::vector<int>& indexes) const { indexes.clear(); }
int LumoThumbnail::findItem(const QString&, int) const { return -1; }
bool LumoThumbnail::isCacheItem(const QString&, int) const { return false; }
bool LumoThumbnail::isItemSelected(int) const { return false; }
bool LumoThumbnail::isBusy() const { return false; }
QRect LumoThumbnail::itemRect(int) const { return QRect(); }
QRect LumoThumbnail::insertMarkRect(int) const { return QRect(); }
int LumoThumbnail::hitTestItem(const QPoint&) const { return -1; }
int LumoThumbnail::hitTestInsertMark(const QPoint&) const { return -1; }
ScrolledRect LumoThumbnail::contentRect() const { return content_; }
const OverlayScrollBars& LumoThumbnail::scrollBars() const { return bars_; }
QImage LumoThumbnail::itemThumbImage(int) const { return QImage(); }
bool LumoThumbnail::isItemDecoding(int) const { return false; }
void LumoThumbnail::updateFragmentItems(bool) {}
void LumoThumbnail::on_itemInfosChanged(std::vector<LumoThumbItemInfo>,
                                        std::vector<LumoThumbItemInfo>) {}
void LumoThumbnail::on_curItemIndexChanged(int, int) {}
void LumoThumbnail::on_itemUpdate(LUMOTHREADPOOLTASK, QImage) {}
void LumoThumbnail::on_fragmentUpdate(LUMOTHREADPOOLTASK, QImage) {}
bool LumoThumbnail::askYesNo(const QString&) { return false; }
void LumoThumbnail::showNote(const QString&) {}
void LumoThumbnail::paintEvent(QPaintEvent*) {}
void LumoThumbnail::resizeEvent(QResizeEvent*) {}
void LumoThumbnail::timerEvent(QTimerEvent*) {}
void LumoThumbnail::enterEvent(QEvent*) {}
void LumoThumbnail::leaveEvent(QEvent*) {}
