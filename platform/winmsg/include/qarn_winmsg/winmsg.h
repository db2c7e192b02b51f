// The window-message layer that the TWAIN data source, the TWAIN client and the scanning
// application share: opaque window handles with properties and procedures, one message queue per
// thread (post, peek, get, send), registered message ids, message hooks on the owning thread, an
// eventfd per queue for a Qt event loop to watch, and a wait that keeps the caller's queue moving.
//
// Threads get their queue on their first call into this layer; the queue, the windows the thread
// created and its hooks end with the thread. Handles are never dereferenced: a stale or forged
// handle is refused by every call.
//
// For code written against the Windows calls: HWND window_handle, MSG message, WM_NULL/WM_QUIT/
// WM_USER/WM_APP kNullMessage/kQuitMessage/kUserMessage/kAppMessage; CreateWindow create_window,
// DestroyWindow destroy_window, IsWindow is_window, GetWindowThreadProcessId window_thread,
// Get/SetWindowLongPtr(GWLP_WNDPROC) get_window_proc/set_window_proc, GetWindow(GW_OWNER)
// window_owner, GetWindowRect window_size, GetClassName window_class_name, GetWindowText
// window_text, EnumWindows process_windows, CallWindowProc
// call_window_proc, DefWindowProc default_window_proc, ShowWindow/IsWindowVisible
// set_window_visible/is_window_visible, SetProp/GetProp/RemoveProp set_property/get_property/
// remove_property, RegisterWindowMessage register_window_message, GetCurrentThreadId
// current_thread_id, PostMessage post_message, PostThreadMessage post_thread_message,
// PostQuitMessage post_quit_message, PeekMessage (PM_NOREMOVE, PM_REMOVE) peek_message
// (peek_mode::keep, peek_mode::remove), GetMessage get_message, DispatchMessage dispatch_message,
// SendMessage send_message, SetWindowsHookEx(WH_GETMESSAGE)/UnhookWindowsHookEx/CallNextHookEx
// install_message_hook/remove_message_hook/call_next_hook; a wait on an event that keeps
// dispatching (MsgWaitForMultipleObjects in a PeekMessage loop) pump_until, with wake_thread
// where the event would be set. TranslateMessage has no counterpart: there is no keyboard here.
#ifndef QARN_WINMSG_WINMSG_H
#define QARN_WINMSG_WINMSG_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#define QARN_WINMSG_API __attribute__((visibility("default")))

namespace qarn::winmsg {

// A window. It travels where TWAIN carries a parent window (TW_USERINTERFACE.hParent) and in
// message records; only this layer gives it meaning.
using window_handle = struct window_tag*;
// One installed message hook.
using hook_handle = struct hook_tag*;
// A thread's queue. Ids are unique for the life of the process and never reused.
using thread_id = std::uint64_t;
using message_id = std::uint32_t;

inline constexpr message_id kNullMessage = 0x0000;  // wakes a loop, carries nothing
inline constexpr message_id kQuitMessage = 0x0012;  // get_message answers get_result::quit
inline constexpr message_id kUserMessage = 0x0400;  // first id of a window's private messages
inline constexpr message_id kAppMessage = 0x8000;   // first id of an application's private ones
inline constexpr message_id kFirstRegisteredMessage = 0xC000;
inline constexpr message_id kLastRegisteredMessage = 0xFFFF;

// Posted messages one queue holds at most; a post beyond fails.
inline constexpr std::size_t kPostedMessageLimit = 10000;

struct point {
    std::int32_t x;
    std::int32_t y;
};

// One message as the queue hands it out. Thread messages have no window.
struct message {
    window_handle window;
    message_id id;
    std::uintptr_t wparam;
    std::intptr_t lparam;
    std::uint32_t time;  // milliseconds of the monotonic clock when posted
    point pt;            // always zero: there is no pointer behind this layer
};

using window_proc = std::intptr_t (*)(window_handle window, message_id id, std::uintptr_t wparam,
                                      std::intptr_t lparam);

// --- Windows -----------------------------------------------------------------------------------

// The procedure of a window made without one: answers 0 to everything.
QARN_WINMSG_API std::intptr_t default_window_proc(window_handle window, message_id id,
                                                  std::uintptr_t wparam, std::intptr_t lparam);

// A new window owned by the calling thread, with proc (or default_window_proc) as procedure.
QARN_WINMSG_API window_handle create_window(window_proc proc = nullptr);
// Destroys a window of the calling thread: its properties go, messages posted to it are dropped
// and sends still waiting for it fail. False for a stale or forged handle or another thread's
// window.
QARN_WINMSG_API bool destroy_window(window_handle window);
QARN_WINMSG_API bool is_window(window_handle window);
// The thread that owns the window; 0 for a stale or forged handle.
QARN_WINMSG_API thread_id window_thread(window_handle window);

QARN_WINMSG_API window_proc get_window_proc(window_handle window);
// Replaces the window's procedure (null puts default_window_proc) and answers the previous one,
// which the new procedure passes on to with call_window_proc; null when the handle is refused.
QARN_WINMSG_API window_proc set_window_proc(window_handle window, window_proc proc);
QARN_WINMSG_API std::intptr_t call_window_proc(window_proc proc, window_handle window,
                                               message_id id, std::uintptr_t wparam,
                                               std::intptr_t lparam);

// Windows start hidden; whoever shows the window on screen says so here.
QARN_WINMSG_API bool set_window_visible(window_handle window, bool visible);
QARN_WINMSG_API bool is_window_visible(window_handle window);

// A window's owner (null for none), its size, and the class name and text it is known by; the
// settings user interface, for one, mirrors its top-level windows here so that other modules of
// the process can find them. All set by whoever shows the window; false for a refused handle.
QARN_WINMSG_API bool set_window_owner(window_handle window, window_handle owner);
QARN_WINMSG_API window_handle window_owner(window_handle window);
QARN_WINMSG_API bool set_window_size(window_handle window, std::int32_t width, std::int32_t height);
// False for a refused handle; a window nobody sized is 0 x 0.
QARN_WINMSG_API bool window_size(window_handle window, std::int32_t* width, std::int32_t* height);
QARN_WINMSG_API bool set_window_class_name(window_handle window, std::string_view name);
QARN_WINMSG_API std::string window_class_name(window_handle window);
QARN_WINMSG_API bool set_window_text(window_handle window, std::string_view text);
QARN_WINMSG_API std::string window_text(window_handle window);
// Every live window of this process, oldest first.
QARN_WINMSG_API std::vector<window_handle> process_windows();

// --- Window properties (from any thread; names compare without regard to ASCII case) -----------

// False for a refused handle or an empty name.
QARN_WINMSG_API bool set_property(window_handle window, std::string_view name,
                                  std::uintptr_t value);
// 0 when the property is not set or the handle is refused.
QARN_WINMSG_API std::uintptr_t get_property(window_handle window, std::string_view name);
// Removes the property and answers its value (0 when it was not set).
QARN_WINMSG_API std::uintptr_t remove_property(window_handle window, std::string_view name);

// --- Message ids -------------------------------------------------------------------------------

// The same id for the same name (ASCII case ignored) for the life of the process, in
// kFirstRegisteredMessage..kLastRegisteredMessage; 0 for an empty name or when all are taken.
QARN_WINMSG_API message_id register_window_message(std::string_view name);

// --- Queues ------------------------------------------------------------------------------------

// The calling thread's id.
QARN_WINMSG_API thread_id current_thread_id();

// Queues a message for the window's thread and returns at once. A null window posts a thread
// message to the calling thread. False for a refused handle, an ended thread or a full queue.
QARN_WINMSG_API bool post_message(window_handle window, message_id id, std::uintptr_t wparam,
                                  std::intptr_t lparam);
// Queues a thread message (no window). False for an unknown or ended thread or a full queue.
QARN_WINMSG_API bool post_thread_message(thread_id thread, message_id id, std::uintptr_t wparam,
                                         std::intptr_t lparam);
// Posts kQuitMessage with the exit code as wparam to the calling thread.
QARN_WINMSG_API void post_quit_message(int exit_code);

enum class peek_mode { keep, remove };

// Runs the sends waiting for the calling thread, then looks for the oldest posted message that
// passes the filters: a null filter window takes every message of the thread, a window only its
// own; first = last = 0 takes every id, else first..last inclusive (an inverted range matches
// nothing). The message passes the thread's hooks before it is handed out. False when none
// matches or the filter window is refused or belongs to another thread.
QARN_WINMSG_API bool peek_message(message& out, window_handle filter = nullptr,
                                  message_id first = 0, message_id last = 0,
                                  peek_mode mode = peek_mode::remove);

enum class get_result { message, quit, failed };

// As peek_message with removal, but waits for a matching message, running incoming sends
// meanwhile. quit when the message taken is kQuitMessage; failed for a refused filter window.
QARN_WINMSG_API get_result get_message(message& out, window_handle filter = nullptr,
                                       message_id first = 0, message_id last = 0);

// Calls the procedure of the message's window; 0 for a thread message, a refused handle or a
// window of another thread.
QARN_WINMSG_API std::intptr_t dispatch_message(const message& msg);

// Runs the window's procedure on the window's thread and answers its result. On the window's own
// thread the procedure is called at once; otherwise the caller waits until the owner takes the
// send from its queue, running the sends made to its own thread meanwhile (so two threads
// sending to each other never deadlock). Empty when the handle is refused, the window is
// destroyed before the send runs or its thread has ended.
QARN_WINMSG_API std::optional<std::intptr_t> send_message(window_handle window, message_id id,
                                                          std::uintptr_t wparam,
                                                          std::intptr_t lparam);

// An eventfd that is readable exactly while the calling thread's queue holds a posted message or
// a waiting send, for a QSocketNotifier: when it fires, take and dispatch with peek_message until
// it answers false. The layer owns the fd; it is valid while the thread lives (-1 when the system
// could not make one: the queue works all the same, only without the fd).
QARN_WINMSG_API int thread_event_fd();

// --- Message hooks -----------------------------------------------------------------------------

// Sees every message its thread takes with peek_message or get_message (removed tells which),
// before the caller gets it, and may change it. It passes the message on with call_next_hook.
using message_hook = void (*)(hook_handle self, message& msg, bool removed, void* user);

// Installs the hook at the head of the calling thread's chain.
QARN_WINMSG_API hook_handle install_message_hook(message_hook proc, void* user);
// Removes a hook of the calling thread. False for a stale or forged handle or another thread's
// hook.
QARN_WINMSG_API bool remove_message_hook(hook_handle hook);
// Calls the next hook of the chain after self (installed before it), if any.
QARN_WINMSG_API void call_next_hook(hook_handle self, message& msg, bool removed);

// --- Waiting while the queue keeps moving ------------------------------------------------------

struct pump_options {
    // Runs the other events of the calling thread, e.g. a Qt thread's pending events; called on
    // every round and at least every other_events_interval while the wait lasts.
    std::function<void()> run_other_events;
    std::chrono::milliseconds other_events_interval{10};
};

enum class pump_result { done, timed_out, quit };

// Waits until done() holds, dispatching every message of the calling thread meanwhile (sends,
// posted messages through the hooks to their windows). done() is asked after each round of
// dispatching and whenever the thread is woken (a message arrives, wake_thread). The time-out
// runs on the monotonic clock; none waits for as long as it takes. quit when a kQuitMessage is
// taken: it is posted again so that the thread's outer loop sees it too.
QARN_WINMSG_API pump_result
pump_until(const std::function<bool()>& done,
           std::optional<std::chrono::milliseconds> timeout = std::nullopt,
           const pump_options& options = {});

// Makes the thread's pump_until ask its condition again: whoever makes the condition true calls
// it after doing so. False for an unknown or ended thread.
QARN_WINMSG_API bool wake_thread(thread_id thread);

}  // namespace qarn::winmsg

#endif  // QARN_WINMSG_WINMSG_H
