#include "pagelist/decoded_pictures.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

DecodedPictures::DecodedPictures(Receiver receiver) : receiver_(std::move(receiver)) {
    counter_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (counter_ < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(counter_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, &anchor_,
                     [this] { deliverAll(); });
}

DecodedPictures::~DecodedPictures() {
    notifier_.reset();
    if (counter_ >= 0) close(counter_);
}

void DecodedPictures::put(LumoThreadPoolTask task, const QImage& picture, bool fragment) {
    void* user = nullptr;
    if (!task || LumoBase_GetThreadPoolTaskUsrData(task, &user) != LUMO_OK || !user) return;
    auto* data = static_cast<DecodeTaskData*>(user);
    data->doneTask = task;
    data->donePicture = picture;
    data->doneFragment = fragment;
    DecodeTaskData* head = head_.load(std::memory_order_relaxed);
    do {
        data->nextDone = head;
    } while (!head_.compare_exchange_weak(head, data, std::memory_order_release,
                                          std::memory_order_relaxed));
    // A list that was not empty has its wake on the way and is taken whole.
    if (!head) wake();
}

void DecodedPictures::wake() {
    if (counter_ >= 0) {
        const std::uint64_t one = 1;
        // Only a full counter refuses, and then a wake is pending anyway.
        [[maybe_unused]] const ssize_t written = write(counter_, &one, sizeof one);
        return;
    }
    QMetaObject::invokeMethod(
        &anchor_, [this] { deliverAll(); }, Qt::QueuedConnection);
}

void DecodedPictures::deliverAll() {
    // The counter is cleared before the list is taken: a picture put after the take wakes again.
    if (counter_ >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(counter_, &count, sizeof count);
    }
    DecodeTaskData* taken = head_.exchange(nullptr, std::memory_order_acquire);
    DecodeTaskData* oldest = nullptr;
    while (taken) {
        DecodeTaskData* next = taken->nextDone;
        taken->nextDone = oldest;
        oldest = taken;
        taken = next;
    }
    while (oldest) {
        // The receiver may free the record: everything is read from it first.
        DecodeTaskData* data = oldest;
        oldest = data->nextDone;
        data->nextDone = nullptr;
        QImage picture = std::move(data->donePicture);
        receiver_(data->doneTask, std::move(picture), data->doneFragment);
    }
}
