// Named pipes between this process and child processes: the handshake, data both ways, the
// end of the peer process, stop, and the refusals of a second server, a missing server, an
// early write and a peer that sends no process id.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "QarnBase.h"
#include "temp_folders.h"

namespace {

// The process id keeps test runs at the same time apart: process 4242 gets "stop-4242". The name
// has to be made before a fork, since the child's own id would give a different one.
std::string unique_name(const char* what) {
    return std::string(what) + "-" + std::to_string(getpid());
}

// A child process that connects, sends "ping", waits for "pong" and then waits for the byte
// that tells it to end (or ends at once).
pid_t client_child(const std::string& name, bool waitForEnd) {
    // The parent returns here with the child's id. The child stays in this function and leaves by
    // _exit, which skips the exit handlers it inherited from the test program.
    pid_t pid = fork();
    if (pid != 0) return pid;
    alarm(20);  // never outlives a failed test
    LumoNamedPipeClient client = nullptr;
    // Each step that can fail has its own exit code, so the parent's check shows where the child
    // stopped: 10 for opening, 11 for writing, 12 for the reply.
    if (LumoBase_OpenNamedPipeClient(name.c_str(), &client) != 0) _exit(10);
    LumoUInt count = 0;
    if (LumoBase_NamedPipeClientWrite(client, "ping", 4, &count) != 0 || count != 4) _exit(11);
    char reply[8] = {};
    if (LumoBase_NamedPipeClientRead(client, reply, 4, &count) != 0 ||
        std::string(reply, count) != "pong")
        _exit(12);
    // The result is ignored on purpose: a byte or the end of the server's side both release the
    // child.
    if (waitForEnd) LumoBase_NamedPipeClientRead(client, reply, 1, &count);
    _exit(0);
}

int exit_code(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, such as its own alarm, gives -1, which differs from all its exit
    // codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(NamedPipes, DataGoesBothWaysAndThePeersEndBreaksThePipe) {
    const std::string name = unique_name("both-ways");
    LumoNamedPipeServer server = nullptr;
    ASSERT_EQ(LumoBase_OpenNamedPipeServer(name.c_str(), &server), 0u);
    LumoNamedPipeServer second = nullptr;
    EXPECT_EQ(LumoBase_OpenNamedPipeServer(name.c_str(), &second), 1u);
    // No client has connected yet, and the write fails at once instead of waiting for one.
    EXPECT_EQ(LumoBase_NamedPipeServerWrite(server, "x", 1, nullptr), 1u);

    // The server is already open at this point, because the child tries to connect just once.
    pid_t child = client_child(name, false);
    char buffer[16] = {};
    LumoUInt count = 0;
    ASSERT_EQ(LumoBase_NamedPipeServerRead(server, buffer, 4, &count), 0u);
    EXPECT_EQ(std::string(buffer, count), "ping");
    ASSERT_EQ(LumoBase_NamedPipeServerWrite(server, "pong", 4, &count), 0u);
    EXPECT_EQ(count, 4u);
    // Waiting for the exit here makes sure that the peer process is gone before the reads below.
    EXPECT_EQ(exit_code(child), 0);
    // The child has ended: a waiting read returns, and so does every later call.
    EXPECT_EQ(LumoBase_NamedPipeServerRead(server, buffer, 4, &count), 1u);
    EXPECT_EQ(LumoBase_NamedPipeServerRead(server, buffer, 4, &count), 1u);
    EXPECT_EQ(LumoBase_NamedPipeServerWrite(server, "late", 4, &count), 1u);
    EXPECT_EQ(LumoBase_CloseNamedPipeServer(server), 0u);
}

TEST(NamedPipes, TheClientSeesTheServersEnd) {
    const std::string name = unique_name("server-ends");
    pid_t serverChild = fork();
    if (serverChild == 0) {
        alarm(20);
        LumoNamedPipeServer server = nullptr;
        if (LumoBase_OpenNamedPipeServer(name.c_str(), &server) != 0) _exit(10);
        char buffer[4];
        LumoUInt count = 0;
        if (LumoBase_NamedPipeServerRead(server, buffer, 4, &count) != 0) _exit(11);
        // The server is left unclosed, so the client has to notice the end of the process itself.
        _exit(0);
    }
    LumoNamedPipeClient client = nullptr;
    // The child may not have opened its server yet. Up to 200 tries with 10 ms between them allow
    // about two seconds.
    for (int i = 0; i < 200 && LumoBase_OpenNamedPipeClient(name.c_str(), &client) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(client, nullptr);
    LumoUInt count = 0;
    ASSERT_EQ(LumoBase_NamedPipeClientWrite(client, "ping", 4, &count), 0u);
    EXPECT_EQ(exit_code(serverChild), 0);
    char buffer[4];
    EXPECT_EQ(LumoBase_NamedPipeClientRead(client, buffer, 4, &count), 1u);
    EXPECT_EQ(LumoBase_NamedPipeClientWrite(client, "ping", 4, &count), 1u);
    EXPECT_EQ(LumoBase_CloseNamedPipeClient(client), 0u);
}

TEST(NamedPipes, StopReleasesAWaitingReadAndEveryLaterCall) {
    const std::string name = unique_name("stop");
    LumoNamedPipeServer server = nullptr;
    ASSERT_EQ(LumoBase_OpenNamedPipeServer(name.c_str(), &server), 0u);
    pid_t child = client_child(name, true);
    char buffer[16];
    LumoUInt count = 0;
    ASSERT_EQ(LumoBase_NamedPipeServerRead(server, buffer, 4, &count), 0u);
    ASSERT_EQ(LumoBase_NamedPipeServerWrite(server, "pong", 4, &count), 0u);
    // No call here returns 99, so the later check for 1 shows that the read really came back.
    LumoUInt waiting = 99;
    std::thread reader([&] { waiting = LumoBase_NamedPipeServerRead(server, buffer, 4, &count); });
    // Gives the reader time to enter the read. Should stop come first all the same, the expected
    // result is still 1, as it is for every call after a stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(LumoBase_NamedPipeServerStop(server), 0u);
    reader.join();
    EXPECT_EQ(waiting, 1u);
    EXPECT_EQ(LumoBase_NamedPipeServerWrite(server, "x", 1, &count), 1u);
    EXPECT_EQ(LumoBase_CloseNamedPipeServer(server), 0u);
    // The child is never sent the byte it waits for; it ends through the end of the server's side,
    // so this wait comes after stop and close.
    EXPECT_EQ(exit_code(child), 0);
}

TEST(NamedPipes, MissingServersAndBadHandshakesAreRefused) {
    LumoNamedPipeClient client = nullptr;
    EXPECT_EQ(LumoBase_OpenNamedPipeClient(unique_name("nobody").c_str(), &client), 1u);
    EXPECT_EQ(LumoBase_OpenNamedPipeClient(nullptr, &client), 3u);
    // The name is unusable as well, but the missing output pointer decides: 3 here, against 1 for
    // the same name below.
    EXPECT_EQ(LumoBase_OpenNamedPipeServer("a/b", nullptr), 3u);
    LumoNamedPipeServer bad = nullptr;
    EXPECT_EQ(LumoBase_OpenNamedPipeServer("a/b", &bad), 1u);

    // A peer that sends 0 as its process id.
    const std::string name = unique_name("zero");
    LumoNamedPipeServer server = nullptr;
    // The socket lies in a private runtime folder of this test's own.
    const std::string folder = qarn::test::make_temp_folder("qarn-pipe-test");
    ASSERT_FALSE(folder.empty());
    const char* runtime = folder.c_str();
    const char* before = getenv("XDG_RUNTIME_DIR");
    // The text is copied because setenv may invalidate the pointer from getenv; afterwards that
    // pointer serves only to tell set from unset.
    const std::string saved = before ? before : "";
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    ASSERT_EQ(LumoBase_OpenNamedPipeServer(name.c_str(), &server), 0u);
    bool connected = false;
    // A bare socket takes the place of the library's client, so that the peer can send a process
    // id of its own choosing.
    std::thread peer([&] {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Repeats the server's naming of its socket, so a change of that scheme has to be made
        // here too.
        std::string path = std::string(runtime) + "/qarn-pipe-" + name;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (connected) {
            uint32_t zero = 0;
            (void)!write(fd, &zero, 4);
            char answer[4];
            (void)!read(fd, answer, 4);
        } else {
            // Without a connection the read in the main thread would go on waiting and the join
            // would not be reached; stop releases it.
            LumoBase_NamedPipeServerStop(server);
        }
        close(fd);
    });
    char buffer[4];
    LumoUInt count = 0;
    EXPECT_EQ(LumoBase_NamedPipeServerRead(server, buffer, 4, &count), 1u);
    // The flag is a plain bool written by the other thread, so it may be read only after the join.
    peer.join();
    EXPECT_TRUE(connected);
    LumoBase_CloseNamedPipeServer(server);
    if (before) {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    // rmdir takes only an empty folder, so it comes after the server has been closed.
    rmdir(runtime);
}
