#include "progress/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "prompt/page_prompts.h"

LumoProgressDialog::LumoProgressDialog(const QString& stopText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint) {
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    bar_ = new QProgressBar(this);
    bar_->setObjectName("progressBar");
    bar_->setValue(0);
    layout->addWidget(bar_);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    button_ = new QPushButton(stopText, this);
    button_->setObjectName("pushButton");
    button_->setAutoDefault(false);
    row->addWidget(button_);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);

    connect(this, &LumoProgressDialog::updateProgress, this, &LumoProgressDialog::on_updateProgress,
            Qt::QueuedConnection);
    connect(this, &LumoProgressDialog::finish, this, &LumoProgressDialog::on_finish,
            Qt::QueuedConnection);
    connect(button_, &QPushButton::clicked, this, &LumoProgressDialog::on_pushButton_clicked);
}

LumoProgressDialog::~LumoProgressDialog() { endWorker(); }

void LumoProgressDialog::start() {
    stop_.store(false);
    busy_ = true;
    const LumoUInt ret = openWorkerThread(&LumoProgressDialog::threadEntry, this, &thread_);
    if (ret != LUMO_OK || !thread_) {
        thread_ = nullptr;
        const int code = ret != LUMO_OK ? static_cast<int>(ret) : static_cast<int>(LUMO_ERR_FAIL);
        // Queued like the worker's own finish: the outcome follows once the caller's loop runs.
        emit finish(code);
    }
}

LumoUInt LumoProgressDialog::openWorkerThread(LumoThreadFunc func, void* param,
                                              LumoThread* thread) {
    return LumoBase_OpenThread(func, param, thread);
}

void LumoProgressDialog::threadEntry(LumoThread, void* param) {
    auto* self = static_cast<LumoProgressDialog*>(param);
    const int ret = self->run();
    emit self->finish(ret);
}

void LumoProgressDialog::requestStop() {
    stop_.store(true);
    onStopRequested();
}

void LumoProgressDialog::joinWorker() {
    if (!thread_) return;
    LumoBase_CloseThread(thread_);
    thread_ = nullptr;
}

void LumoProgressDialog::endWorker() {
    if (thread_) requestStop();
    joinWorker();
}

int LumoProgressDialog::exec() {
    if (!busy_ && result_ >= 0) return result();
    return QDialog::exec();
}

void LumoProgressDialog::on_updateProgress(int value) { bar_->setValue(value); }

void LumoProgressDialog::on_finish(int ret) {
    if (!busy_) return;
    busy_ = false;
    result_ = ret;
    // The worker's last act was to emit finish, so this join ends at once.
    joinWorker();
    const QString title = outcomeTitle();
    const QString text = outcomeText(ret);
    done(ret == 0 ? QDialog::Accepted : QDialog::Rejected);
    qarn::pages::pagePrompts().show(this, outcomeKind(ret), title, text, {qarn::pages::kPageOk}, 0);
}

void LumoProgressDialog::on_pushButton_clicked() {
    if (busy_) requestStop();
}

QString LumoProgressDialog::outcomeTitle() const {
    return QCoreApplication::translate("LumoProgressDialog", "tip");
}

void LumoProgressDialog::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void LumoProgressDialog::reject() {
    if (busy_) {
        requestStop();
        return;
    }
    QDialog::reject();
}
