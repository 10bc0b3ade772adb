#include "bytes.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

char const* const program = HI_THERE_PROGRAM;
std::string const expectedOutput = "Hi\nThere\n";
constexpr int closed = -1;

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

    int get() const { return fd_; }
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

Fd anonymousFile()
{
    std::FILE* const file = std::tmpfile();
    if (file == nullptr) {
        return Fd();
    }
    Fd fd(dup(fileno(file)));
    std::fclose(file);
    return fd;
}

Fd openPath(char const* path, int flags)
{
    return Fd(open(path, flags | O_CLOEXEC));
}

std::string contents(Fd const& fd)
{
    std::string bytes;
    char buf[4096];
    for (off_t at = 0;;) {
        auto const got = pread(fd.get(), buf, sizeof buf, at);
        if (got <= 0) {
            return bytes;
        }
        bytes.append(buf, static_cast<std::size_t>(got));
        at += got;
    }
}

std::string readToEnd(Fd const& fd)
{
    std::string bytes;
    char buf[4096];
    for (;;) {
        auto const got = read(fd.get(), buf, sizeof buf);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return bytes;
        }
        bytes.append(buf, static_cast<std::size_t>(got));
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

struct Launch {
    // Descriptors for the program's 0, 1 and 2; `closed` leaves one closed.
    int in = closed;
    int out = closed;
    int err = closed;
    std::vector<std::string> args;
    // The program's whole environment; null passes the test's own on.
    std::vector<std::string> const* env = nullptr;
};

Launch withStdio(int in, int out = closed, int err = closed)
{
    Launch launch;
    launch.in = in;
    launch.out = out;
    launch.err = err;
    return launch;
}

// Starts the program as its own process. SIGPIPE is reset to its default
// because a test runner may ignore it, and an ignored signal is inherited.
pid_t start(Launch const& launch)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int const targets[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    int const sources[] = {launch.in, launch.out, launch.err};
    for (int i = 0; i < 3; ++i) {
        if (sources[i] == closed) {
            posix_spawn_file_actions_addclose(&actions, targets[i]);
        } else {
            posix_spawn_file_actions_adddup2(&actions, sources[i], targets[i]);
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

    std::vector<char*> argv{const_cast<char*>(program)};
    for (auto const& arg : launch.args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (launch.env != nullptr) {
        for (auto const& entry : *launch.env) {
            envp.push_back(const_cast<char*>(entry.c_str()));
        }
        envp.push_back(nullptr);
    }

    pid_t pid = -1;
    int const failed = posix_spawn(&pid, program, &actions, &attributes, argv.data(),
        launch.env != nullptr ? envp.data() : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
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
    launch.out = out.get();
    launch.err = err.get();
    pid_t const pid = start(launch);
    if (pid == -1) {
        return {"could not start " + std::string(program), "", ""};
    }
    return {describe(waitFor(pid)), contents(out), contents(err)};
}

Fd devNull()
{
    return openPath("/dev/null", O_RDWR);
}

TEST(Program, WritesExactlyTheTwoLinesToARegularFileAndExitsZero)
{
    Fd const in = devNull();
    Outcome const outcome = run(withStdio(in.get()));
    EXPECT_EQ("exited with status 0", outcome.status);
    EXPECT_TRUE(sameBytes(expectedOutput, outcome.out));
    EXPECT_TRUE(sameBytes("", outcome.err));
}

TEST(Program, HandsEachLineToTheSystemInAWriteOfItsOwn)
{
    // A sequenced-packet socket keeps each write as one record.
    int pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair));
    Fd const reader(pair[0]);
    Fd writer(pair[1]);
    Fd const in = devNull();
    Fd const err = anonymousFile();
    pid_t const pid = start(withStdio(in.get(), writer.get(), err.get()));
    ASSERT_NE(-1, pid);
    writer.reset();

    std::vector<std::string> records;
    char buf[256];
    for (;;) {
        auto const got = recv(reader.get(), buf, sizeof buf, MSG_TRUNC);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        records.emplace_back(buf, static_cast<std::size_t>(got));
    }
    EXPECT_EQ("exited with status 0", describe(waitFor(pid)));
    EXPECT_EQ((std::vector<std::string>{"Hi\n", "There\n"}), records);
    EXPECT_TRUE(sameBytes("", contents(err)));
}

// Ways of starting the program that must not change what it does.
struct Invocation {
    char const* name;
    std::vector<std::string> args;
    bool ownEnvironment;
    std::vector<std::string> env;
    char const* input; // data on standard input; null for /dev/null
    bool inputClosed;
};

void PrintTo(Invocation const& invocation, std::ostream* out)
{
    *out << invocation.name;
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
    Launch launch = withStdio(in.get());
    launch.args = invocation.args;
    launch.env = invocation.ownEnvironment ? &invocation.env : nullptr;
    Outcome const outcome = run(launch);
    EXPECT_EQ("exited with status 0", outcome.status);
    EXPECT_TRUE(sameBytes(expectedOutput, outcome.out));
    EXPECT_TRUE(sameBytes("", outcome.err));
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramIgnores,
    testing::Values(
        Invocation{"Arguments", {"--help", "--version", "-", "There", ""}, false, {}, nullptr, false},
        Invocation{"ManyArguments", std::vector<std::string>(1000, "x"), false, {}, nullptr, false},
        Invocation{"EmptyEnvironment", {}, true, {}, nullptr, false},
        Invocation{"ForeignLocale", {}, true,
            {"LANG=tr_TR.UTF-8", "LC_ALL=tr_TR.UTF-8", "LC_CTYPE=ja_JP.eucJP"}, nullptr, false},
        Invocation{"UnsetLocaleAndOddVariables", {}, true,
            {"LANG=", "LC_ALL=C.UTF-8", "POSIXLY_CORRECT=1", "GLIBC_TUNABLES=x", "=", "noequals"},
            nullptr, false},
        Invocation{"ClosedStandardInput", {}, false, {}, nullptr, true},
        Invocation{"DataOnStandardInput", {}, false, {}, "Bye\nnot read\n", false}),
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
    pid_t const pid = start(withStdio(in.get(), out.get(), err.get()));
    ASSERT_NE(-1, pid);
    EXPECT_EQ("exited with status 1", describe(waitFor(pid)));
    EXPECT_TRUE(sameBytes(GetParam().diagnostic, contents(err)));
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramReports,
    testing::Values(
        WriteFailure{"ClosedStandardOutput", nullptr, "hi-there: write error: Bad file descriptor\n"},
        WriteFailure{"FullDevice", "/dev/full", "hi-there: write error: No space left on device\n"}),
    [](testing::TestParamInfo<WriteFailure> const& info) { return std::string(info.param.name); });

TEST(Program, IsKilledBySigpipeWhenThePipeHasNoReader)
{
    int ends[2];
    ASSERT_EQ(0, pipe2(ends, O_CLOEXEC));
    Fd(ends[0]).reset();
    Fd const writer(ends[1]);
    Fd const in = devNull();
    Fd const err = anonymousFile();
    pid_t const pid = start(withStdio(in.get(), writer.get(), err.get()));
    ASSERT_NE(-1, pid);
    EXPECT_EQ(describe(SIGPIPE), describe(waitFor(pid)));
    EXPECT_TRUE(sameBytes("", contents(err)));
}

TEST(Program, ManyRunsIntoOnePipeKeepEveryLineWhole)
{
    constexpr int runs = 200;
    int ends[2];
    ASSERT_EQ(0, pipe2(ends, O_CLOEXEC));
    Fd const reader(ends[0]);
    Fd writer(ends[1]);
    Fd const in = devNull();
    Fd const err = anonymousFile();
    std::vector<pid_t> pids;
    for (int i = 0; i < runs; ++i) {
        pid_t const pid = start(withStdio(in.get(), writer.get(), err.get()));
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
    EXPECT_EQ((std::map<std::string, int>{{"Hi", runs}, {"There", runs}}), lines);
    EXPECT_TRUE(sameBytes("", contents(err)));
}

} // namespace
