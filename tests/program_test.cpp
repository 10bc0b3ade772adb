// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

#include "bytes.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

char const* const program = HI_THERE_PROGRAM;
char const* const injectFault = INJECT_FAULT;
char const* const expectedOutput = "Hi\nThere\n";
constexpr int closed = -1;
constexpr std::size_t chunkSize = 4096;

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

// A regular file with no name, readable and writable.
Fd anonymousFile()
{
    std::FILE* const file = std::tmpfile();
    if (file == nullptr) {
        return Fd();
    }
    Fd fd(dup(fileno(file)));
    (void)std::fclose(file);
    return fd;
}

Fd openPath(char const* path, int flags)
{
    return Fd(open(path, flags | O_CLOEXEC));
}

Fd devNull()
{
    return openPath("/dev/null", O_RDWR);
}

// Everything in a regular file, from its start.
std::string contents(Fd const& fd)
{
    std::string bytes;
    std::array<char, chunkSize> buf{};
    for (off_t at = 0;;) {
        auto const got = pread(fd.get(), buf.data(), buf.size(), at);
        if (got <= 0) {
            return bytes;
        }
        bytes.append(buf.data(), static_cast<std::size_t>(got));
        at += got;
    }
}

// Everything read from a pipe until every writer has closed it.
std::string readToEnd(Fd const& fd)
{
    std::string bytes;
    std::array<char, chunkSize> buf{};
    for (;;) {
        auto const got = read(fd.get(), buf.data(), buf.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return bytes;
        }
        bytes.append(buf.data(), static_cast<std::size_t>(got));
    }
}

// What a process's wait status means, in words a failure message can show.
std::string describe(int status)
{
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::string(strsignal(WTERMSIG(status)));
    }
    return "wait status " + std::to_string(status);
}

// The null-terminated array of C strings that exec takes.
std::vector<char*> pointers(std::vector<std::string> const& strings)
{
    std::vector<char*> all;
    std::transform(strings.begin(), strings.end(), std::back_inserter(all),
        [](std::string const& text) { return const_cast<char*>(text.c_str()); });
    all.push_back(nullptr);
    return all;
}

// How to start the program: its descriptors 0, 1 and 2 (`closed` leaves one
// closed), its arguments, its whole environment (none set passes the test's
// own on), and a launcher that runs it, if any.
class Launch {
public:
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

    // Starts the program as its own process; -1 if it could not be started.
    // SIGPIPE is reset to its default because a test runner may ignore it,
    // and an ignored signal is inherited.
    [[nodiscard]] pid_t start() const
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::array const targets{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
        std::array const sources{in_, out_, err_};
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (sources.at(i) == closed) {
                posix_spawn_file_actions_addclose(&actions, targets.at(i));
            } else {
                posix_spawn_file_actions_adddup2(&actions, sources.at(i), targets.at(i));
            }
        }
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        std::vector<std::string> argvStrings = launcher_;
        argvStrings.emplace_back(program);
        argvStrings.insert(argvStrings.end(), args_.begin(), args_.end());
        std::vector<char*> argv = pointers(argvStrings);
        std::vector<char*> envp = env_ != nullptr ? pointers(*env_) : std::vector<char*>{};

        pid_t pid = -1;
        int const failed = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(),
            env_ != nullptr ? envp.data() : environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return failed == 0 ? pid : -1;
    }

private:
    int in_ = closed;
    int out_ = closed;
    int err_ = closed;
    std::vector<std::string> args_;
    std::vector<std::string> const* env_ = nullptr;
    std::vector<std::string> launcher_;
};

int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
        // interrupted by a signal: wait again
    }
    return status;
}

struct Outcome {
    std::string status;
    std::string out;
    std::string err;
};

// Runs the program with standard output and standard error in regular
// files, and collects all three results.
Outcome run(Launch launch)
{
    Fd const out = anonymousFile();
    Fd const err = anonymousFile();
    pid_t const pid = launch.output(out.get()).errors(err.get()).start();
    if (pid == -1) {
        return {"could not start " + std::string(program), "", ""};
    }
    return {describe(waitFor(pid)), contents(out), contents(err)};
}

TEST(Program, WritesExactlyTheTwoLinesToARegularFileAndExitsZero)
{
    Fd const in = devNull();
    Outcome const outcome = run(Launch().input(in.get()));
    EXPECT_EQ("exited with status 0", outcome.status);
    EXPECT_TRUE(sameBytes(expectedOutput, outcome.out));
    EXPECT_TRUE(sameBytes("", outcome.err));
}

// Each record read from a sequenced-packet socket is exactly one write.
std::vector<std::string> records(Fd const& reader)
{
    constexpr std::size_t largest = 256;
    std::vector<std::string> all;
    std::array<char, largest> buf{};
    for (;;) {
        auto const got = recv(reader.get(), buf.data(), buf.size(), MSG_TRUNC);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return all;
        }
        all.emplace_back(buf.data(), static_cast<std::size_t>(got));
    }
}

TEST(Program, HandsEachLineToTheSystemInAWriteOfItsOwn)
{
    std::array<int, 2> pair{};
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair.data()));
    Fd const reader(pair[0]);
    Fd writer(pair[1]);
    Fd const in = devNull();
    Fd const err = anonymousFile();
    pid_t const pid = Launch().input(in.get()).output(writer.get()).errors(err.get()).start();
    ASSERT_NE(-1, pid);
    writer.reset();

    std::vector<std::string> const received = records(reader);
    EXPECT_EQ("exited with status 0", describe(waitFor(pid)));
    EXPECT_EQ((std::vector<std::string>{"Hi\n", "There\n"}), received);
    EXPECT_TRUE(sameBytes("", contents(err)));
}

// Ways of starting the program that must not change what it does.
struct Invocation {
    char const* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    char const* input; // data on standard input; null for /dev/null
    bool ownEnvironment;
    bool inputClosed;
};

void PrintTo(Invocation const& invocation, std::ostream* out)
{
    *out << invocation.name;
}

std::vector<Invocation> invocations()
{
    constexpr std::size_t many = 1000;
    return {
        {"Arguments", {"--help", "--version", "-", "There", ""}, {}, nullptr, false, false},
        {"ManyArguments", std::vector<std::string>(many, "x"), {}, nullptr, false, false},
        {"EmptyEnvironment", {}, {}, nullptr, true, false},
        {"ForeignLocale", {}, {"LANG=tr_TR.UTF-8", "LC_ALL=tr_TR.UTF-8", "LC_CTYPE=ja_JP.eucJP"},
            nullptr, true, false},
        {"UnsetLocaleAndOddVariables", {},
            {"LANG=", "LC_ALL=C.UTF-8", "POSIXLY_CORRECT=1", "GLIBC_TUNABLES=x", "=", "noequals"},
            nullptr, true, false},
        {"ClosedStandardInput", {}, {}, nullptr, false, true},
        {"DataOnStandardInput", {}, {}, "Bye\nnot read\n", false, false},
    };
}

class ProgramIgnores : public testing::TestWithParam<Invocation> {};

TEST_P(ProgramIgnores, ItsInvocation)
{
    Invocation const& invocation = GetParam();
    Fd in;
    if (invocation.input != nullptr) {
        in = anonymousFile();
        std::string const data = invocation.input;
        ASSERT_EQ(static_cast<ssize_t>(data.size()), pwrite(in.get(), data.data(), data.size(), 0));
    } else if (!invocation.inputClosed) {
        in = devNull();
    }
    Outcome const outcome
        = run(Launch()
                  .input(in.get())
                  .arguments(invocation.args)
                  .environment(invocation.ownEnvironment ? &invocation.env : nullptr));
    EXPECT_EQ("exited with status 0", outcome.status);
    EXPECT_TRUE(sameBytes(expectedOutput, outcome.out));
    EXPECT_TRUE(sameBytes("", outcome.err));
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramIgnores, testing::ValuesIn(invocations()),
    [](testing::TestParamInfo<Invocation> const& info) { return std::string(info.param.name); });

// Standard output that cannot take the lines: the failure is reported, once.
struct WriteFailure {
    char const* name;
    char const* outputPath; // null leaves standard output closed
    char const* diagnostic;
};

void PrintTo(WriteFailure const& failure, std::ostream* out)
{
    *out << failure.name;
}

std::vector<WriteFailure> writeFailures()
{
    return {
        {"ClosedStandardOutput", nullptr, "hi-there: write error: Bad file descriptor\n"},
        {"FullDevice", "/dev/full", "hi-there: write error: No space left on device\n"},
    };
}

class ProgramReports : public testing::TestWithParam<WriteFailure> {};

TEST_P(ProgramReports, AFailedWriteOnStandardErrorAndExitsOne)
{
    Fd const in = devNull();
    Fd out;
    if (GetParam().outputPath != nullptr) {
        out = openPath(GetParam().outputPath, O_WRONLY);
        ASSERT_NE(closed, out.get()) << GetParam().outputPath << ": " << std::strerror(errno);
    }
    Fd const err = anonymousFile();
    pid_t const pid = Launch().input(in.get()).output(out.get()).errors(err.get()).start();
    ASSERT_NE(-1, pid);
    EXPECT_EQ("exited with status 1", describe(waitFor(pid)));
    EXPECT_TRUE(sameBytes(GetParam().diagnostic, contents(err)));
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramReports, testing::ValuesIn(writeFailures()),
    [](testing::TestParamInfo<WriteFailure> const& info) { return std::string(info.param.name); });

// System calls made to fail by the kernel itself, through a seccomp filter:
// failures that no file or device set up from outside can give on demand.
struct InjectedFault {
    char const* name;
    std::vector<std::string> rules; // as inject_fault takes them
    char const* out; // what reaches standard output
    char const* err; // what reaches standard error
    char const* status;
};

void PrintTo(InjectedFault const& fault, std::ostream* out)
{
    *out << fault.name;
}

std::string fails(char const* call, int fd, int error)
{
    return std::string(call) + ":" + std::to_string(fd) + "=" + std::to_string(error);
}

// A write of exactly `count` bytes on `fd` fails.
std::string writeOf(std::size_t count, int fd, int error)
{
    return "write:" + std::to_string(fd) + ":" + std::to_string(count) + "="
        + std::to_string(error);
}

std::vector<InjectedFault> injectedFaults()
{
    constexpr std::size_t firstLine = 3; // "Hi\n"
    constexpr std::size_t secondLine = 6; // "There\n"
    char const* const failed = "exited with status 1";
    return {
        {"EveryWriteFailsWithEio", {fails("write", 1, EIO)}, "",
            "hi-there: write error: Input/output error\n", failed},
        {"FirstLineFailsAndTheSecondIsNotTried", {writeOf(firstLine, 1, EIO)}, "",
            "hi-there: write error: Input/output error\n", failed},
        {"SecondLineFailsWithEnospcAfterTheFirstArrivedWhole", {writeOf(secondLine, 1, ENOSPC)},
            "Hi\n", "hi-there: write error: No space left on device\n", failed},
        {"WriteFailsWithEpipeWhileSigpipeIsNotRaised", {fails("write", 1, EPIPE)}, "",
            "hi-there: write error: Broken pipe\n", failed},
        {"CloseFailsWithEio", {fails("close", 1, EIO)}, expectedOutput,
            "hi-there: write error: Input/output error\n", failed},
        {"CloseFailsWithEdquot", {fails("close", 1, EDQUOT)}, expectedOutput,
            "hi-there: write error: Disk quota exceeded\n", failed},
        {"CloseFailsWithEnospc", {fails("close", 1, ENOSPC)}, expectedOutput,
            "hi-there: write error: No space left on device\n", failed},
        {"FailedWriteIsReportedOnceAndCloseIsNotReported",
            {fails("write", 1, EIO), fails("close", 1, EDQUOT)}, "",
            "hi-there: write error: Input/output error\n", failed},
        {"DiagnosticThatCannotBeWrittenStillExitsOne",
            {fails("write", 1, EIO), fails("write", 2, EIO)}, "", "", failed},
        {"NoRuleLeavesTheRunUntouched", {}, expectedOutput, "", "exited with status 0"},
    };
}

class ProgramUnderInjectedFault : public testing::TestWithParam<InjectedFault> {};

// inject_fault exits with this where the kernel refuses seccomp filters.
constexpr int seccompUnavailable = 77;

TEST_P(ProgramUnderInjectedFault, ReportsExactlyWhatFailed)
{
    InjectedFault const& fault = GetParam();
    std::vector<std::string> launcher{injectFault};
    launcher.insert(launcher.end(), fault.rules.begin(), fault.rules.end());
    launcher.emplace_back("--");
    Fd const in = devNull();
    Outcome const outcome = run(Launch().input(in.get()).through(launcher));
    if (outcome.status == "exited with status " + std::to_string(seccompUnavailable)) {
        GTEST_SKIP() << outcome.err;
    }
    EXPECT_EQ(fault.status, outcome.status);
    EXPECT_TRUE(sameBytes(fault.out, outcome.out));
    EXPECT_TRUE(sameBytes(fault.err, outcome.err));
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramUnderInjectedFault, testing::ValuesIn(injectedFaults()),
    [](testing::TestParamInfo<InjectedFault> const& info) { return std::string(info.param.name); });

TEST(Program, IsKilledBySigpipeWhenThePipeHasNoReader)
{
    std::array<int, 2> ends{};
    ASSERT_EQ(0, pipe2(ends.data(), O_CLOEXEC));
    Fd(ends[0]).reset();
    Fd const writer(ends[1]);
    Fd const in = devNull();
    Fd const err = anonymousFile();
    pid_t const pid = Launch().input(in.get()).output(writer.get()).errors(err.get()).start();
    ASSERT_NE(-1, pid);
    EXPECT_EQ(describe(SIGPIPE), describe(waitFor(pid)));
    EXPECT_TRUE(sameBytes("", contents(err)));
}

// Splits what came through the pipe into lines and counts each kind.
std::map<std::string, int> countLines(std::string const& all)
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

TEST(Program, ManyRunsIntoOnePipeKeepEveryLineWhole)
{
    constexpr int runs = 200;
    std::array<int, 2> ends{};
    ASSERT_EQ(0, pipe2(ends.data(), O_CLOEXEC));
    Fd const reader(ends[0]);
    Fd writer(ends[1]);
    Fd const in = devNull();
    Fd const err = anonymousFile();
    std::vector<pid_t> pids;
    for (int i = 0; i < runs; ++i) {
        pid_t const pid = Launch().input(in.get()).output(writer.get()).errors(err.get()).start();
        ASSERT_NE(-1, pid);
        pids.push_back(pid);
    }
    writer.reset();
    std::string const all = readToEnd(reader);

    std::map<std::string, int> statuses;
    for (pid_t const pid : pids) {
        ++statuses[describe(waitFor(pid))];
    }
    EXPECT_EQ((std::map<std::string, int>{{"exited with status 0", runs}}), statuses);
    EXPECT_EQ((std::map<std::string, int>{{"Hi", runs}, {"There", runs}}), countLines(all));
    EXPECT_TRUE(sameBytes("", contents(err)));
}

} // namespace
