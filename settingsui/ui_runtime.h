// Where the library's windows live: the UI thread of the library's own with its application
// object, or the host's GUI thread when the host runs a Qt application already; and the Manager
// on that thread.
#pragma once

namespace qarn::twainui {

class Manager;

// Makes sure the Manager exists and answers it; null when no window can be shown (no display,
// or the UI thread could not start). Any number of threads may call it at once: one starts the
// UI thread, the others wait for that start (which always ends), none starts a second.
Manager* start_ui();

// The Manager, or null before the first start (no thread is started).
Manager* current_manager();

// True when the dialogs run on a UI thread of the library's own.
bool own_ui_thread();

// Forgets the Manager of a host thread (close_ui with -1): it is deleted on its own thread.
void end_host_manager();

// Ends the work of the library's own UI thread (close_ui with -1, which the access layer calls
// as the source closes): once every request posted before has run (the windows closed, their
// threads joined), the thread leaves its event loop and waits outside Qt until the next start
// wakes it; nothing of it runs while the process ends. Returns once it waits (at once on the
// host's thread or the UI thread itself).
void park_ui();

// A window was shown on the library's own UI thread: the exit handler that ends the thread is
// registered again, so that it runs before the Qt objects made for the window are destroyed.
void windows_shown();

}  // namespace qarn::twainui
