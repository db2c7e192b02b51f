/*
 * Shows a progress bar and a stop button while a worker thread runs, and ends accepted or
 * rejected. The worker touches no widget: it emits signals, whose queued slots run in the dialog's
 * own thread. m_closing is the state that settles a race between stopping and finishing.
 */
#include "update_progress_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qarn::fwtool {

Dialog_updateProgress::Dialog_updateProgress(void* downloadService, const QByteArray& address,
                                             const QByteArray& target, QWidget* parent)
    : QDialog(parent), m_service(downloadService), m_address(address), m_target(target) {
    setObjectName("Dialog_updateProgress");
    resize(500, 101);
    setWindowTitle(tr("Dialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    column->setObjectName("verticalLayout");
    m_progress = new QProgressBar;
    m_progress->setObjectName("progressBar");
    m_progress->setValue(0);
    column->addWidget(m_progress);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    auto* stop = new QPushButton(tr("stop"));
    stop->setObjectName("pushButton");
    row->addStretch();
    row->addWidget(stop);
    row->addStretch();
    column->addLayout(row);
    // Queued delivery also lets a finish emitted before exec() wait for the event loop instead of
    // ending a dialog not yet shown.
    connect(this, &Dialog_updateProgress::updateProgress, this,
            &Dialog_updateProgress::on_updateProgress, Qt::QueuedConnection);
    connect(this, &Dialog_updateProgress::finish, this, &Dialog_updateProgress::on_finish,
            Qt::QueuedConnection);
    // Ties the button to on_pushButton_clicked by its object name "pushButton", so renaming either
    // one breaks stop; the button must already be in the layout.
    QMetaObject::connectSlotsByName(this);
    // Started last, since the worker may emit at once. If no thread starts, finish is emitted here
    // so that the dialog still ends.
    if (LumoBase_OpenThread(&Dialog_updateProgress::work, this, &m_worker) != 0) {
        m_worker = nullptr;
        emit finish();
    }
}

Dialog_updateProgress::~Dialog_updateProgress() {
    m_closing = true;
    if (m_worker) LumoBase_CloseThread(m_worker);
}

void Dialog_updateProgress::work(LumoThread, void* param) {
    auto* self = static_cast<Dialog_updateProgress*>(param);
    // Without a download service there is nothing to transfer.
    emit self->finish();
}

void Dialog_updateProgress::on_updateProgress(int value) { m_progress->setValue(value); }

void Dialog_updateProgress::on_finish() {
    // A finish still queued when the dialog closes must not turn the rejection into an acceptance.
    if (!m_closing) accept();
}

void Dialog_updateProgress::on_pushButton_clicked() { close(); }

void Dialog_updateProgress::closeEvent(QCloseEvent* event) {
    // Set before the base class handles the event, so that on_finish sees it from then on.
    m_closing = true;
    QDialog::closeEvent(event);
    reject();
}

}  // namespace qarn::fwtool
