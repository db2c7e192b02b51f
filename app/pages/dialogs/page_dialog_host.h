// What the page dialogs ask of the window that opens them: the page widgets sit below the
// application's shell, so the shell implements this and hands itself over. Tests use a fake.
#ifndef QARN_PAGES_PAGE_DIALOG_HOST_H
#define QARN_PAGES_PAGE_DIALOG_HOST_H

class PageDialogHost {
public:
    virtual ~PageDialogHost() = default;

    // Ends the full-screen view: the host shows itself again and releases the full-screen
    // dialog once control is back in the event loop (the call arrives from the dialog's own
    // slots).
    virtual void showAfterFullScreen() = 0;
};

#endif
