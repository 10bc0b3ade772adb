// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

// What the program tests need to start the built program as a process of its
// own and collect what it did. Every set-up step that fails throws, so that
// the test fails with the reason instead of going on with a descriptor that
// is not what it meant.

#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace process {

constexpr int closed = -1;
constexpr std::size_t chunkSize = 4096;

[[noreturn]] inline void fail(std::string const& what, int error = errno)
{
    throw std::system_error(error, std::generic_category(), what);
}

// A file descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd = closed) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    Fd(Fd const&) = delete;
    Fd& operator=(Fd const&) = delete;
    ~Fd() { reset(); }

    [[nodiscard]] int get() const { return fd_; }
    int release()
    {
        int const fd = fd_;
        fd_ = closed;
        return fd;
    }
    void reset(int fd = closed)
    {
        if (fd_ != closed) {
            close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

// Takes over a descriptor that `what` just made (-1 if it failed), moved
// above the standard three. A test may itself be started with one of them
// closed, and the system then hands that number out; a descriptor that is
// also 0, 1 or 2 would be closed or overwritten while the child's
// standard descriptors are being set up.
inline Fd own(int fd, std::string const& what)
{
    if (fd == -1) {
        fail(what);
    }
    if (fd > STDERR_FILENO) {
        return Fd(fd);
    }
    int const moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int const error = errno;
    close(fd);
    if (moved == -1) {
        fail("fcntl F_DUPFD_CLOEXEC", error);
    }
    return Fd(moved);
}

// A regular file with no name, readable and writable, that no child
// inherits unless it is handed over as one of its standard descriptors.
inline Fd anonymousFile()
{
    return own(memfd_create("hi-there-test", MFD_CLOEXEC), "memfd_create");
}

inline Fd openPath(char const* path, int flags)
{
    return own(open(path, flags | O_CLOEXEC), std::string("open ") + path);
}

inline Fd devNull()
{
    return openPath("/dev/null", O_RDWR);
}

inline std::array<Fd, 2> makePipe()
{
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    return {own(ends[0], "pipe2"), own(ends[1], "pipe2")};
}

inline std::array<Fd, 2> packetSocketPair()
{
    std::array<int, 2> pair{};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair.data()) != 0) {
        fail("socketpair");
    }
    return {own(pair[0], "socketpair"), own(pair[1], "socketpair")};
}

inline void writeAt(Fd const& fd, std::string const& data)
{
    if (pwrite(fd.get(), data.data(), data.size(), 0) != static_cast<ssize_t>(data.size())) {
        fail("pwrite");
    }
}

// Everything in a regular file, from its start.
inline std::string contents(Fd const& fd)
{
    std::string bytes;
    std::array<char, chunkSize> buf{};
    for (off_t at = 0;;) {
        auto const got = pread(fd.get(), buf.data(), buf.size(), at);
        if (got < 0) {
            fail("pread");
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buf.data(), static_cast<std::size_t>(got));
        at += got;
    }
}

// Everything read from a pipe until every writer has closed it.
inline std::string readToEnd(Fd const& fd)
{
    std::string bytes;
    std::array<char, chunkSize> buf{};
    for (;;) {
        auto const got = read(fd.get(), buf.data(), buf.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail("read");
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buf.data(), static_cast<std::size_t>(got));
    }
}

// Each record read from a sequenced-packet socket until every writer has
// closed it: one write each. A record longer than the buffer is shown by
// its length, so that it cannot pass for what fitted.
inline std::vector<std::string> records(Fd const& reader)
{
    constexpr std::size_t largest = 256;
    std::vector<std::string> all;
    std::array<char, largest> buf{};
    for (;;) {
        // With MSG_TRUNC the result is the record's whole length, not what
        // was copied into the buffer.
        auto const got = recv(reader.get(), buf.data(), buf.size(), MSG_TRUNC);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail("recv");
        }
        if (got == 0) {
            return all;
        }
        auto const length = static_cast<std::size_t>(got);
        if (length > buf.size()) {
            all.push_back("<a record of " + std::to_string(length) + " bytes, longer than the "
                + std::to_string(buf.size()) + " this test reads>");
        } else {
            all.emplace_back(buf.data(), length);
        }
    }
}

// Splits text into lines and counts each kind; an unterminated last line
// is counted as such.
inline std::map<std::string, int> countLines(std::string const& all)
{
    std::map<std::string, int> lines;
    for (std::size_t at = 0; at < all.size();) {
        auto const end = all.find('\n', at);
        if (end == std::string::npos) {
            ++lines["unterminated: " + all.substr(at)];
            break;
        }
        ++lines[all.substr(at, end - at)];
        at = end + 1;
    }
    return lines;
}

// What a process's wait status means, in words a failure message can show.
inline std::string describe(int status)
{
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::string(strsignal(WTERMSIG(status)));
    }
    return "wait status " + std::to_string(status);
}

// Waits for a child and says how it ended. A wait that fails says nothing
// of how the child ended, so it fails the test instead of reading as a
// status.
inline std::string statusOf(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) == -1) {
        if (errno != EINTR) {
            fail("waitpid " + std::to_string(pid));
        }
    }
    return describe(status);
}

// Waits at most `limit` for a child and says how it ended, or nothing if
// it had not ended by then. A child still running is killed and reaped,
// so that it outlives no test.
inline std::optional<std::string> statusWithin(pid_t pid, std::chrono::milliseconds limit)
{
    constexpr std::chrono::milliseconds poll{10};
    auto const deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t const ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            return describe(status);
        }
        if (ended == -1 && errno != EINTR) {
            fail("waitpid " + std::to_string(pid));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            (void)kill(pid, SIGKILL);
            (void)statusOf(pid);
            return std::nullopt;
        }
        std::this_thread::sleep_for(poll);
    }
}

// Everything the tests rely on in the signals they inherit, in one place:
// a runner may start them with signals ignored or blocked, and ignored
// signals and the mask pass through exec. With SIGCHLD ignored, the kernel
// reaps children itself and no wait can see how they ended; with SIGPIPE
// ignored or blocked, the program is not killed by a broken pipe. Every
// ignored signal goes back to its default and none stays blocked, so that
// the tests and every process they start see the defaults.
// Says whether it could.
inline bool useDefaultSignals() noexcept
{
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current = {};
        // Signals that the C library keeps for itself cannot be read.
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            (void)std::signal(sig, SIG_DFL);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    return sigprocmask(SIG_SETMASK, &none, nullptr) == 0;
}

// The words of a command line, split at spaces.
inline std::vector<std::string> words(std::string const& line)
{
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The null-terminated array of C strings that exec takes.
inline std::vector<char*> pointers(std::vector<std::string> const& strings)
{
    std::vector<char*> all;
    std::transform(strings.begin(), strings.end(), std::back_inserter(all),
        [](std::string const& text) { return const_cast<char*>(text.c_str()); });
    all.push_back(nullptr);
    return all;
}

// How to start a program: its descriptors 0, 1 and 2 (`closed` leaves one
// closed), its arguments, its whole environment (none set passes the test's
// own on), and programs that run it, if any.
class Launch {
public:
    explicit Launch(std::string program) : program_(std::move(program)) {}

    // `command` (words split at spaces) goes in front of every program
    // started, the launchers included: a program built for another machine
    // cannot be run otherwise.
    Launch& emulator(std::string const& command)
    {
        emulator_ = words(command);
        return *this;
    }

    Launch& input(int fd)
    {
        in_ = fd;
        return *this;
    }
    Launch& output(int fd)
    {
        out_ = fd;
        return *this;
    }
    Launch& errors(int fd)
    {
        err_ = fd;
        return *this;
    }
    Launch& arguments(std::vector<std::string> args)
    {
        args_ = std::move(args);
        return *this;
    }
    Launch& environment(std::vector<std::string> const* env)
    {
        env_ = env;
        return *this;
    }
    // `launcher` is a command line that ends by running the program named
    // after it.
    Launch& through(std::vector<std::string> launcher)
    {
        launcher_ = std::move(launcher);
        return *this;
    }

    // Starts the program as its own process.
    [[nodiscard]] pid_t start() const
    {
        posix_spawn_file_actions_t actions;
        check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
        std::array const targets{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
        std::array const sources{in_, out_, err_};
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (sources.at(i) == closed) {
                check(posix_spawn_file_actions_addclose(&actions, targets.at(i)),
                    "posix_spawn_file_actions_addclose");
            } else {
                check(posix_spawn_file_actions_adddup2(&actions, sources.at(i), targets.at(i)),
                    "posix_spawn_file_actions_adddup2");
            }
        }

        std::vector<std::string> argvStrings;
        if (!launcher_.empty()) {
            append(argvStrings, emulator_);
            append(argvStrings, launcher_);
        }
        append(argvStrings, emulator_);
        argvStrings.push_back(program_);
        append(argvStrings, args_);
        std::vector<char*> argv = pointers(argvStrings);
        std::vector<char*> envp = env_ != nullptr ? pointers(*env_) : std::vector<char*>{};

        pid_t pid = -1;
        int const failed = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(),
            env_ != nullptr ? envp.data() : environ);
        posix_spawn_file_actions_destroy(&actions);
        check(failed, "posix_spawn " + argvStrings.front());
        return pid;
    }

private:
    static void check(int error, std::string const& what)
    {
        if (error != 0) {
            fail(what, error);
        }
    }

    static void append(std::vector<std::string>& to, std::vector<std::string> const& more)
    {
        to.insert(to.end(), more.begin(), more.end());
    }

    std::string program_;
    std::vector<std::string> emulator_;
    int in_ = closed;
    int out_ = closed;
    int err_ = closed;
    std::vector<std::string> args_;
    std::vector<std::string> const* env_ = nullptr;
    std::vector<std::string> launcher_;
};

struct Outcome {
    std::string status;
    std::string out;
    std::string err;
};

// Runs the program with standard output and standard error in regular
// files, and collects all three results.
inline Outcome run(Launch launch)
{
    Fd const out = anonymousFile();
    Fd const err = anonymousFile();
    pid_t const pid = launch.output(out.get()).errors(err.get()).start();
    std::string status = statusOf(pid);
    return {std::move(status), contents(out), contents(err)};
}

} // namespace process
