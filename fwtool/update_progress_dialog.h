// The download dialog of an online upgrade: a progress bar and a stop button over a worker
// thread. The tool has no download service, so the worker moves nothing and ends at once.
#ifndef QARN_FWTOOL_UPDATE_PROGRESS_DIALOG_H
#define QARN_FWTOOL_UPDATE_PROGRESS_DIALOG_H

#include <QByteArray>
#include <QDialog>
#include <atomic>

#include "qarnbase/thread.h"

class QProgressBar;

namespace qarn::fwtool {

class Dialog_updateProgress : public QDialog {
    Q_OBJECT
public:
    // Accepted once the worker finished; rejected when the technician stopped it.
    Dialog_updateProgress(void* downloadService, const QByteArray& address,
                          const QByteArray& target, QWidget* parent = nullptr);
    ~Dialog_updateProgress() override;

signals:
    void updateProgress(int value);
    void finish();

private slots:
    void on_updateProgress(int value);
    void on_finish();
    void on_pushButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static void work(LumoThread thread, void* param);

    void* m_service;
    QByteArray m_address, m_target;
    std::atomic<bool> m_closing{false};
    LumoThread m_worker = nullptr;
    QProgressBar* m_progress = nullptr;
};

}  // namespace qarn::fwtool

#endif
