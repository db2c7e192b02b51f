// The one progress dialog of the page work that runs on a worker thread (export, split, blank
// removal, rotation, uploads). It owns the worker: the thread starts when the subclass calls
// start(), reports through the queued updateProgress and finish signals, and reads one atomic
// stop flag. While the worker runs the dialog refuses to close, Escape acts as Stop, and Stop
// only raises the flag: the event loop keeps running until the worker's finish arrives, which
// joins the thread, closes the dialog and then shows the outcome.
#ifndef QARN_APP_PAGES_PROGRESS_DIALOG_H
#define QARN_APP_PAGES_PROGRESS_DIALOG_H

#include <QDialog>
#include <QString>
#include <atomic>

#include "QarnBase.h"
#include "prompt/page_prompts.h"

class QProgressBar;
class QPushButton;

class LumoProgressDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the 400 x 300 form: a spacer, the bar "progressBar" (value 0), the button
    // "pushButton" between two spacers. The worker is not running yet.
    explicit LumoProgressDialog(const QString& stopText, QWidget* parent = nullptr);
    ~LumoProgressDialog() override;

    QProgressBar* progressBar() const { return bar_; }
    QPushButton* stopButton() const { return button_; }
    // True from start() until the worker's finish has been handled.
    bool isBusy() const { return busy_; }
    bool isStopRequested() const { return stop_.load(); }
    // The code the worker ended with (or the thread's start failure); -1 before.
    int workerResult() const { return result_; }
    // Runs the dialog modally; a run that already ended (a thread that could not start and
    // whose failure was handled before) answers at once instead of waiting for nothing.
    int exec() override;

signals:
    void updateProgress(int value);
    void finish(int ret);

public slots:
    void on_updateProgress(int value);
    void on_finish(int ret);
    // Stop: raise the flag and wake what the worker waits in; the outcome follows by finish.
    void on_pushButton_clicked();

protected:
    // Starts run() on a worker thread; call once, at the end of the subclass's constructor.
    // A thread that cannot start ends the run at once with a queued finish of its failure.
    void start();
    // Stops and joins the worker. A subclass whose run() reads its own members calls it first
    // in its destructor, before those members go.
    void endWorker();

    // The stop flag itself, for waits outside this dialog (a child program's run) to watch.
    const std::atomic<bool>& stopFlag() const { return stop_; }

    // Runs on the worker thread; answers 0 or a base result code. Reads isStopRequested()
    // between its steps and never touches a widget.
    virtual int run() = 0;
    // GUI thread, after the stop flag is raised: wake a wait the flag alone does not reach.
    virtual void onStopRequested() {}
    // The outcome box's title and text for the worker's result.
    virtual QString outcomeTitle() const;
    virtual QString outcomeText(int ret) const = 0;
    // The outcome box's icon: information unless a dialog tells a failure apart.
    virtual qarn::pages::PageAsk outcomeKind(int ret) const {
        return qarn::pages::PageAsk::Information;
    }
    // Starts the thread; replaceable so that a start failure can be exercised.
    virtual LumoUInt openWorkerThread(LumoThreadFunc func, void* param, LumoThread* thread);

    void closeEvent(QCloseEvent* event) override;
    // Escape and the window's reject: Stop while the worker runs.
    void reject() override;

private:
    static void threadEntry(LumoThread thread, void* param);
    void requestStop();
    void joinWorker();

    QProgressBar* bar_ = nullptr;
    QPushButton* button_ = nullptr;
    std::atomic<bool> stop_{false};
    bool busy_ = false;
    int result_ = -1;
    LumoThread thread_ = nullptr;
};

#endif
