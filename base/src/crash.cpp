// The crash hook: handlers of the fatal signals on an alternate stack, which hand the crash to
// the registered function and then let the signal end the process. The dump is written with
// plain system calls only, as a signal handler may.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>

#include "QarnBase.h"

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr size_t kStackCopy = 64 * 1024;

struct crash_state {
    std::atomic<LumoCrashFunc> func{nullptr};
    std::atomic<void*> param{nullptr};
    // The crash being handled: set only while the crash function runs.
    std::atomic<const siginfo_t*> info{nullptr};
    std::atomic<const ucontext_t*> context{nullptr};
    std::atomic<int> signal{0};
};
crash_state g_crash;
std::atomic<bool> g_installed{false};

void put(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n <= 0) return;
        p += n;
        size -= size_t(n);
    }
}

void put_text(int fd, const char* text) { put(fd, text, std::strlen(text)); }

void put_hex(int fd, const char* name, uint64_t value) {
    char line[64];
    size_t n = 0;
    for (const char* c = name; *c && n < 32; ++c) line[n++] = *c;
    line[n++] = ' ';
    line[n++] = '0';
    line[n++] = 'x';
    for (int shift = 60; shift >= 0; shift -= 4)
        line[n++] = "0123456789abcdef"[(value >> shift) & 15];
    line[n++] = '\n';
    put(fd, line, n);
}

// Copies a file such as /proc/self/maps into the dump.
void put_file(int fd, const char* path) {
    int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(in, buffer, sizeof buffer)) > 0) put(fd, buffer, size_t(n));
    ::close(in);
}

// The crashing thread's stack from its stack pointer, read through /proc/self/mem so that an
// unmapped page ends the copy instead of faulting again.
void put_stack(int fd, uint64_t sp) {
    int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (mem < 0) return;
    char buffer[4096];
    size_t copied = 0;
    put_text(fd, "stack\n");
    while (copied < kStackCopy) {
        ssize_t n = ::pread(mem, buffer, sizeof buffer, off_t(sp + copied));
        if (n <= 0) break;
        put(fd, buffer, size_t(n));
        copied += size_t(n);
    }
    put_text(fd, "\nend of stack\n");
    ::close(mem);
}

void on_crash(int sig, siginfo_t* info, void* context) {
    LumoCrashFunc func = g_crash.func.load();
    g_crash.info.store(info);
    g_crash.context.store(static_cast<const ucontext_t*>(context));
    g_crash.signal.store(sig);
    if (func) func(info ? info->si_addr : nullptr, g_crash.param.load());
    g_crash.info.store(nullptr);
    g_crash.context.store(nullptr);
    g_crash.signal.store(0);
    // The signal ends the process as it would have without the hook.
    ::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void install() {
    // The hook's own alternate stack only where the thread has none: a stack someone else set
    // (a sanitizer's, say) stays theirs, to be freed by them when the thread ends.
    static char alternate[64 * 1024];
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t stack{};
        stack.ss_sp = alternate;
        stack.ss_size = sizeof alternate;
        ::sigaltstack(&stack, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
}

}  // namespace

LumoUInt LumoBase_RegisterCrashFunc(LumoCrashFunc func, void* param) {
    if (!func) return LUMO_ERR_INVALID_ARG;
    g_crash.param.store(param);
    g_crash.func.store(func);
    if (!g_installed.exchange(true)) install();
    return LUMO_OK;
}

LumoUInt LumoBase_MakeCrashFile(const char* path) {
    const ucontext_t* context = g_crash.context.load();
    const siginfo_t* info = g_crash.info.load();
    if (!path || !context) return LUMO_ERR_FAIL;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return LUMO_ERR_FILE_ACCESS;
    put_text(fd, "qarn crash dump 1\n");
    put_hex(fd, "process", uint64_t(::getpid()));
    put_hex(fd, "thread", uint64_t(::syscall(SYS_gettid)));
    put_hex(fd, "signal", uint64_t(g_crash.signal.load()));
    put_hex(fd, "code", info ? uint64_t(uint32_t(info->si_code)) : 0);
    put_hex(fd, "address", info ? uint64_t(uintptr_t(info->si_addr)) : 0);
    uint64_t sp = 0;
#if defined(__x86_64__)
    static const char* const kNames[NGREG] = {"r8",     "r9",  "r10",    "r11",     "r12", "r13",
                                              "r14",    "r15", "rdi",    "rsi",     "rbp", "rbx",
                                              "rdx",    "rax", "rcx",    "rsp",     "rip", "eflags",
                                              "csgsfs", "err", "trapno", "oldmask", "cr2"};
    for (int i = 0; i < NGREG; ++i) put_hex(fd, kNames[i], uint64_t(context->uc_mcontext.gregs[i]));
    sp = uint64_t(context->uc_mcontext.gregs[REG_RSP]);
#endif
    if (sp) put_stack(fd, sp);
    put_text(fd, "modules\n");
    put_file(fd, "/proc/self/maps");
    ::close(fd);
    return LUMO_OK;
}
