/*
 * Keeps the page list as an ordered vector of items with a current index, an anchor and an insert
 * position, and draws it as a strip or grid. A call that changes the list takes a snapshot, edits
 * the items, lays out again and lets emitChanges() signal the differences. Pool workers decode the
 * pictures; these return to the GUI thread through DecodedPictures and find their item by task
 * handle. Added files wait in pending_ and go in by time-limited slices, so calls that need the
 * whole list complete them first. Public changes are refused while a mouse gesture runs.
 */
#include "pagelist/lumo_thumbnail.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <memory>

#include "QarnImgFmt.h"
#include "pagelist/decoded_pictures.h"
#include "pagelist/interface_font.h"
#include "pagelist/thumb_item.h"

namespace {

constexpr int kMargin = 10;                          // around and between items
constexpr int kBar = OverlayScrollBars::kThickness;  // scroll-bar thickness
constexpr int kFileCheckMs = 1500;                   // file-check timer interval
constexpr int kMinItemSize = 60;
constexpr int kMaxItemSize = 240;

int nearest(double v) { return static_cast<int>(std::round(v)); }

bool sameFile(const QString& a, const QString& b) {
    // Paths that differ in case alone count as one file, which matches the folded names used as
    // keys in identityKey() and pendingNames_.
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Selected infos compare as sets: descending by file name (UTF-16 code units), then page.
void sortAsSet(std::vector<LumoThumbItemInfo>& infos) {
    // With a fixed order, two selections that hold the same pages compare equal whatever their
    // order in the list, so a mere move does not report a changed selection.
    std::sort(infos.begin(), infos.end(),
              [](const LumoThumbItemInfo& a, const LumoThumbItemInfo& b) {
                  if (a.fileName != b.fileName) return a.fileName > b.fileName;
                  return a.pageIndex > b.pageIndex;
              });
}

// Delivered tasks kept until they are surely done (see finishTask).
constexpr size_t kKeptDelivered = 256;
// How much lower than the GUI thread the one decode worker in the normal class runs, and the
// others where the idle class is refused.
constexpr int kWorkerNiceness = 5;

// The process's decode worker in the normal class, while its thread lives: the others run only
// on cores nothing else wants, so on a machine whose cores are all busy this one keeps the
// pictures coming.
std::atomic<bool> normalWorkerTaken{false};

// One per worker thread. The destructor runs when the thread ends and gives the normal-class place
// back, so a worker of a pool made later can take it.
struct WorkerClass {
    bool lowered = false;
    bool normal = false;
    ~WorkerClass() {
        if (normal) normalWorkerTaken.store(false);
    }
};

void lowerNice() {
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    // -1 is a valid nice value as well as the error result of getpriority(), so errno is cleared
    // first and decides. A nice value of 0 becomes 5; 16 would become 21 and is held at 19. If the
    // value cannot be read, it stays as it is.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, self);
    if (errno == 0) setpriority(PRIO_PROCESS, self, std::min(nice + kWorkerNiceness, 19));
}

// Decoding yields to the GUI thread: a pool worker moves itself into the idle scheduling class
// before its first picture, so it never takes the GUI thread's core for a slice (a lower nice
// value still does, for several milliseconds, once the cores are shared); one worker of the
// process only lowers its nice value. The class and the nice value are per thread on Linux; an
// unprivileged thread may enter the idle class, and lower its priority, but not come back.
void lowerWorkerPriority() {
    thread_local WorkerClass self;
    if (self.lowered) return;
    self.lowered = true;
    // exchange() returns the former value, so of several workers starting together exactly one
    // sees false and takes the place.
    if (!normalWorkerTaken.exchange(true)) {
        self.normal = true;
        lowerNice();
        return;
    }
    const sched_param none{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) != 0) lowerNice();
}

// Frees a task together with its decode record. The procedure must be done or the task taken out
// of its queue before it ran, because a running worker still reads the record. The record is
// fetched first, as it is reached through the task.
void freeTask(LumoThreadPoolTask task) {
    void* data = nullptr;
    LumoBase_GetThreadPoolTaskUsrData(task, &data);
    delete static_cast<DecodeTaskData*>(data);
    LumoBase_DestroyThreadPoolTask(task);
}

// The pools' task procedures: decode, then hand the picture to the GUI thread by the task.
void thumbnailDecodeTask(LumoThreadPool, LumoThreadPoolTask task, void* param) {
    lowerWorkerPriority();
    void* data = nullptr;
    LumoBase_GetThreadPoolTaskUsrData(task, &data);
    QImage picture = decodePagePicture(*static_cast<DecodeTaskData*>(data));
    // Emitted on the worker thread. The task serves as the picture's identity, and its record must
    // live until the picture is delivered, which is why cancelTask() does not free a running task.
    // param is the widget itself; its destructor joins the workers before the object goes.
    emit static_cast<LumoThumbnail*>(param)->itemUpdate(task, picture);
}

// The same steps as for a thumbnail, but the record holds the page grid's picture box and the
// result takes the fragment signal.
void fragmentDecodeTask(LumoThreadPool, LumoThreadPoolTask task, void* param) {
    lowerWorkerPriority();
    void* data = nullptr;
    LumoBase_GetThreadPoolTaskUsrData(task, &data);
    QImage picture = decodePagePicture(*static_cast<DecodeTaskData*>(data));
    emit static_cast<LumoThumbnail*>(param)->fragmentUpdate(task, picture);
}

}  // namespace

// The pictures live in this static library's resources; naming them here keeps the linker from
// dropping them.
static void initPagesResources() { Q_INIT_RESOURCE(pages_pictures); }

// The hand-over object is made before the signals are connected to it, and the connections before
// any item can start a task.
LumoThumbnail::LumoThumbnail(QWidget* parent) : QWidget(parent) {
    initPagesResources();
    qRegisterMetaType<LUMOTHREADPOOLTASK>("LUMOTHREADPOOLTASK");
    qRegisterMetaType<LumoThumbItemInfo>("LumoThumbItemInfo");
    qRegisterMetaType<std::vector<LumoThumbItemInfo>>("std::vector<LumoThumbItemInfo>");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    qRegisterMetaType<std::vector<QString>>("std::vector<QString>");

    pictures_ = std::make_unique<DecodedPictures>(
        [this](LumoThreadPoolTask task, QImage picture, bool fragment) {
            if (fragment)
                on_fragmentUpdate(task, std::move(picture));
            else
                on_itemUpdate(task, std::move(picture));
        });
    // Thumbnails decode on every core but the GUI thread's; the one big picture at a time on a
    // thread of its own.
    const int workers = std::max(1, QThread::idealThreadCount() - 1);
    // Both thumbnail pools get this count, at least 1: with 8 cores that is 7 workers each. New
    // items and size changes queue in newPool_, changed files in reloadPool_, so a reload does not
    // wait behind the queue of a long add.
    LumoBase_CreateThreadPool(workers, &newPool_);
    LumoBase_CreateThreadPool(workers, &reloadPool_);
    LumoBase_CreateThreadPool(1, &fragmentPool_);

    // Drawn for an item until its own picture has come, so it is scaled to the item size here and
    // again in setItemSize().
    defaultImage_ = scaledImageToFit(
        QImage(QStringLiteral(":images/image_rsc/scroll/defItemImage.png")), itemSize_, itemSize_);
    cacheMark_ = QImage(QStringLiteral(":images/image_rsc/scroll/cache.png"));

    // The workers' signals reach the slots through the lock-free hand-over, not Qt's posted
    // events (see DecodedPictures).
    DecodedPictures* pictures = pictures_.get();
    // A direct connection runs the lambda on the emitting worker. It holds a plain pointer, so
    // pictures_ has to outlive the workers; the destructor joins them before the members are
    // destroyed.
    connect(
        this, &LumoThumbnail::itemUpdate, this,
        [pictures](LUMOTHREADPOOLTASK task, QImage image) { pictures->put(task, image, false); },
        Qt::DirectConnection);
    connect(
        this, &LumoThumbnail::fragmentUpdate, this,
        [pictures](LUMOTHREADPOOLTASK task, QImage image) { pictures->put(task, image, true); },
        Qt::DirectConnection);
    // These two keep the page grid's pictures in step with the list and the current item, so code
    // that changes the list need not call updateFragmentItems() itself.
    connect(this, &LumoThumbnail::itemInfosChanged, this, &LumoThumbnail::on_itemInfosChanged);
    connect(this, &LumoThumbnail::curItemIndexChanged, this,
            &LumoThumbnail::on_curItemIndexChanged);

    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
}

// The order matters: the items go first and cancel their tasks, then the pools are destroyed and
// their workers joined, and last the tasks set aside are freed. Freed any earlier, a record could
// vanish under a worker that is still decoding from it.
LumoThumbnail::~LumoThumbnail() {
    // No gesture outlives the widget: the removal must not be refused.
    resetGesture();
    {
        // Listeners must not hear of the emptied list from an object that is being destroyed.
        const QSignalBlocker blocker(this);
        removeAllItems(false);
    }
    // Destroying a pool joins its worker; a picture it was still making goes to no item.
    if (fragmentPool_) LumoBase_DestroyThreadPool(fragmentPool_);
    if (reloadPool_) LumoBase_DestroyThreadPool(reloadPool_);
    if (newPool_) LumoBase_DestroyThreadPool(newPool_);
    // Tasks that were running when their items went sent pictures that will never be
    // delivered now; their workers are joined, so they are done.
    for (LumoThreadPoolTask task : orphans_) freeTask(task);
    // delivered_ holds other tasks than orphans_, since finishTask() takes a task out of the one
    // before it puts it into the other; so no task is freed twice.
    orphans_.clear();
    for (LumoThreadPoolTask task : delivered_) freeTask(task);
}

// ---- Identity, snapshot and change signals -------------------------------------------------

bool LumoThumbnail::sameIdentity(const ThumbItem& item, const QString& cleanName,
                                 int pageIndex) const {
    return item.pageIndex == pageIndex && sameFile(item.fileName, cleanName);
}

// A linear search that expects a name already cleaned. Unlike findItem() it does not complete
// queued adds, so it can be used where the list must stay as it is. -1 when the page is not
// listed.
int LumoThumbnail::findIdentity(const QString& cleanName, int pageIndex) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (sameIdentity(*items_[i], cleanName, pageIndex)) return static_cast<int>(i);
    return -1;
}

bool LumoThumbnail::isCacheFile(const QString& fileName) const {
    // The empty folder is tested first because an empty text is a prefix of every name; without
    // the test, all items would count as cache files when no folder is set.
    return !cacheFolder_.isEmpty() && fileName.startsWith(cacheFolder_, Qt::CaseInsensitive);
}

// Copies the state that the change signals report. It uses collectInfos() and not the public
// getters, because those would first complete queued adds and so change the list being recorded.
// Without a current item, currInfo stays the default record.
LumoThumbnail::Snapshot LumoThumbnail::snapshot() const {
    Snapshot s;
    s.insertPos = insertPos_;
    s.count = getItemCount();
    s.currIndex = currIndex_;
    getCurrItemInfo(s.currInfo);
    getSelectedItemIndexs(s.selIndexes);
    collectInfos(s.selInfos, true);
    sortAsSet(s.selInfos);
    collectInfos(s.allInfos, false);
    return s;
}

// Call it when indexes, selection and layout are final. The new state is copied before the first
// signal, so the later signals still carry matching values if a listener changes the list.
// Example: A, B, C with C current and selected, then moveItem(2, 0): the current index goes from 2
// to 0 and the selected indexes from {2} to {0}, but the current info and the selected infos are
// the same pages, so those two signals stay silent.
void LumoThumbnail::emitChanges(const Snapshot& before) {
    const Snapshot after = snapshot();
    if (before.insertPos != after.insertPos)
        emit insertPosChanged(before.insertPos, after.insertPos);
    if (before.count != after.count) emit itemCountChanged(before.count, after.count);
    if (before.currIndex != after.currIndex)
        emit curItemIndexChanged(before.currIndex, after.currIndex);
    if (before.currInfo != after.currInfo) emit curItemInfoChanged(before.currInfo, after.currInfo);
    if (before.selIndexes != after.selIndexes)
        emit selectedItemsIndexsChanged(before.selIndexes, after.selIndexes);
    if (before.selInfos != after.selInfos)
        emit selectedItemsInfosChanged(before.selInfos, after.selInfos);
    if (before.allInfos != after.allInfos) emit itemInfosChanged(before.allInfos, after.allInfos);
}

// Keeps the first of equal indexes and the caller's order, which moveItems() relies on: with 5
// items, {3, 3, -1, 9, 1} becomes {3, 1}.
std::vector<int> LumoThumbnail::validUniqueIndexes(const std::vector<int>& indexes) const {
    std::vector<int> kept;
    for (int i : indexes)
        if (i >= 0 && i < getItemCount() && std::find(kept.begin(), kept.end(), i) == kept.end())
            kept.push_back(i);
    return kept;
}

// A page that is not listed gives -1, which validUniqueIndexes() later drops. findItem() completes
// queued adds, so the indexes fit the finished list.
std::vector<int> LumoThumbnail::indexesOf(const ThumbItemFileList& items) const {
    std::vector<int> indexes;
    for (const auto& item : items) indexes.push_back(findItem(item.first, item.second));
    return indexes;
}

// ---- Decode tasks ----------------------------------------------------------------------------

void LumoThumbnail::startThumbTask(ThumbItem& item, LumoThreadPool pool) {
    // The record belongs to the task once that is created; on failure it is deleted here and the
    // item goes on showing what it has. The caller cancels a former task first, since its handle
    // is overwritten. A fast worker does no harm: its picture is delivered on this thread, after
    // the handle has been stored.
    auto* data = new DecodeTaskData{item.fileName, item.pageIndex, itemSize_, itemSize_};
    item.thumbTask = nullptr;
    if (!pool || LumoBase_CreateThreadPoolTask(pool, data, thumbnailDecodeTask, this,
                                               &item.thumbTask) != LUMO_OK) {
        item.thumbTask = nullptr;
        delete data;
    }
}

// Decodes to the box given by setFragmentLayout(), not to the item size, and otherwise follows the
// ownership rules of startThumbTask().
void LumoThumbnail::startFragmentTask(ThumbItem& item) {
    auto* data = new DecodeTaskData{item.fileName, item.pageIndex, fragmentBox_.width(),
                                    fragmentBox_.height()};
    item.fragmentTask = nullptr;
    if (!fragmentPool_ || LumoBase_CreateThreadPoolTask(fragmentPool_, data, fragmentDecodeTask,
                                                        this, &item.fragmentTask) != LUMO_OK) {
        item.fragmentTask = nullptr;
        delete data;
    }
}

// Clears the item's handle in both cases, so a picture that comes late matches no item. A task
// that cannot be taken from the queue is not waited for, which would stall the GUI thread; it goes
// to orphans_ until its picture arrives or the widget is destroyed.
void LumoThumbnail::cancelTask(LumoThreadPoolTask& task) {
    if (!task) return;
    if (LumoBase_RemoveThreadPoolTask(task) == LUMO_OK)
        freeTask(task);  // still queued: it will never run
    else
        orphans_.insert(task);  // running or done: its slot drops the picture and frees it
    task = nullptr;
}

void LumoThumbnail::cancelTasks(ThumbItem& item) {
    cancelTask(item.thumbTask);
    cancelTask(item.fragmentTask);
}

// Takes over a task whose picture has been delivered, whether or not an item still wanted it.
void LumoThumbnail::finishTask(LUMOTHREADPOOLTASK task) {
    // The signal is emitted while the procedure still runs, so a task is destroyed only once it
    // is done. Waiting for the one whose picture just came would hold the GUI thread until its
    // worker, at its lower priority on a busy machine, is scheduled again; one that came many
    // pictures ago finished long before, so that one goes now.
    orphans_.erase(task);
    // With 256 tasks kept, the 257th delivery waits for the oldest one and frees it. The wait is
    // normally over at once, and it guarantees that the procedure has returned before its record
    // is deleted.
    delivered_.push_back(task);
    while (delivered_.size() > kKeptDelivered) {
        LumoBase_WaitThreadPoolTask(delivered_.front());
        freeTask(delivered_.front());
        delivered_.pop_front();
    }
}

// Runs on the GUI thread through pictures_. When no item holds the handle, the task was cancelled
// and the picture is dropped, but the task must still reach finishTask() or it would stay in
// orphans_. A null picture leaves the default image on show.
void LumoThumbnail::on_itemUpdate(LUMOTHREADPOOLTASK task, QImage image) {
    if (!task) return;
    for (ThumbItem* item : items_) {
        if (item->thumbTask == task) {
            item->thumbImage = image;
            item->thumbTask = nullptr;
            break;
        }
    }
    finishTask(task);
    update();
}

// As on_itemUpdate(), but the repaint goes to the attached page grid; the list does not draw these
// pictures.
void LumoThumbnail::on_fragmentUpdate(LUMOTHREADPOOLTASK task, QImage image) {
    if (!task) return;
    for (ThumbItem* item : items_) {
        if (item->fragmentTask == task) {
            item->fragmentImage = image;
            item->fragmentTask = nullptr;
            break;
        }
    }
    finishTask(task);
    if (fragment_) fragment_->update();
}

// With first index 6 and page size 6 this holds for 6 to 11. The last page may be short, so
// callers pass indexes that exist.
bool LumoThumbnail::onFragmentPage(int index) const {
    return fragment_ && fragmentFirst_ != -1 && index >= fragmentFirst_ &&
           index < fragmentFirst_ + fragmentPageSize_;
}

void LumoThumbnail::updateFragmentItems(bool force) {
    // Only a page grid, once attached, shows these pictures.
    if (!fragment_) return;
    // The first index of the page that holds the current item: with 6 to a page and item 7
    // current, 6 * (7 / 6) = 6. Without a current item it is -1; then no item is on the page and
    // the loop below drops all the pictures.
    fragmentFirst_ =
        currIndex_ < 0 ? -1 : fragmentPageSize_ * (currIndex_ / std::max(1, fragmentPageSize_));
    for (int i = 0; i < getItemCount(); ++i) {
        ThumbItem& item = *items_[i];
        if (!onFragmentPage(i)) {
            // Large pictures are kept for the visible page alone, which bounds the memory however
            // long the list is.
            cancelTask(item.fragmentTask);
            item.fragmentImage = QImage();
        } else if (force || item.fragmentImage.isNull()) {
            // Pictures already there are kept unless force is set, which is needed when the box
            // size has changed.
            cancelTask(item.fragmentTask);
            startFragmentTask(item);
        }
    }
    fragment_->update();
}

void LumoThumbnail::attachFragment(QWidget* fragment) {
    // One grid at a time: a new one first takes the pictures of the former away. Attaching starts
    // no decoding; updateFragmentItems() does.
    if (fragment_ && fragment_ != fragment) detachFragment(fragment_);
    fragment_ = fragment;
}

void LumoThumbnail::detachFragment(QWidget* fragment) {
    // A widget that is not the attached one is ignored, so a grid that closes late cannot clear
    // the pictures of its successor.
    if (!fragment_ || fragment_ != fragment) return;
    fragment_ = nullptr;
    fragmentFirst_ = -1;
    for (ThumbItem* item : items_) {
        cancelTask(item->fragmentTask);
        item->fragmentImage = QImage();
    }
}

void LumoThumbnail::setFragmentLayout(int pageSize, const QSize& pictureBox) {
    // Stores the values and nothing more. Pictures of the old size stay until
    // updateFragmentItems(true) decodes them again. A page size below 1 is raised to 1, since it
    // is used as a divisor.
    fragmentPageSize_ = std::max(1, pageSize);
    fragmentBox_ = pictureBox;
}

QImage LumoThumbnail::itemFragmentImage(int index) const {
    if (index < 0 || index >= getItemCount()) return QImage();
    return items_[index]->fragmentImage;
}

bool LumoThumbnail::isItemFragmentDecoding(int index) const {
    return index >= 0 && index < getItemCount() && items_[index]->fragmentTask != nullptr;
}

// The old and new lists are not looked at: updateFragmentItems() works from the present state, so
// a signal that comes late does no harm.
void LumoThumbnail::on_itemInfosChanged(std::vector<LumoThumbItemInfo>,
                                        std::vector<LumoThumbItemInfo>) {
    if (fragment_) updateFragmentItems(false);
}

void LumoThumbnail::on_curItemIndexChanged(int, int) {
    if (fragment_) updateFragmentItems(false);
}

// ---- Adding ------------------------------------------------------------------------------

namespace {

// The GUI-thread time one slice of an add may take from the event loop, which also delivers
// pictures and paints in that pass; the add call's own slice is shorter, its caller goes on
// working. An add of a few files completes in the call whatever the machine's load, so callers
// and the user's next action see its pages at once. The budgets leave room in a 16 ms frame for
// the scheduler's tick, for which another program may hold the GUI thread's core on a busy
// machine.
constexpr int kSliceMs = 4;
constexpr int kCallSliceMs = 2;
constexpr size_t kFilesInCall = 8;

// The pages of a file as records: none when it does not exist, no reader accepts it or it has no
// page.
std::vector<ThumbFileInfo> readFileRecords(const QString& name) {
    // Opens the file just long enough to count its pages and closes the reader before judging the
    // count. Each record carries the modification time, which checkItemFile() later compares with
    // the file's own.
    std::vector<ThumbFileInfo> records;
    const QFileInfo file(name);
    if (!file.exists()) return records;
    const QByteArray path = QFile::encodeName(name);
    LumoImageReader reader = nullptr;
    if (LumoImgFmt_OpenImageReader(path.constData(), 0, &reader) != LUMO_OK || !reader)
        return records;
    LumoUInt pages = 0;
    if (LumoImgFmt_GetImagePageCount(reader, &pages) != LUMO_OK) pages = 0;
    LumoImgFmt_CloseImageReader(reader);
    // Page indexes are int, so a count above INT32_MAX is refused instead of wrapping to a
    // negative number.
    if (pages == 0 || pages > static_cast<LumoUInt>(INT32_MAX)) return records;
    const QDateTime modified = file.lastModified();
    records.reserve(pages);
    for (int page = 0; page < static_cast<int>(pages); ++page)
        records.push_back({name, static_cast<int>(pages), page, modified});
    return records;
}

// A page's identity as a key: file names compare case-insensitively.
QString identityKey(const QString& cleanName, int pageIndex) {
    // The separator keeps page 2 of "a1" apart from page 12 of "a"; both would give "a12" without
    // it.
    return cleanName.toCaseFolded() + QLatin1Char('\n') + QString::number(pageIndex);
}

}  // namespace

// Takes one of two ways. Files with no page listed or queued go to queueFiles() and may finish
// after the call. If a name is known already, the files are read completely here, because the user
// may have to be asked whether listed pages should move, and addItemFiles() then does the work.
// Names are cleaned first; of names that differ in case alone the first is kept.
bool LumoThumbnail::addItems(const std::vector<QString>& fileNames) {
    if (isBusy() || fileNames.empty()) return false;
    std::vector<QString> names;
    QSet<QString> seen;
    for (const QString& name : fileNames) {
        const QString clean = QDir::cleanPath(name);
        const QString folded = clean.toCaseFolded();
        if (seen.contains(folded)) continue;
        seen.insert(folded);
        names.push_back(clean);
    }
    // No page of these files can be listed yet (new pages, the usual case): nothing to ask.
    if (!touchesListedFiles(names)) return queueFiles(names);
    // Queued pages must be in the list before it is compared with the new files, or they would not
    // be recognised as loaded.
    completeAdds();
    QSet<QString> listed;
    for (const ThumbItem* item : items_)
        listed.insert(identityKey(item->fileName, item->pageIndex));
    std::vector<ThumbFileInfo> records;
    int readableFiles = 0;
    bool touchesLoaded = false;
    for (const QString& name : names) {
        std::vector<ThumbFileInfo> pages = readFileRecords(name);
        if (pages.empty()) continue;
        ++readableFiles;
        for (ThumbFileInfo& record : pages) {
            if (listed.contains(identityKey(name, record.pageIndex))) touchesLoaded = true;
            records.push_back(std::move(record));
        }
    }
    if (records.empty()) {
        showNote(tr("Unsupported file format"));
        return false;
    }
    bool moveExisting = false;
    // The wording depends on what was given: several readable files, one file of several pages, or
    // a single page. Answering no still adds the pages that are new; the listed ones stay in place
    // and become selected. The box runs its own event loop, so the list can change while it is
    // open; addItemFiles() therefore looks everything up again.
    if (touchesLoaded) {
        if (readableFiles > 1) {
            moveExisting =
                askYesNo(tr("Some files have been loaded, do you want to move them to the insert "
                            "position?"));
        } else if (records.size() >= 2) {
            moveExisting = askYesNo(
                tr("Some images of the file have been loaded, do you want to move them to the "
                   "insert position?"));
        } else {
            // A page on either side of the insert position would not change place if moved. With
            // the insert position at 3, items 2 and 3 get the note and no question.
            const int at = findIdentity(records[0].fileName, records[0].pageIndex);
            const int pos = insertPos_ == -1 ? getItemCount() : insertPos_;
            if (at == pos || at == pos - 1)
                showNote(tr("The File have been loaded."));
            else
                moveExisting =
                    askYesNo(tr("The File have been loaded, do you want to move it to the insert "
                                "position?"));
        }
    }
    return addItemFiles(records, moveExisting);
}

bool LumoThumbnail::addItem(const QString& fileName) {
    return addItems(std::vector<QString>{fileName});
}

// Compares files, not pages, so it needs no reader. Queued names count as well: a file still
// waiting would otherwise be put in twice.
bool LumoThumbnail::touchesListedFiles(const std::vector<QString>& names) const {
    QSet<QString> folded;
    for (const QString& name : names) {
        const QString key = name.toCaseFolded();
        if (pendingNames_.contains(key)) return true;
        folded.insert(key);
    }
    return std::any_of(items_.begin(), items_.end(), [&](const ThumbItem* item) {
        return folded.contains(item->fileName.toCaseFolded());
    });
}

bool LumoThumbnail::queueFiles(const std::vector<QString>& names) {
    // The call answers whether anything will be added: the files are read up to the first one
    // that yields pages, and when none does the user hears it at once.
    size_t first = 0;
    std::vector<ThumbFileInfo> records;
    while (first < names.size() && (records = readFileRecords(names[first])).empty()) ++first;
    if (records.empty()) {
        showNote(tr("Unsupported file format"));
        return false;
    }
    // Unreadable files before the first good one are left out. The records of that first file move
    // into the queue so that it is not read twice, and its startsAdd marks where the old selection
    // ends. A later file that yields no pages is dropped without a note.
    for (size_t i = first; i < names.size(); ++i) {
        PendingFile file;
        file.name = names[i];
        if (i == first) {
            file.startsAdd = file.read = true;
            file.records = std::move(records);
        }
        pendingNames_.insert(names[i].toCaseFolded());
        pending_.push_back(std::move(file));
    }
    // The first slice runs inside the call: up to 8 files whatever the time, then more until 2 ms
    // have passed. The timer carries on with the rest.
    runAddSlice(kFilesInCall, kCallSliceMs);
    return true;
}

// Takes a position from 0 to the item count. The current and anchor indexes follow their items:
// with item 4 current, inserting at 2 makes it 5. The insert position is left to the caller, which
// counts it along. The first item starts the file check timer.
void LumoThumbnail::insertNewItem(const ThumbFileInfo& record, const QString& cleanName,
                                  int position) {
    auto* item = new ThumbItem;
    item->fileName = cleanName;
    item->pageCount = record.pageCount;
    item->pageIndex = record.pageIndex;
    item->lastModified = record.lastModified;
    item->selected = true;
    startThumbTask(*item, newPool_);
    items_.insert(items_.begin() + position, item);
    if (items_.size() == 1) startFileTimer();
    if (currIndex_ >= position) ++currIndex_;
    if (anchorIndex_ >= position) ++anchorIndex_;
}

// Puts queued files into the list at the insert position until both minFiles are done and the
// budget is spent; a negative budget means no limit. slicing_ stops a listener of the signals sent
// below from starting a second slice inside this one.
void LumoThumbnail::runAddSlice(size_t minFiles, int budgetMs) {
    if (pending_.empty() || slicing_) return;
    slicing_ = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    size_t files = 0;
    // Asked before each page as well as each file. While fewer than minFiles are finished the
    // clock is ignored, so with a minimum of 1 the front file goes in whole even if it has
    // hundreds of pages.
    const auto mayGoOn = [&] {
        return budgetMs < 0 || files < minFiles || std::chrono::steady_clock::now() < deadline;
    };
    const Snapshot before = snapshot();
    int p = insertPos_ == -1 ? getItemCount() : insertPos_;
    while (!pending_.empty() && mayGoOn()) {
        PendingFile& file = pending_.front();
        // The old selection is cleared once per add, at its first file. Later slices of that add
        // leave it alone, so in the end its pages are selected together.
        if (file.startsAdd) {
            for (ThumbItem* item : items_) item->selected = false;
            file.startsAdd = false;
        }
        if (!file.read) {
            file.records = readFileRecords(file.name);
            file.read = true;
        }
        while (file.next < file.records.size() && mayGoOn())
            insertNewItem(file.records[file.next++], file.name, p++);
        // Out of time in the middle of a file: it stays at the front of the queue, and next tells
        // the following slice where to go on.
        if (file.next < file.records.size()) break;
        pendingNames_.remove(file.name.toCaseFolded());
        pending_.pop_front();
        ++files;
    }
    // Stored after each slice so that the next one continues directly behind these pages and the
    // order of the files is kept.
    insertPos_ = p;
    // Every add queued has put in at least its first file, just before the insert position.
    if (pending_.empty()) currIndex_ = anchorIndex_ = p - 1;
    scheduleSlices();
    // The layout must know the new count before anything is scrolled into view, since item
    // rectangles are derived from the content size.
    recomputeLayout(true);
    if (pending_.empty()) scrollCurrentIntoView();
    refreshHover();
    update();
    // Sent while slicing_ is still set, so that a listener asking for the list does not start the
    // next slice.
    emitChanges(before);
    slicing_ = false;
}

bool LumoThumbnail::isAddPending() const { return !pending_.empty(); }

void LumoThumbnail::completeAdds() {
    // A query from a listener of the slice's own signals sees the list as it stands.
    if (!slicing_) runAddSlice(0, -1);
}

// Lets const getters answer for the complete list, as if the add had been done in its call. Such a
// query can therefore insert items and send change signals.
void LumoThumbnail::settleAdds() const {
    if (!pending_.empty()) const_cast<LumoThumbnail*>(this)->completeAdds();
}

// For calls whose indexes name items of the list as the caller sees it. Queued pages go in as one
// block at the insert position, so indexes from there on move up by the block's size. With 5
// items, insert position 2 and 3 pages queued, index 1 stays 1 and index 4 becomes 7.
void LumoThumbnail::completeAddsKeeping(std::vector<int>& indexes) {
    if (pending_.empty() || slicing_) return;
    const int count = getItemCount();
    const int at = insertPos_ == -1 ? count : insertPos_;
    completeAdds();
    const int added = getItemCount() - count;
    for (int& index : indexes)
        if (index >= at) index += added;
}

// Forgets the waiting files; pages already in the list stay. Rescheduling stops the slice timer if
// no file check needs it.
void LumoThumbnail::dropPendingAdds() {
    pending_.clear();
    pendingNames_.clear();
    scheduleSlices();
}

// Adds the records in order at the insert position. Listed pages are selected, and with
// moveExisting also brought there. Records with an impossible page count or index are skipped.
bool LumoThumbnail::addItemFiles(const std::vector<ThumbFileInfo>& records, bool moveExisting) {
    if (isBusy() || records.empty()) return false;
    completeAdds();
    const Snapshot before = snapshot();
    QHash<QString, ThumbItem*> listed;
    for (ThumbItem* item : items_)
        listed.insert(identityKey(item->fileName, item->pageIndex), item);
    for (ThumbItem* item : items_) item->selected = false;
    int p = insertPos_ == -1 ? getItemCount() : insertPos_;
    int last = -1;
    for (const ThumbFileInfo& record : records) {
        const QString name = QDir::cleanPath(record.fileName);
        if (record.pageCount <= 0 || record.pageIndex < 0 || record.pageIndex >= record.pageCount)
            continue;
        const QString key = identityKey(name, record.pageIndex);
        ThumbItem* item = listed.value(key);
        if (!item) {
            insertNewItem(record, name, p);
            // Entered at once, so a page that occurs twice in the records is treated as listed the
            // second time.
            listed.insert(key, items_[p]);
            last = p++;
            continue;
        }
        item->selected = true;
        const int found =
            static_cast<int>(std::find(items_.begin(), items_.end(), item) - items_.begin());
        if (!moveExisting) {
            last = found;
        } else {
            items_.erase(items_.begin() + found);
            // Taking out an item before the insert position moves that position down by one. A, B,
            // C with p = 3, moving A: after the removal p is 2, A goes in at 2, the list is B, C,
            // A and p is 3 again.
            if (found < p) --p;
            items_.insert(items_.begin() + p, item);
            last = p++;
        }
    }
    insertPos_ = p;
    currIndex_ = anchorIndex_ = last;
    recomputeLayout(true);
    scrollCurrentIntoView();
    refreshHover();
    update();
    emitChanges(before);
    return true;
}

// ---- Order -------------------------------------------------------------------------------

bool LumoThumbnail::sortItems() {
    if (isBusy()) return false;
    completeAdds();
    if (items_.empty()) return true;
    const Snapshot before = snapshot();
    // Takes the even indexes upwards, then the odd ones downwards: six items become 0, 2, 4, 5, 3,
    // 1 and five become 0, 2, 4, 3, 1.
    std::vector<ThumbItem*> sorted;
    for (size_t i = 0; i < items_.size(); i += 2) sorted.push_back(items_[i]);
    // Unsigned wrap-around ends the loop below. With one item this is 1 - 2, a huge value that
    // fails i < size at once; after index 1 the step of 2 wraps in the same way.
    const size_t lastOdd = items_.size() % 2 == 0 ? items_.size() - 1 : items_.size() - 2;
    for (size_t i = lastOdd; i < items_.size() && i >= 1; i -= 2) sorted.push_back(items_[i]);
    items_ = sorted;
    insertPos_ = getItemCount();
    currIndex_ = anchorIndex_ = getItemCount() - 1;
    scrollCurrentIntoView();
    refreshHover();
    update();
    emitChanges(before);
    return true;
}

// to is the index the item has afterwards, as it is taken out before it is put in: moving 1 to 3
// in A, B, C, D gives A, C, D, B. The moved item becomes current and the sole selection, with the
// insert position right behind it.
bool LumoThumbnail::moveItem(int from, int to) {
    const int count = getItemCount();
    if (isBusy() || from < 0 || from >= count || to < 0 || to >= count) return false;
    std::vector<int> ends{from, to};
    completeAddsKeeping(ends);
    from = ends[0];
    to = ends[1];
    const Snapshot before = snapshot();
    for (ThumbItem* item : items_) item->selected = false;
    ThumbItem* moved = items_[from];
    moved->selected = true;
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, moved);
    insertPos_ = to + 1;
    currIndex_ = anchorIndex_ = to;
    scrollCurrentIntoView();
    refreshHover();
    update();
    emitChanges(before);
    return true;
}

// Gathers the named items at the insert position in the order given, not in list order. Example:
// A, B, C, D, E with insert position 2 and indexes {3, 0}: D goes to 2, giving A, B, D, C, E; then
// A is taken from 0, p drops from 3 to 2, and the result is B, D, A, C, E with the insert position
// at 3.
bool LumoThumbnail::moveItems(const std::vector<int>& indexes) {
    if (isBusy() || indexes.empty()) return false;
    std::vector<int> rest = validUniqueIndexes(indexes);
    if (rest.empty()) return false;
    completeAddsKeeping(rest);
    const Snapshot before = snapshot();
    for (ThumbItem* item : items_) item->selected = false;
    int p = insertPos_ == -1 ? getItemCount() : insertPos_;
    for (size_t k = 0; k < rest.size(); ++k) {
        const int taken = rest[k];
        ThumbItem* item = items_[taken];
        item->selected = true;
        items_.erase(items_.begin() + taken);
        if (taken < p) --p;
        items_.insert(items_.begin() + p, item);
        currIndex_ = anchorIndex_ = p;
        // The indexes still to come are corrected for both steps: down by one behind the place
        // taken from, then up by one from the place put into. The order of the two tests follows
        // the order of the edits.
        for (size_t j = k + 1; j < rest.size(); ++j) {
            if (rest[j] > taken) --rest[j];
            if (rest[j] >= p) ++rest[j];
        }
        ++p;
    }
    insertPos_ = p;
    scrollCurrentIntoView();
    refreshHover();
    update();
    emitChanges(before);
    return true;
}

// ---- Removal -------------------------------------------------------------------------------

void LumoThumbnail::deleteFileUnlessShared(int index) {
    // The file stays while another listed page comes from it, so a multi-page file is deleted
    // along with the last of its pages. Call it before eraseItem(), since it reads the item's
    // name.
    const QString& name = items_[index]->fileName;
    for (int i = 0; i < getItemCount(); ++i)
        if (i != index && sameFile(items_[i]->fileName, name)) return;
    QFile::remove(name);  // a failed deletion still removes the item
}

// The tasks are cancelled before the item is deleted, so that no handle is lost with it. The
// insert position follows, but the current and anchor indexes are left for afterRemoval(), which
// has to come after the last removal.
void LumoThumbnail::eraseItem(int index) {
    ThumbItem* item = items_[index];
    cancelTasks(*item);
    delete item;
    items_.erase(items_.begin() + index);
    if (index < insertPos_) --insertPos_;
}

// Repairs the state after one or more eraseItem() calls.
void LumoThumbnail::afterRemoval() {
    if (items_.empty()) {
        stopFileTimer();
        insertPos_ = -1;
        // An empty list counts as not laid out: clampContent() then does nothing and no scroll
        // bars are painted.
        layoutComputed_ = false;
        content_ = ScrolledRect();
        bars_.horizontalShown = bars_.verticalShown = false;
    }
    // The current index keeps its number if it still exists, otherwise it becomes the last one:
    // with 5 items and 4 current, removing one makes it 3. An empty list gives -1.
    if (currIndex_ >= getItemCount()) currIndex_ = getItemCount() - 1;
    anchorIndex_ = currIndex_;
    if (!items_.empty()) recomputeLayout(false);
    scrollCurrentIntoView();
    refreshHover();
    update();
}

// Removes the items in the order given and keeps the remaining indexes right: of {1, 3}, the 3
// becomes 2 once item 1 has gone. Signals are sent once at the end, not for each item.
bool LumoThumbnail::removeItems(const std::vector<int>& indexes, bool deleteFiles) {
    if (isBusy() || indexes.empty()) return false;
    std::vector<int> rest = validUniqueIndexes(indexes);
    if (rest.empty()) return false;
    completeAddsKeeping(rest);
    const Snapshot before = snapshot();
    for (size_t k = 0; k < rest.size(); ++k) {
        const int index = rest[k];
        if (deleteFiles) deleteFileUnlessShared(index);
        eraseItem(index);
        for (size_t j = k + 1; j < rest.size(); ++j)
            if (rest[j] > index) --rest[j];
    }
    afterRemoval();
    emitChanges(before);
    return true;
}

bool LumoThumbnail::removeItemFiles(const ThumbItemFileList& items, bool deleteFiles) {
    return removeItems(indexesOf(items), deleteFiles);
}

bool LumoThumbnail::removeItemFile(const QString& fileName, int pageIndex, bool deleteFiles) {
    return removeItemFiles({{fileName, pageIndex}}, deleteFiles);
}

bool LumoThumbnail::removeAllItems(bool deleteFiles) {
    if (isBusy()) return false;
    // Files still to be added go with the list; when files are deleted, those that would have
    // been items go too.
    if (deleteFiles)
        completeAdds();
    else
        dropPendingAdds();
    if (items_.empty()) return true;
    const Snapshot before = snapshot();
    // Index 0 is the item about to go, so a file of three pages is deleted together with its third
    // one.
    while (!items_.empty()) {
        if (deleteFiles) deleteFileUnlessShared(0);
        ThumbItem* item = items_.front();
        cancelTasks(*item);
        delete item;
        items_.erase(items_.begin());
    }
    stopFileTimer();
    insertPos_ = currIndex_ = anchorIndex_ = -1;
    bars_.horizontalShown = bars_.verticalShown = false;
    layoutComputed_ = false;
    content_ = ScrolledRect();
    // A remembered press would otherwise point into a list that no longer has that item.
    pressedItem_ = -1;
    emitChanges(before);
    return true;
}

// ---- Current item, insert position, cache folder --------------------------------------------

bool LumoThumbnail::setCurrItem(int index) {
    // Makes one item current and the sole selection. The index is checked against the list as it
    // stands and then corrected if queued pages go in before it.
    if (isBusy() || items_.empty() || index < 0 || index >= getItemCount()) return false;
    std::vector<int> named{index};
    completeAddsKeeping(named);
    index = named[0];
    const Snapshot before = snapshot();
    currIndex_ = index;
    for (int i = 0; i < getItemCount(); ++i) items_[i]->selected = i == index;
    scrollCurrentIntoView();
    refreshHover();
    update();
    emitChanges(before);
    return true;
}

bool LumoThumbnail::setInsertPos(int position) {
    // Positions are gaps, so the item count itself is valid and means behind the last item. -1
    // asks for the end too, but is stored as the count.
    if (isBusy() || items_.empty() || position < -1 || position > getItemCount()) return false;
    if (position != -1) {
        std::vector<int> named{position};
        completeAddsKeeping(named);
        position = named[0];
    } else {
        completeAdds();
    }
    const int old = insertPos_;
    insertPos_ = position == -1 ? getItemCount() : position;
    scrollRectIntoView(insertMarkRect(insertPos_));
    refreshHover();
    update();
    // Nothing but the insert position changes here, so the signal is sent directly without the
    // cost of two snapshots.
    if (old != insertPos_) emit insertPosChanged(old, insertPos_);
    return true;
}

bool LumoThumbnail::setCacheFolder(const QString& path) {
    if (isBusy()) return false;
    // Cleaned like the item names, because isCacheFile() compares them as plain text.
    cacheFolder_ = path.isEmpty() ? QString() : QDir::cleanPath(path);
    update();
    return true;
}

// ---- Updating and file watching --------------------------------------------------------------

bool LumoThumbnail::updateItem(int index, const ThumbFileInfo& record, bool reload) {
    // Gives an item another page or file in place; its position and selection stay. Without reload
    // the old picture is kept too.
    if (isBusy() || index < 0 || index >= getItemCount()) return false;
    if (record.pageCount < 1 || record.pageIndex < 0 || record.pageIndex >= record.pageCount)
        return false;
    std::vector<int> named{index};
    completeAddsKeeping(named);
    index = named[0];
    const QString name = QDir::cleanPath(record.fileName);
    // Two items must not have the same identity, or lookups would find just the first. This also
    // refuses a record that names the item's own present page.
    if (findIdentity(name, record.pageIndex) >= 0) return false;
    const Snapshot before = snapshot();
    ThumbItem& item = *items_[index];
    item.fileName = name;
    item.pageCount = record.pageCount;
    item.pageIndex = record.pageIndex;
    item.lastModified = record.lastModified;
    if (reload) {
        cancelTask(item.thumbTask);
        startThumbTask(item, reloadPool_);
        if (onFragmentPage(index)) {
            cancelTask(item.fragmentTask);
            startFragmentTask(item);
        }
    }
    emitChanges(before);
    return true;
}

bool LumoThumbnail::updateItemFile(const QString& fileName, int pageIndex,
                                   const ThumbFileInfo& record, bool reload) {
    return updateItem(findItem(fileName, pageIndex), record, reload);
}

// Expects valid indexes without duplicates. An item whose file is gone leaves the list during the
// loop, so higher indexes still to come move down. Reloads report themselves by itemFileModified;
// the general change signals are needed for removals alone.
bool LumoThumbnail::refreshIndexes(std::vector<int> indexes, bool force) {
    const Snapshot before = snapshot();
    bool removed = false;
    for (size_t k = 0; k < indexes.size(); ++k) {
        const int index = indexes[k];
        if (checkItemFile(index, force, nullptr)) continue;
        removed = true;
        for (size_t j = k + 1; j < indexes.size(); ++j)
            if (indexes[j] > index) --indexes[j];
    }
    if (removed) {
        afterRemoval();
        emitChanges(before);
    }
    return true;
}

bool LumoThumbnail::refreshItems(const std::vector<int>& indexes, bool force) {
    if (isBusy() || indexes.empty()) return false;
    std::vector<int> kept = validUniqueIndexes(indexes);
    if (kept.empty()) return false;
    completeAddsKeeping(kept);
    return refreshIndexes(kept, force);
}

bool LumoThumbnail::refreshItemFiles(const ThumbItemFileList& items, bool force) {
    return refreshItems(indexesOf(items), force);
}

bool LumoThumbnail::refreshItem(const QString& fileName, int pageIndex, bool force) {
    return refreshItemFiles({{fileName, pageIndex}}, force);
}

bool LumoThumbnail::checkItemFiles(bool force) {
    if (isBusy()) return false;
    completeAdds();
    // Every item in turn; one whose file is gone leaves the list, so the next one takes its
    // index.
    const Snapshot before = snapshot();
    bool removed = false;
    for (int index = 0; index < getItemCount();)
        if (checkItemFile(index, force, nullptr))
            ++index;
        else
            removed = true;
    if (removed) {
        afterRemoval();
        emitChanges(before);
    }
    return true;
}

// Returns false when the file no longer exists and the item has been erased; the caller then stays
// at the same index and calls afterRemoval() when finished. before lets the timer's check take its
// snapshot just ahead of the first removal, so the frequent check that finds nothing missing does
// not copy the list. Callers that have a snapshot already pass null.
bool LumoThumbnail::checkItemFile(int index, bool force, std::unique_ptr<Snapshot>* before) {
    ThumbItem& item = *items_[index];
    const QFileInfo file(item.fileName);
    if (!file.exists()) {
        if (before && !*before) *before = std::make_unique<Snapshot>(snapshot());
        eraseItem(index);
        return false;
    }
    const QDateTime modified = file.lastModified();
    // Tests for a different time, not a later one, so a file replaced by an older copy is reloaded
    // as well. The old picture stays visible until the new one arrives.
    if (force || modified != item.lastModified) {
        item.lastModified = modified;
        cancelTask(item.thumbTask);
        startThumbTask(item, reloadPool_);
        if (onFragmentPage(index)) {
            cancelTask(item.fragmentTask);
            startFragmentTask(item);
        }
        emit itemFileModified(index, item.info());
    }
    return true;
}

void LumoThumbnail::runCheckSlice() {
    // The timer's check of a long list goes on over several slices; a gesture ends it early (the
    // next tick checks again). Changes between slices only make it skip or repeat an item.
    if (isBusy()) checkNext_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSliceMs);
    std::unique_ptr<Snapshot> before;
    while (checkNext_ >= 0 && checkNext_ < getItemCount() &&
           std::chrono::steady_clock::now() < deadline) {
        // After a removal the next item has moved to this index, so the counter stays.
        if (checkItemFile(checkNext_, false, &before)) ++checkNext_;
    }
    if (checkNext_ >= getItemCount()) checkNext_ = -1;
    // Set only if checkItemFile() erased an item in this slice.
    if (before) {
        afterRemoval();
        emitChanges(*before);
    }
    scheduleSlices();
}

// One timer with interval 0 serves both adds and file checks, firing on passes of the event loop.
// It must be stopped as soon as neither has work, or the loop would spin without rest.
void LumoThumbnail::scheduleSlices() {
    const bool work = !pending_.empty() || checkNext_ != -1;
    if (work && sliceTimerId_ == -1) sliceTimerId_ = startTimer(0);
    if (!work && sliceTimerId_ != -1) {
        killTimer(sliceTimerId_);
        sliceTimerId_ = -1;
    }
}

void LumoThumbnail::startFileTimer() {
    if (fileTimerId_ == -1) fileTimerId_ = startTimer(kFileCheckMs);
}

void LumoThumbnail::stopFileTimer() {
    if (fileTimerId_ != -1) killTimer(fileTimerId_);
    fileTimerId_ = -1;
}

bool LumoThumbnail::isFileCheckRunning() const { return fileTimerId_ != -1; }

void LumoThumbnail::timerEvent(QTimerEvent* event) {
    // The timer's file check waits until the pages of an add are all in, and runs in slices.
    if (event->timerId() == fileTimerId_ && pending_.empty() && checkNext_ == -1 && !isBusy()) {
        checkNext_ = 0;
        runCheckSlice();
    } else if (event->timerId() == sliceTimerId_) {
        // Waiting adds go before a file check under way, which resumes where it stopped when the
        // queue is empty.
        if (!pending_.empty())
            runAddSlice(1, kSliceMs);
        else
            runCheckSlice();
    }
}

// ---- Item size and layout type -----------------------------------------------------------------

bool LumoThumbnail::setItemSize(int size) {
    // Sizes from 60 to 240 are accepted; the present size succeeds without any work. Queued files
    // need no completion, as their items take the size in force when they are inserted.
    if (isBusy() || size < kMinItemSize || size > kMaxItemSize) return false;
    if (size == itemSize_) return true;
    itemSize_ = size;
    defaultImage_ = scaledImageToFit(
        QImage(QStringLiteral(":images/image_rsc/scroll/defItemImage.png")), size, size);
    // Old pictures stay and are drawn scaled until the new ones come.
    for (ThumbItem* item : items_) {
        cancelTask(item->thumbTask);
        startThumbTask(*item, newPool_);
    }
    extendContentToSize();
    refreshHover();
    update();
    return true;
}

// A type that is neither of the two strips is laid out as the grid.
bool LumoThumbnail::setLayoutType(int type) {
    if (isBusy()) return false;
    if (type == layoutType_) return true;
    layoutType_ = type;
    extendContentToSize();
    refreshHover();
    update();
    return true;
}

// Gives the content its new size while the top left corner stays, then corrects the scroll
// position. Unlike recomputeLayout() it leaves the content rectangle alone when the list is empty.
void LumoThumbnail::extendContentToSize() {
    bool hBar = false, vBar = false;
    const QSize size = contentSize(getItemCount(), hBar, vBar);
    bars_.horizontalShown = hBar;
    bars_.verticalShown = vBar;
    if (size.width() > 0 && size.height() > 0) {
        content_.right = content_.left + size.width();
        content_.bottom = content_.top + size.height();
        clampContent();
    }
}

// ---- Getters -------------------------------------------------------------------------------

int LumoThumbnail::getItemCount() const { return static_cast<int>(items_.size()); }
// These getters report the list as it stands, without completing queued adds, so they can be used
// between and inside slices.
int LumoThumbnail::getCurrItemIndex() const { return currIndex_; }
int LumoThumbnail::getInsertPos() const { return insertPos_; }
int LumoThumbnail::getAnchorIndex() const { return anchorIndex_; }
int LumoThumbnail::getItemSize() const { return itemSize_; }
int LumoThumbnail::getLayoutType() const { return layoutType_; }
QString LumoThumbnail::getCacheFolder() const { return cacheFolder_; }

bool LumoThumbnail::getItemInfo(int index, LumoThumbItemInfo& info) const {
    if (index < 0 || index >= getItemCount()) return false;
    info = items_[index]->info();
    return true;
}

bool LumoThumbnail::getCurrItemInfo(LumoThumbItemInfo& info) const {
    return getItemInfo(currIndex_, info);
}

void LumoThumbnail::collectInfos(std::vector<LumoThumbItemInfo>& infos, bool selectedOnly) const {
    infos.clear();
    infos.reserve(items_.size());
    for (const ThumbItem* item : items_)
        if (!selectedOnly || item->selected) infos.push_back(item->info());
}

void LumoThumbnail::getItemInfos(std::vector<LumoThumbItemInfo>& infos) const {
    settleAdds();
    collectInfos(infos, false);
}

// Does not complete queued adds, because snapshot() uses it to record the state in the middle of
// changes.
void LumoThumbnail::getSelectedItemIndexs(std::vector<int>& indexes) const {
    indexes.clear();
    for (int i = 0; i < getItemCount(); ++i)
        if (items_[i]->selected) indexes.push_back(i);
}

void LumoThumbnail::getSelectedItemInfos(std::vector<LumoThumbItemInfo>& infos) const {
    settleAdds();
    collectInfos(infos, true);
}

void LumoThumbnail::getCacheItemIndexs(std::vector<int>& indexes) const {
    settleAdds();
    indexes.clear();
    for (int i = 0; i < getItemCount(); ++i)
        if (isCacheFile(items_[i]->fileName)) indexes.push_back(i);
}

void LumoThumbnail::getSelectedCacheItemIndexs(std::vector<int>& indexes) const {
    settleAdds();
    indexes.clear();
    for (int i = 0; i < getItemCount(); ++i)
        if (items_[i]->selected && isCacheFile(items_[i]->fileName)) indexes.push_back(i);
}

int LumoThumbnail::findItem(const QString& fileName, int pageIndex) const {
    settleAdds();
    return findIdentity(QDir::cleanPath(fileName), pageIndex);
}

bool LumoThumbnail::isCacheItem(const QString& fileName, int pageIndex) const {
    // A page that is not listed is no cache item, even if its path lies in the cache folder.
    const int index = findItem(fileName, pageIndex);
    return index >= 0 && isCacheFile(items_[index]->fileName);
}

bool LumoThumbnail::isItemSelected(int index) const {
    return index >= 0 && index < getItemCount() && items_[index]->selected;
}

// True while a gesture is under way: a scroll bar held, a mouse press, a drag over the list or a
// rubber band. A gesture remembers indexes and positions, so public calls that would change the
// list refuse until it ends.
bool LumoThumbnail::isBusy() const {
    return bars_.pressed != ScrollPart::None || pressState_ != 0 || dragOver_ || rubberBand_;
}

QImage LumoThumbnail::itemThumbImage(int index) const {
    if (index < 0 || index >= getItemCount()) return QImage();
    return items_[index]->thumbImage;
}

bool LumoThumbnail::isItemDecoding(int index) const {
    return index >= 0 && index < getItemCount() && items_[index]->thumbTask != nullptr;
}

ScrolledRect LumoThumbnail::contentRect() const { return content_; }
const OverlayScrollBars& LumoThumbnail::scrollBars() const { return bars_; }
bool LumoThumbnail::isLayoutComputed() const { return layoutComputed_; }

// ---- Layout ----------------------------------------------------------------------------------

int LumoThumbnail::viewportWidth() const { return bars_.verticalShown ? width() - kBar : width(); }

int LumoThumbnail::viewportHeight() const {
    return bars_.horizontalShown ? height() - kBar : height();
}

// Gives the size of n items with their margins and tells which bars are needed. A bar takes room
// from the other direction and can make the second one necessary, so that is tested with kBar
// taken off. With item size 100 the step p is 110; three items in a strip are 10 + 3 * 110 = 340
// long and 120 across.
QSize LumoThumbnail::contentSize(int n, bool& hBar, bool& vBar) const {
    hBar = vBar = false;
    if (n <= 0) return QSize(0, 0);
    const int W = width(), H = height();
    const int s = itemSize_, p = itemSize_ + kMargin;
    if (layoutType_ == HorizontalStrip || layoutType_ == VerticalStrip) {
        const int L = kMargin + p * n, C = s + 2 * kMargin;
        const QSize size = layoutType_ == HorizontalStrip ? QSize(L, C) : QSize(C, L);
        if (H < size.height()) {
            vBar = true;
            hBar = W - kBar < size.width();
        } else if (W < size.width()) {
            hBar = true;
            vBar = H - kBar < size.height();
        }
        return size;
    }
    // At least one column, even in a window narrower than an item, and no more than there are
    // items. For a width of 500 and a step of 110: (500 - 10) / 110 = 4 columns, so seven items
    // take 2 rows and the content is 450 by 230.
    const auto columnsFor = [&](int span) {
        return std::min(std::max((span - kMargin) / p, 1), n);
    };
    int columns = columnsFor(W);
    int cw = kMargin + p * columns;
    int ch = kMargin + p * ((n - 1) / columns + 1);
    if (H >= ch) {
        if (W < cw) {
            hBar = true;
            vBar = H - kBar < ch;
        }
        return QSize(cw, ch);
    }
    vBar = true;
    // The vertical bar may cost a column, so columns and rows are counted again. Fewer columns can
    // only add height, so the bar remains necessary.
    columns = columnsFor(W - kBar);
    cw = kMargin + p * columns;
    ch = kMargin + p * ((n - 1) / columns + 1);
    hBar = W - kBar < cw;
    return QSize(cw, ch);
}

// Keeps the top left corner, and with it the scroll position, as far as the new size allows. The
// bars are set before clampContent(), which derives the viewport from them.
void LumoThumbnail::recomputeLayout(bool markComputed) {
    bool hBar = false, vBar = false;
    const QSize size = contentSize(getItemCount(), hBar, vBar);
    bars_.horizontalShown = hBar;
    bars_.verticalShown = vBar;
    if (markComputed) layoutComputed_ = true;
    content_.right = content_.left + size.width();
    content_.bottom = content_.top + size.height();
    clampContent();
}

void LumoThumbnail::clampContent() {
    if (!layoutComputed_) return;
    const double V = viewportWidth(), U = viewportHeight();
    // The second step wins, so content narrower than the viewport ends up at the left edge.
    // Viewport 500, content from -50 to 290: the first step moves it to 160..500, the second to
    // 0..340. clampV does the same for the height.
    const auto clampH = [&] {
        if (content_.right < V) shiftContent(V - content_.right, 0);
        if (content_.left > 0) shiftContent(-content_.left, 0);
    };
    const auto clampV = [&] {
        if (content_.bottom < U) shiftContent(0, U - content_.bottom);
        if (content_.top > 0) shiftContent(0, -content_.top);
    };
    // A strip is centred across its direction as long as it fits there: a height of 120 in a
    // viewport of 200 puts the top at 40.
    if (layoutType_ == HorizontalStrip) {
        if (bars_.verticalShown)
            clampV();
        else
            shiftContent(0, (U - (content_.bottom - content_.top)) / 2 - content_.top);
        clampH();
    } else if (layoutType_ == VerticalStrip) {
        if (bars_.horizontalShown)
            clampH();
        else
            shiftContent((V - (content_.right - content_.left)) / 2 - content_.left, 0);
        clampV();
    } else {
        clampH();
        clampV();
    }
}

void LumoThumbnail::shiftContent(double dx, double dy) {
    content_.left += dx;
    content_.right += dx;
    content_.top += dy;
    content_.bottom += dy;
}

QRect LumoThumbnail::itemRect(int i) const {
    // The corner is rounded once for the whole list, so the gaps between items stay equal when the
    // content lies at a fraction of a pixel.
    const int left = nearest(content_.left), top = nearest(content_.top);
    const int s = itemSize_, p = itemSize_ + kMargin;
    if (layoutType_ == HorizontalStrip) return QRect(left + kMargin + i * p, top + kMargin, s, s);
    if (layoutType_ == VerticalStrip) return QRect(left + kMargin, top + kMargin + i * p, s, s);
    // The column count is recovered from the content width, so the layout must have been
    // recomputed after a change of count or size. Width 450 with step 110 gives (450 - 10) / 110 =
    // 4, so item 5 sits in column 1 of row 1, 120 pixels right of and below the content's corner.
    const int columns = std::max(1, nearest((content_.right - content_.left - kMargin) / p));
    return QRect(left + kMargin + (i % columns) * p, top + kMargin + (i / columns) * p, s, s);
}

// Mark q lies in the gap before item q, and mark n behind the last item. It is 6 pixels thick in a
// margin of 10, which leaves 2 pixels on either side between two items. Out of range or with an
// empty list the rectangle is null, which scrollRectIntoView() ignores.
QRect LumoThumbnail::insertMarkRect(int q) const {
    const int n = getItemCount();
    if (n <= 0 || q < 0 || q > n) return QRect();
    const int s = itemSize_;
    if (q < n) {
        const QRect item = itemRect(q);
        if (layoutType_ == VerticalStrip) return QRect(item.x(), item.y() - 8, s, 6);
        return QRect(item.x() - 8, item.y(), 6, s);
    }
    const QRect last = itemRect(n - 1);
    if (layoutType_ == VerticalStrip) return QRect(last.x(), last.y() + s + 1, s, 6);
    return QRect(last.x() + s + 1, last.y(), 6, s);
}

ScrollPart LumoThumbnail::hitTestScrollPart(const QPoint& point) const {
    return bars_.hitTest(point, size(), content_, isBusy(), mouseInside_);
}

int LumoThumbnail::hitTestItem(const QPoint& point) const {
    // The scroll bars lie over the items, so a point on a bar hits nothing underneath.
    if (hitTestScrollPart(point) != ScrollPart::None) return -1;
    for (int i = 0; i < getItemCount(); ++i)
        if (itemRect(i).contains(point)) return i;
    return -1;
}

int LumoThumbnail::hitTestInsertMark(const QPoint& point) const {
    if (hitTestScrollPart(point) != ScrollPart::None || items_.empty()) return -1;
    for (int q = 0; q <= getItemCount(); ++q)
        if (insertMarkRect(q).contains(point)) return q;
    return -1;
}

// Moves the content just far enough to show r with a margin of 10. Width 500 without a bar and an
// item at x = 450, 100 wide: the shift is -(450 + 100 + 10 - 500) = -60 and its right edge lands
// at 490. At x = -30 it moves by +40 to 10. A rectangle that does not fit with both margins is not
// scrolled to on that axis; in whole pixels, "> 9" is the same test as the one on the left side.
void LumoThumbnail::scrollRectIntoView(const QRect& r) {
    if (r.isNull()) return;
    const int W = width(), H = height();
    const int c = bars_.verticalShown ? kBar : 0;
    if (r.x() < kMargin && W - c - kMargin >= r.width() + kMargin)
        shiftContent(kMargin - r.x(), 0);
    else if (W - c - kMargin < r.x() + r.width() && W - r.width() - c - kMargin > 9)
        shiftContent(-(r.x() + r.width() + c + kMargin - W), 0);
    const int d = bars_.horizontalShown ? kBar : 0;
    if (r.y() < kMargin && H - d - kMargin >= r.height() + kMargin)
        shiftContent(0, kMargin - r.y());
    else if (H - d - kMargin < r.y() + r.height() && H - r.height() - d - kMargin > 9)
        shiftContent(0, -(r.y() + r.height() + d + kMargin - H));
    clampContent();
}

void LumoThumbnail::scrollCurrentIntoView() {
    // The list must not move under the mouse in the middle of a gesture.
    if (isBusy() || currIndex_ < 0 || currIndex_ >= getItemCount()) return;
    scrollRectIntoView(itemRect(currIndex_));
    refreshHover();
    update();
}

void LumoThumbnail::refreshHover() {
    // Only a mouse over the list hovers: a cursor elsewhere may map onto an item of a hidden or
    // covered list.
    if (!mouseInside_) {
        hoveredItem_ = hoveredInsertMark_ = -1;
        bars_.hovered = ScrollPart::None;
        return;
    }
    // Items can move under a resting mouse, which sends no event then, so the cursor position is
    // asked for.
    const QPoint pos = mapFromGlobal(QCursor::pos());
    hoveredItem_ = hitTestItem(pos);
    hoveredInsertMark_ = hitTestInsertMark(pos);
    bars_.hovered = hitTestScrollPart(pos);
}

// ---- Painting --------------------------------------------------------------------------------

void LumoThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(interfaceFont(std::max(1, itemSize_ / 4), QFont::Normal));
    painter.setPen(QColor(0, 0, 0));
    painter.fillRect(rect(), QColor(250, 250, 250));
    const auto hints =
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    // Smoothing stays off for the items so that fills keep sharp pixel edges; it is turned on
    // again for the scroll bars.
    painter.setRenderHints(hints, false);

    const QColor selectedShade(0, 0, 0, 96);
    for (int i = 0; i < getItemCount(); ++i) {
        const QRect r = itemRect(i);
        if (!r.intersects(rect())) continue;
        const ThumbItem& item = *items_[i];
        const QImage& picture = item.thumbImage.isNull() ? defaultImage_ : item.thumbImage;
        // The inset of 6 pixels leaves room inside the item for the shadow around the picture.
        const QRect fitted =
            fitRectInto(picture.width(), picture.height(), r.adjusted(6, 6, -6, -6));
        if (!fitted.isEmpty()) {
            // Six nested rectangles make the shadow, the outermost first. Their alpha rises from 0
            // at k = 6 over 14 at k = 5 to 67 at k = 1, and as they overlap, the shade is darkest
            // at the picture, which then covers the middle.
            for (int k = 6; k >= 1; --k)
                painter.fillRect(fitted.adjusted(-k, -k, k, k), QColor(0, 0, 0, 80 - 80 * k / 6));
            painter.drawImage(fitted, picture);
        }
        painter.setPen(QColor(0, 0, 0, 100));
        painter.drawText(r, Qt::AlignCenter, QString::number(i + 1));
        if (isCacheFile(item.fileName) && !cacheMark_.isNull())
            painter.drawImage(QRect(r.x(), r.y(), 20, 20), cacheMark_);
        if (item.selected) painter.fillRect(r, selectedShade);
    }
    // A pressed item takes the place of the hover shade. Selected items have been shaded in the
    // loop already and would turn darker if filled twice.
    if (pressedItem_ >= 0 && pressedItem_ < getItemCount()) {
        if (!items_[pressedItem_]->selected)
            painter.fillRect(itemRect(pressedItem_), selectedShade);
    } else if (hoveredItem_ >= 0 && hoveredItem_ < getItemCount() &&
               !items_[hoveredItem_]->selected) {
        painter.fillRect(itemRect(hoveredItem_), QColor(0, 0, 0, 64));
    }
    if (currIndex_ >= 0 && currIndex_ < getItemCount()) {
        const QRect r = itemRect(currIndex_);
        painter.setPen(QColor(0, 0, 255));
        painter.setBrush(Qt::NoBrush);
        // drawRect() with a thin pen covers one pixel more than the given width and height, so one
        // is taken off to keep the frame inside the item.
        painter.drawRect(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1));
    }
    if (dragOver_ && !dropMark_.isEmpty())
        painter.fillRect(dropMark_, selectedShade);
    else if (rubberBand_ && !rubberRect_.isEmpty())
        painter.fillRect(rubberRect_, selectedShade);

    painter.setRenderHints(hints, true);
    if (layoutComputed_) bars_.paint(painter, size(), content_);
}

void LumoThumbnail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The gesture's positions belong to the old geometry. Ending it also matters for later calls,
    // since isBusy() would go on refusing them.
    resetGesture();
    if (layoutComputed_) recomputeLayout(false);
    refreshHover();
    update();
}

// ---- The user's answers ----------------------------------------------------------------------

bool LumoThumbnail::askYesNo(const QString& text) {
    QMessageBox box(QMessageBox::Question, tr("Question"), text, QMessageBox::Yes | QMessageBox::No,
                    this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Closing the box in another way than by Yes counts as no.
    return box.exec() == QMessageBox::Yes;
}

void LumoThumbnail::showNote(const QString& text) {
    QMessageBox box(QMessageBox::Information, tr("Tips"), text, QMessageBox::Ok, this);
    box.exec();
}
