// The worker progress dialog: queued progress and finish, the close refusal while the worker
// runs, Escape as Stop, a Stop that keeps the event loop running, a thread that cannot start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "progress/progress_dialog.h"
#include "support/page_files.h"
#include "support/recorded_prompts.h"

using pages_test::RecordedPrompts;
using pages_test::waitFor;

namespace {

// A worker of `steps` steps; each step waits until the test opens it (or the stop flag rises
// through onStopRequested), then reports its number.
class GatedDialog : public LumoProgressDialog {
public:
    // The worker is started in this constructor's body, when the gate members exist and virtual
    // calls already reach the overrides below. From the base constructor, run() would not yet be
    // this class's.
    explicit GatedDialog(int steps, bool failStart = false)
        : LumoProgressDialog("stop"), steps_(steps), failStart_(failStart) {
        progressBar()->setRange(0, steps);
        start();
    }
    // The worker has to end here, not in the base destructor: run() uses the mutex, the condition
    // variable and the counters, which are destroyed as soon as this body is left.
    ~GatedDialog() override { endWorker(); }

    // Adds to a running total, so open(2) followed by open(1) lets three steps pass. The change is
    // made under the lock so that a worker about to wait cannot miss it.
    void open(int steps) {
        std::lock_guard<std::mutex> lock(mutex_);
        opened_ += steps;
        cv_.notify_all();
    }
    int reached() const { return reached_.load(); }
    bool ranOnGuiThread() const { return ranOnGui_.load(); }
    int stopHooks = 0;

protected:
    // The stop flag is read only at the start of a step, so a step already begun still reports its
    // progress before the loop ends.
    int run() override {
        ranOnGui_.store(QThread::currentThread() == qApp->thread());
        for (int i = 0; i < steps_; ++i) {
            if (isStopRequested()) break;
            // Stored before the wait, so that a test can tell which gate the worker has come to:
            // after open(1) it passes step 1 and reached() becomes 2 while it waits in step 2.
            reached_.store(i + 1);
            std::unique_lock<std::mutex> lock(mutex_);
            // Step i needs more than i openings: with opened_ at 2, steps 0 and 1 pass and step 2
            // waits. The predicate also covers spurious wakeups and openings made before the wait
            // began.
            cv_.wait(lock, [&] { return opened_ > i || woken_; });
            // Released before the signal is sent, so that open() and the stop hook on the GUI
            // thread are not held up by its delivery.
            lock.unlock();
            emit updateProgress(i + 1);
        }
        return 0;
    }
    // Frees a worker waiting at a closed gate, which could not look at the stop flag by itself.
    // woken_ is never lowered again, so no later wait can block either.
    void onStopRequested() override {
        ++stopHooks;
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
        cv_.notify_all();
    }
    // Puts the number of steps reached into the message, which lets the tests read from the
    // recorded prompt how far the worker got.
    QString outcomeText(int ret) const override {
        return ret == 0 ? QString("done %1").arg(reached_.load()) : QString("failed %1").arg(ret);
    }
    // Stands in for a thread that fails to open: the error code is returned and run() is never
    // called. Otherwise the base class opens a real thread.
    LumoUInt openWorkerThread(LumoThreadFunc func, void* param, LumoThread* thread) override {
        if (failStart_) return LUMO_ERR_NO_MEMORY;
        return LumoProgressDialog::openWorkerThread(func, param, thread);
    }

private:
    const int steps_;
    const bool failStart_;
    std::mutex mutex_;
    std::condition_variable cv_;
    // Guarded by mutex_, as is woken_, because the GUI thread writes them while the worker reads
    // them in its wait.
    int opened_ = 0;
    bool woken_ = false;
    std::atomic<int> reached_{0};
    // Starts as true so that a run() that never recorded its thread fails the check for false.
    std::atomic<bool> ranOnGui_{true};
};

// sendEvent delivers the key directly, so the dialog has handled it when this returns, without any
// posted event being processed.
void pressEscape(QWidget& w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

}  // namespace

TEST(ProgressDialog, FormHasTheBarTheButtonAndOnlyACloseButton) {
    // Declared before the dialog and so destroyed after it; the recorder is in place for as long
    // as the dialog can show an outcome.
    RecordedPrompts prompts;
    GatedDialog dialog(1);
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    EXPECT_EQ(dialog.findChild<QProgressBar*>("progressBar"), dialog.progressBar());
    EXPECT_EQ(dialog.progressBar()->value(), 0);
    EXPECT_EQ(dialog.findChild<QPushButton*>("pushButton")->text(), "stop");
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowContextHelpButtonHint));
    // Lets the single step through, so that the worker finishes normally before the dialog goes
    // out of scope.
    dialog.open(1);
    ASSERT_TRUE(waitFor([&] { return !dialog.isBusy(); }));
}

TEST(ProgressDialog, WorkerRunsOffTheGuiThreadAndItsProgressAndOutcomeArriveQueued) {
    RecordedPrompts prompts;
    GatedDialog dialog(3);
    dialog.show();
    EXPECT_TRUE(dialog.isBusy());
    dialog.open(2);
    // The third gate is still closed, so once the bar shows 2 the worker is certainly still
    // running and the checks that follow do not depend on timing.
    ASSERT_TRUE(waitFor([&] { return dialog.progressBar()->value() == 2; }));
    EXPECT_TRUE(dialog.isBusy());
    EXPECT_TRUE(prompts.shown.isEmpty());
    dialog.open(1);
    ASSERT_TRUE(waitFor([&] { return !dialog.isBusy(); }));
    EXPECT_FALSE(dialog.ranOnGuiThread());
    EXPECT_EQ(dialog.progressBar()->value(), 3);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.workerResult(), 0);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, "tip");
    EXPECT_EQ(prompts.shown[0].text, "done 3");
}

TEST(ProgressDialog, CloseIsRefusedWhileTheWorkerRunsAndTheDialogClosesOnFinish) {
    RecordedPrompts prompts;
    GatedDialog dialog(2);
    dialog.show();
    // A refused close is not a stop: the flag stays down, the hook is not called and the worker
    // goes on to finish both steps.
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isStopRequested());
    EXPECT_EQ(dialog.stopHooks, 0);
    dialog.open(2);
    ASSERT_TRUE(waitFor([&] { return !dialog.isBusy(); }));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.progressBar()->value(), 2);
}

TEST(ProgressDialog, EscapeStopsTheWorkerInsteadOfRejectingTheDialog) {
    RecordedPrompts prompts;
    GatedDialog dialog(5);
    dialog.show();
    dialog.open(1);
    // One step is open, so the worker now waits in step 2. Escape releases it, it reports 2, sees
    // the flag before step 3 and ends, which gives the text "done 2".
    ASSERT_TRUE(waitFor([&] { return dialog.reached() == 2; }));
    pressEscape(dialog);
    EXPECT_TRUE(dialog.isStopRequested());
    EXPECT_EQ(dialog.stopHooks, 1);
    // Still shown until the worker's queued finish arrives.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isBusy());
    ASSERT_TRUE(waitFor([&] { return !dialog.isBusy(); }));
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "done 2");
}

TEST(ProgressDialog, StopReturnsAtOnceAndTheEventLoopRunsUntilTheWorkerEnds) {
    RecordedPrompts prompts;
    GatedDialog dialog(3);
    dialog.show();
    ASSERT_TRUE(waitFor([&] { return dialog.reached() == 1; }));
    bool timerRanWhileBusy = false;
    // Queued before the click and run only by the event loop. Had the click waited for the worker
    // to end, the timer would find the dialog no longer busy.
    QTimer::singleShot(0, [&] { timerRanWhileBusy = dialog.isBusy(); });
    dialog.stopButton()->click();
    EXPECT_TRUE(dialog.isStopRequested());
    ASSERT_TRUE(waitFor([&] { return !dialog.isBusy(); }));
    EXPECT_TRUE(timerRanWhileBusy);
    // The step in hand was finished, no further step was begun.
    EXPECT_EQ(dialog.reached(), 1);
    EXPECT_EQ(dialog.progressBar()->value(), 1);
}

TEST(ProgressDialog, ModalRunEndsWhenTheOutcomeIsShown) {
    RecordedPrompts prompts;
    GatedDialog dialog(2);
    // The timer fires only once exec() runs its event loop, so the gates open inside the modal run
    // and the worker cannot finish before it.
    QTimer::singleShot(0, [&] { dialog.open(2); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isBusy());
    EXPECT_EQ(prompts.shown.size(), 1);
}

TEST(ProgressDialog, AWorkerThatCannotStartEndsWithAFailureMessage) {
    RecordedPrompts prompts;
    GatedDialog dialog(2, /*failStart=*/true);
    EXPECT_TRUE(dialog.isBusy());
    // Keeps a failing test from hanging: if exec() waited for a finish that cannot come, the timer
    // would accept the dialog after ten seconds, and both the result and the isActive check would
    // report it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &dialog, &QDialog::accept);
    guard.start(10000);
    // The failure is handled before the caller gets to its modal run.
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isBusy());
    // exec() is entered after the failure has already been handled, and must still return at once
    // with the rejection instead of opening a modal run that nothing would end.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(guard.isActive()) << "the modal run waited for a worker that never started";
    EXPECT_FALSE(dialog.isBusy());
    EXPECT_EQ(dialog.workerResult(), int(LUMO_ERR_NO_MEMORY));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QString("failed %1").arg(int(LUMO_ERR_NO_MEMORY)));
}

TEST(ProgressDialog, DestroyingARunningDialogStopsAndJoinsItsWorker) {
    RecordedPrompts prompts;
    auto dialog = std::make_unique<GatedDialog>(4);
    ASSERT_TRUE(waitFor([&] { return dialog->reached() == 1; }));
    // No gate was opened, so the worker is still waiting in its first step; the destructor has to
    // release it or this line would never return.
    dialog.reset();
    // Gives anything the worker queued before its end a chance to be delivered; no outcome may be
    // shown for a dialog that is gone.
    QApplication::processEvents();
    EXPECT_TRUE(prompts.shown.isEmpty());
}
