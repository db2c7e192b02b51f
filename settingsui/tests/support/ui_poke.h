// What the settings library's tests do to its windows: run code on the thread of the
// application object (the library's UI thread, or the test's own GUI thread), wait for a window
// to appear, read its labels and press its buttons as a user would.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

class QWidget;

namespace qarn::twainui::test {

// Runs f on the application's thread and waits for it; at once when called there.
void on_ui(const std::function<void()>& f);

// Polls cond (on the calling thread) until it holds or the time is up, running the calling
// thread's Qt events meanwhile when it is the application's thread.
bool wait_for(const std::function<bool()>& cond,
              std::chrono::milliseconds limit = std::chrono::seconds(10));

// The visible top-level widget whose object name or class name is `name`; null when none.
QWidget* find_window(const char* name);
// Waits until that window is shown and answers it (null after the time is up).
QWidget* wait_for_window(const char* name);

// The text of the child label / whether the child button is visible (on the UI thread).
QString label_text(const char* window, const char* label);
bool button_visible(const char* window, const char* button);
// Clicks the child button of the window on the UI thread (it must be visible).
void click(const char* window, const char* button);

}  // namespace qarn::twainui::test
