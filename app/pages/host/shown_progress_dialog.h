// A progress dialog whose worker starts when the dialog is first shown (exec() shows it), not in
// the constructor: the caller connects the per-page signals between construction and exec(), and
// a worker already running then could report a page before anyone listens, losing it.
#ifndef QARN_PAGES_SHOWN_PROGRESS_DIALOG_H
#define QARN_PAGES_SHOWN_PROGRESS_DIALOG_H

#include <QShowEvent>

#include "progress/progress_dialog.h"

class LumoShownProgressDialog : public LumoProgressDialog {
public:
    using LumoProgressDialog::LumoProgressDialog;

protected:
    void showEvent(QShowEvent* event) override {
        LumoProgressDialog::showEvent(event);
        if (started_) return;
        started_ = true;
        start();
    }

private:
    bool started_ = false;
};

#endif
