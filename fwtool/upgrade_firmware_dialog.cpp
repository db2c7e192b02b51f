/*
 * Shows a frameless waiting dialog while a worker thread makes the one driver call that upgrades
 * the firmware. The constructor builds the widgets and starts the worker; work stores the status,
 * clears m_running and emits finish, and on_finish accepts the dialog on the GUI thread. Until
 * m_running is cleared, reject and closeEvent refuse to end it. If no thread starts, the
 * constructor emits finish itself, so both paths end alike.
 */
#include "upgrade_firmware_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

#include "QarnSaneXY.h"

namespace qarn::fwtool {

namespace {
constexpr unsigned kIoUpgradeFirmware = 0xC0DE12B;
}  // namespace

Dialog_upgradeFirmware::Dialog_upgradeFirmware(void* device, const QByteArray& archivePath,
                                               QWidget* parent)
    : QDialog(parent), m_device(device), m_path(archivePath) {
    setObjectName("Dialog_upgradeFirmware");
    resize(436, 135);
    setWindowTitle(tr("upgrade"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* column = new QVBoxLayout(this);
    column->setObjectName("verticalLayout");
    column->addSpacing(19);
    auto* gifRow = new QHBoxLayout;
    gifRow->setObjectName("horizontalLayout");
    auto* gif = new QLabel;
    gif->setObjectName("label_gif");
    gif->setFixedSize(40, 40);
    gifRow->addStretch();
    gifRow->addWidget(gif);
    gifRow->addStretch();
    column->addLayout(gifRow);
    auto* textRow = new QHBoxLayout;
    textRow->setObjectName("horizontalLayout_2");
    m_text = new QLabel(tr("firmware upgrade in progress, please wait..."));
    m_text->setObjectName("label_text");
    textRow->addStretch();
    textRow->addWidget(m_text);
    textRow->addStretch();
    column->addLayout(textRow);
    column->addSpacing(20);
    auto* movie = new QMovie(":images/image_rsc/logo/waiting.gif", QByteArray(), this);
    movie->setCacheMode(QMovie::CacheAll);
    movie->setScaledSize(gif->size());
    gif->setMovie(movie);
    movie->start();

    // Queued, so a finish emitted by the constructor is handled only once the event loop runs; a
    // direct call would accept the dialog before exec() could start waiting for it.
    connect(this, &Dialog_upgradeFirmware::finish, this, &Dialog_upgradeFirmware::on_finish,
            Qt::QueuedConnection);
    if (LumoBase_OpenThread(&Dialog_upgradeFirmware::work, this, &m_worker) != 0) {
        // No worker: nothing was sent to the device; the status stays the failure 1.
        m_worker = nullptr;
        m_running = false;
        emit finish();
    }
}

Dialog_upgradeFirmware::~Dialog_upgradeFirmware() {
    if (m_worker) LumoBase_CloseThread(m_worker);
}

void Dialog_upgradeFirmware::work(LumoThread, void* param) {
    auto* self = static_cast<Dialog_upgradeFirmware*>(param);
    // The non-const data() detaches this copy, so the driver gets a writable buffer that is not
    // m_path's.
    QByteArray path = self->m_path;
    // Stored before m_running is cleared, so whoever sees running() false reads the final status.
    self->m_status = uint32_t(
        sane_qarnsane_io_control(self->m_device, kIoUpgradeFirmware, path.data(), nullptr));
    self->m_running = false;
    emit self->finish();
}

void Dialog_upgradeFirmware::on_finish() {
    m_running = false;
    accept();
}

void Dialog_upgradeFirmware::reject() {
    if (m_running) return;
    QDialog::reject();
}

void Dialog_upgradeFirmware::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace qarn::fwtool
