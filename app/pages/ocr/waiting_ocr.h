// The small modal window shown while the recognition of freshly scanned files still runs after
// the scan has ended. The OCR worker emits ocrFinish() from its own thread when it is done; the
// queued call closes the dialog (accepted) on the GUI thread.
#ifndef QARN_APP_PAGES_OCR_WAITING_OCR_H
#define QARN_APP_PAGES_OCR_WAITING_OCR_H

#include <QDialog>

class QLabel;
class QMovie;

class Dialog_WaitingOcr : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_WaitingOcr(QWidget* parent = nullptr);

signals:
    void ocrFinish();

private slots:
    void on_ocrFinish();

private:
    QLabel* label_gif = nullptr;
    QLabel* label_text = nullptr;
    QMovie* m_movie = nullptr;
};

#endif
