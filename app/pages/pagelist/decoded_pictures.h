// The pictures the pool workers have finished, on their way to the GUI thread. The decode workers
// run in the idle scheduling class, so on a loaded machine one that is put off its core may stay
// off for a long time; whatever lock it held then, the GUI thread would wait for. Qt's posted
// events take the receiving thread's event-list mutex and grow its memory under the allocator's
// lock, so a picture is handed over here instead: the worker links its task's record (made by
// the GUI thread) into a lock-free list and, when the list was empty, bumps an event counter the
// GUI thread's event loop watches.
#ifndef QARN_PAGES_DECODED_PICTURES_H
#define QARN_PAGES_DECODED_PICTURES_H

#include <QImage>
#include <QObject>
#include <QSocketNotifier>
#include <atomic>
#include <functional>
#include <memory>

#include "pagelist/thumb_decode.h"

class DecodedPictures {
public:
    // Called on the GUI thread for each picture, in the order they were put.
    using Receiver = std::function<void(LumoThreadPoolTask task, QImage picture, bool fragment)>;

    // Made on the GUI thread, which its pictures go to.
    explicit DecodedPictures(Receiver receiver);
    ~DecodedPictures();
    DecodedPictures(const DecodedPictures&) = delete;
    DecodedPictures& operator=(const DecodedPictures&) = delete;

    // From any thread: the task's picture is done. The task's user data is its DecodeTaskData,
    // which holds the picture until it is delivered; it allocates nothing and takes no lock.
    void put(LumoThreadPoolTask task, const QImage& picture, bool fragment);

    // On the GUI thread: delivers what has been put so far.
    void deliverAll();

private:
    void wake();

    Receiver receiver_;
    std::atomic<DecodeTaskData*> head_{nullptr};  // the last put first
    int counter_ = -1;                            // eventfd; -1: posted calls wake instead
    std::unique_ptr<QSocketNotifier> notifier_;
    QObject anchor_;  // lives on the GUI thread: the posted calls' receiver
};

#endif
