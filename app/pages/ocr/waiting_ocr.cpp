/*
 * Builds a small window with a centred animation above a line of text, and closes it as accepted
 * when ocrFinish() arrives. Widgets and movie are children of the dialog and go with it.
 */
#include "ocr/waiting_ocr.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace {

QString tr_(const char* text) { return QCoreApplication::translate("Dialog_WaitingOcr", text); }

QHBoxLayout* centred(QWidget* w) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(w);
    row->addStretch(1);
    return row;
}

}  // namespace

Dialog_WaitingOcr::Dialog_WaitingOcr(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Dialog_WaitingOcr"));
    resize(430, 135);
    // Dialog, title bar, no system menu or buttons: the user cannot close it while files wait.
    setWindowFlags(Qt::WindowFlags(0x1B));
    setWindowTitle(tr_("Processing ocr..."));

    label_gif = new QLabel(this);
    label_gif->setObjectName("label_gif");
    label_gif->setFixedSize(41, 41);
    label_text = new QLabel(tr_("Ocr in progress, please wait..."), this);
    label_text->setObjectName("label_text");

    auto* layout = new QVBoxLayout(this);
    layout->addSpacing(13);
    layout->addLayout(centred(label_gif));
    layout->addLayout(centred(label_text));
    layout->addSpacing(15);

    m_movie = new QMovie(QStringLiteral(":images/image_rsc/logo/waiting.gif"), QByteArray(), this);
    m_movie->setCacheMode(QMovie::CacheAll);
    m_movie->setScaledSize(label_gif->size());
    label_gif->setMovie(m_movie);
    m_movie->start();
    label_gif->show();

    // The connection type is settled at each emit: from a worker thread the slot is queued to the
    // dialog's thread, so accept() runs where widgets may be touched. A direct connection would
    // run it on the worker.
    connect(this, &Dialog_WaitingOcr::ocrFinish, this, &Dialog_WaitingOcr::on_ocrFinish);
}

void Dialog_WaitingOcr::on_ocrFinish() { accept(); }
