// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

#include "bytes.hpp"
#include "expected_output.hpp"
#include "process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using process::contents;
using process::devNull;
using process::Fd;
using process::Outcome;
using process::run;
using process::statusOf;

// The lines of the expected output, each with its line feed.
std::vector<std::string> expectedLines()
{
    std::string const all = expectedOutput();
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t const end = all.find('\n', at);
        std::size_t const next = end == std::string::npos ? all.size() : end + 1;
        lines.push_back(all.substr(at, next - at));
        at = next;
    }
    return lines;
}

// What the program says on standard error when its output fails.
std::string diagnostic(char const* reason)
{
    return std::string("hi-there: write error: ") + reason + "\n";
}

// The built program, started through the emulator where it was built for
// another machine. HI_THERE_TEST_EMULATOR, where set, names another one,
// or none when empty: an aarch64 build tested on an aarch64 kernel starts
// the program as it is. (Under qemu-user the machine cannot be asked:
// qemu answers as the machine it emulates.)
process::Launch launch(char const* program = HI_THERE_PROGRAM)
{
    char const* const chosen = std::getenv("HI_THERE_TEST_EMULATOR");
    return process::Launch(program).emulator(chosen != nullptr ? chosen : HI_THERE_EMULATOR);
}

TEST(Program, WritesExactlyTheTwoLinesToARegularFileAndExitsZero)
{
    Fd const in = devNull();
    Outcome const outcome = run(launch().input(in.get()));
    EXPECT_EQ("exited with status 0", outcome.status);
    EXPECT_TRUE(sameBytes(expectedOutput(), outcome.out));
    EXPECT_TRUE(sameBytes("", outcome.err));
}

TEST(Program, HandsEachLineToTheSystemInAWriteOfItsOwn)
{
    auto [reader, writer] = process::packetSocketPair();
    Fd const in = devNull();
    Fd const err = process::anonymousFile();
    pid_t const pid = launch().input(in.get()).output(writer.get()).errors(err.get()).start();
    writer.reset();

    std::vector<std::string> const received = process::records(reader);
    EXPECT_EQ("exited with status 0", statusOf(pid));
    EXPECT_EQ(expectedLines(), received);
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
            {"LANG=", "LC_ALL=C.UTF-8", "POSIXLY_CORRECT=1", "GLIBC_TUNABLES=x",
                "MALLOC_TOP_PAD_=x", "=", "noequals"},
            nullptr, true, false},
        {"ClosedStandardInput", {}, {}, nullptr, false, true},
        {"DataOnStandardInput", {}, {}, "Bye\nnot read\n", false, false},
        {"DataArgumentsAndEnvironmentAtOnce", {"-n", "Bye"}, {"HI=Bye", "LC_ALL=C"}, "Bye\n", true,
            false},
    };
}

class ProgramIgnores : public testing::TestWithParam<Invocation> {};

TEST_P(ProgramIgnores, ItsInvocation)
{
    Invocation const& invocation = GetParam();
    Fd in;
    if (invocation.input != nullptr) {
        in = process::anonymousFile();
        process::writeAt(in, invocation.input);
    } else if (!invocation.inputClosed) {
        in = devNull();
    }
    // Neither program reads its input, so both find it as it was written.
    auto const started = [&](char const* program) {
        process::Launch launched = launch(program);
        launched.input(in.get()).arguments(invocation.args);
        return run(launched.environment(invocation.ownEnvironment ? &invocation.env : nullptr));
    };
    Outcome const outcome = started(HI_THERE_PROGRAM);
    EXPECT_EQ("exited with status 0", outcome.status);
    EXPECT_TRUE(sameBytes(expectedOutput(), outcome.out));
    // The program's own code says nothing on standard error. The C library
    // may, before main (Debian 13's of a GLIBC_TUNABLES it cannot parse),
    // and then says the same in any program linked as this one is.
    Outcome const cLibrary = started(C_LIBRARY_ONLY);
    ASSERT_EQ("exited with status 0", cLibrary.status);
    ASSERT_TRUE(sameBytes("", cLibrary.out));
    EXPECT_TRUE(sameBytes(cLibrary.err, outcome.err));
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramIgnores, testing::ValuesIn(invocations()),
    [](testing::TestParamInfo<Invocation> const& info) { return std::string(info.param.name); });

// An input that is open but never ends: a program that reads it waits for
// ever, so the wait is bounded here, well within the suite's own timeout.
// No chance in it: only a run slower than the bound fails it falsely, and
// nothing passes it falsely, since what the program did is judged once it
// has exited.
TEST(Program, FinishesWithoutReadingAnInputThatNeverEnds)
{
    constexpr std::chrono::seconds limit{10};
    // The writing end stays open, and unwritten, until the test ends.
    auto [reader, writer] = process::makePipe();
    Fd const out = process::anonymousFile();
    Fd const err = process::anonymousFile();
    pid_t const pid = launch().input(reader.get()).output(out.get()).errors(err.get()).start();
    std::optional<std::string> const status = process::statusWithin(pid, limit);
    ASSERT_TRUE(status) << "did not exit within " << limit.count()
                        << " s while its standard input stayed open; does it read its input?";
    EXPECT_EQ("exited with status 0", status.value_or(""));
    EXPECT_TRUE(sameBytes(expectedOutput(), contents(out)));
    EXPECT_TRUE(sameBytes("", contents(err)));
}

// Standard output that cannot take the lines: the failure is reported, once.
struct WriteFailure {
    char const* name;
    // The program's standard output (closed where none is made), and
    // whatever must stay open while it runs.
    std::array<Fd, 2> (*output)();
    std::string diagnostic;
};

void PrintTo(WriteFailure const& failure, std::ostream* out)
{
    *out << failure.name;
}

std::array<Fd, 2> noOutput()
{
    return {Fd(), Fd()};
}

std::array<Fd, 2> fullDevice()
{
    return {process::openPath("/dev/full", O_WRONLY), Fd()};
}

// A pipe with no room left and a reader that reads nothing. Its writing end
// does not block, as a caller's event loop may leave it: a write there
// fails with EAGAIN for as long as nobody reads.
std::array<Fd, 2> fullNonBlockingPipe()
{
    auto [reader, writer] = process::makePipe();
    if (fcntl(writer.get(), F_SETFL, O_NONBLOCK) == -1) {
        process::fail("fcntl F_SETFL O_NONBLOCK");
    }
    // Whole pages first, then single bytes into the last one.
    std::string const page(process::chunkSize, 'x');
    for (std::size_t const size : {page.size(), std::size_t{1}}) {
        while (write(writer.get(), page.data(), size) > 0) {}
        if (errno != EAGAIN) {
            process::fail("filling a pipe");
        }
    }
    return {std::move(writer), std::move(reader)};
}

std::vector<WriteFailure> writeFailures()
{
    return {
        {"ClosedStandardOutput", noOutput, diagnostic("Bad file descriptor")},
        {"FullDevice", fullDevice, diagnostic("No space left on device")},
        {"FullNonBlockingPipe", fullNonBlockingPipe,
            diagnostic("Resource temporarily unavailable")},
    };
}

class ProgramReports : public testing::TestWithParam<WriteFailure> {};

// A failed write must end the run: a program that retries one for ever
// would hang here, so the wait is bounded, well above the time it needs;
// as above, only a run slower than the bound can fail it falsely.
TEST_P(ProgramReports, AFailedWriteOnStandardErrorAndExitsOne)
{
    constexpr std::chrono::seconds limit{10};
    Fd const in = devNull();
    auto const [out, keep] = GetParam().output();
    Fd const err = process::anonymousFile();
    pid_t const pid = launch().input(in.get()).output(out.get()).errors(err.get()).start();
    std::optional<std::string> const status = process::statusWithin(pid, limit);
    ASSERT_TRUE(status) << "did not exit within " << limit.count() << " s on " << GetParam().name
                        << "; does it retry a write that failed?";
    EXPECT_EQ("exited with status 1", status.value_or(""));
    EXPECT_TRUE(sameBytes(GetParam().diagnostic, contents(err)));
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramReports, testing::ValuesIn(writeFailures()),
    [](testing::TestParamInfo<WriteFailure> const& info) { return std::string(info.param.name); });

// System calls made to fail by the kernel itself, through a seccomp filter:
// failures that no file or device set up from outside can give on demand.
struct InjectedFault {
    char const* name;
    std::vector<std::string> rules; // as inject_fault takes them
    std::string out; // what reaches standard output
    std::string err; // what reaches standard error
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

// The writes on `fd` from the `first` to the `last`, counted from 1, fail;
// by their place, whatever the lines' lengths.
std::string writesNumbered(int first, int last, int fd, int error)
{
    return "write:" + std::to_string(fd) + "#" + std::to_string(first) + "-" + std::to_string(last)
        + "=" + std::to_string(error);
}

std::string writeNumbered(int place, int fd, int error)
{
    return writesNumbered(place, place, fd, error);
}

std::vector<InjectedFault> injectedFaults()
{
    constexpr int zeroWrites = 1000;
    std::string const firstLine = expectedLines().at(0);
    char const* const failed = "exited with status 1";
    return {
        {"EveryWriteFailsWithEio", {fails("write", 1, EIO)}, "", diagnostic("Input/output error"),
            failed},
        {"FirstLineFailsAndTheSecondIsNotTried", {writeNumbered(1, 1, EIO)}, "",
            diagnostic("Input/output error"), failed},
        {"SecondLineFailsWithEnospcAfterTheFirstArrivedWhole", {writeNumbered(2, 1, ENOSPC)},
            firstLine, diagnostic("No space left on device"), failed},
        // A write that returns 0 has written nothing and reported no error.
        // The C library's stdio tries it again for as long as that lasts: the
        // program must neither give up nor exit as if it had written.
        {"WritesThatReturnZeroAreTriedAgainUntilTheLinesArrive",
            {writesNumbered(1, zeroWrites, 1, 0)}, expectedOutput(), "", "exited with status 0"},
        {"WriteFailsWithEpipeWhileSigpipeIsNotRaised", {fails("write", 1, EPIPE)}, "",
            diagnostic("Broken pipe"), failed},
        {"CloseFailsWithEio", {fails("close", 1, EIO)}, expectedOutput(),
            diagnostic("Input/output error"), failed},
        {"CloseFailsWithEdquot", {fails("close", 1, EDQUOT)}, expectedOutput(),
            diagnostic("Disk quota exceeded"), failed},
        {"CloseFailsWithEnospc", {fails("close", 1, ENOSPC)}, expectedOutput(),
            diagnostic("No space left on device"), failed},
        {"FailedWriteIsReportedOnceAndCloseIsNotReported",
            {fails("write", 1, EIO), fails("close", 1, EDQUOT)}, "",
            diagnostic("Input/output error"), failed},
        {"DiagnosticThatCannotBeWrittenStillExitsOne",
            {fails("write", 1, EIO), fails("write", 2, EIO)}, "", "", failed},
        {"NoRuleLeavesTheRunUntouched", {}, expectedOutput(), "", "exited with status 0"},
    };
}

class ProgramUnderInjectedFault : public testing::TestWithParam<InjectedFault> {};

// inject_fault exits with this where the kernel refuses seccomp filters.
constexpr int seccompUnavailable = 77;

// Each fault with standard input open and again with it closed: what the
// program reports about its output must not depend on its input.
TEST_P(ProgramUnderInjectedFault, ReportsExactlyWhatFailedWithStandardInputOpenOrClosed)
{
    InjectedFault const& fault = GetParam();
    std::vector<std::string> launcher{INJECT_FAULT};
    launcher.insert(launcher.end(), fault.rules.begin(), fault.rules.end());
    launcher.emplace_back("--");
    for (bool const inputClosed : {false, true}) {
        SCOPED_TRACE(inputClosed ? "standard input closed" : "standard input /dev/null");
        Fd const in = inputClosed ? Fd() : devNull();
        Outcome const outcome = run(launch().input(in.get()).through(launcher));
        if (outcome.status == "exited with status " + std::to_string(seccompUnavailable)) {
            GTEST_SKIP() << outcome.err;
        }
        EXPECT_EQ(fault.status, outcome.status);
        EXPECT_TRUE(sameBytes(fault.out, outcome.out));
        EXPECT_TRUE(sameBytes(fault.err, outcome.err));
    }
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramUnderInjectedFault, testing::ValuesIn(injectedFaults()),
    [](testing::TestParamInfo<InjectedFault> const& info) { return std::string(info.param.name); });

TEST(Program, IsKilledBySigpipeWhenThePipeHasNoReader)
{
    auto [reader, writer] = process::makePipe();
    reader.reset();
    Fd const in = devNull();
    Fd const err = process::anonymousFile();
    pid_t const pid = launch().input(in.get()).output(writer.get()).errors(err.get()).start();
    EXPECT_EQ("killed by signal " + std::string(strsignal(SIGPIPE)), statusOf(pid));
    EXPECT_TRUE(sameBytes("", contents(err)));
}

TEST(Program, ManyRunsIntoOnePipeKeepEveryLineWhole)
{
    constexpr int runs = 200;
    auto [reader, writer] = process::makePipe();
    Fd const in = devNull();
    Fd const err = process::anonymousFile();
    std::vector<pid_t> pids;
    pids.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        pids.push_back(launch().input(in.get()).output(writer.get()).errors(err.get()).start());
    }
    writer.reset();
    std::string const all = process::readToEnd(reader);

    std::map<std::string, int> statuses;
    for (pid_t const pid : pids) {
        ++statuses[statusOf(pid)];
    }
    EXPECT_EQ((std::map<std::string, int>{{"exited with status 0", runs}}), statuses);
    std::map<std::string, int> eachLine;
    for (std::string const& line : expectedLines()) {
        eachLine[line.substr(0, line.size() - 1)] += runs;
    }
    EXPECT_EQ(eachLine, process::countLines(all));
    EXPECT_TRUE(sameBytes("", contents(err)));
}

// The checks above are only as good as the wait they rely on: one that
// fails must not read as a status, least of all as "exited with status 0".
TEST(Harness, AWaitThatFailsFailsTheTestInsteadOfReadingAsAStatus)
{
    EXPECT_THROW((void)statusOf(getpid()), std::system_error);
}

} // namespace

int main(int argc, char** argv)
{
    if (!process::useDefaultSignals()) {
        std::perror("program_test: unblocking signals");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
