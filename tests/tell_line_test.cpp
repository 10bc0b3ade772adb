// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

#include "bytes.hpp"
#include "process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

void tellLine(std::string message);

namespace {

// Calls tellLine with file descriptor 1 pointing at an in-memory file, and
// gives back everything that file holds once the call has returned. That is
// what reached the descriptor, so a byte still sitting in a stream buffer
// shows up as missing. The descriptor is put back before anything is
// asserted, so that failure messages are not captured too.
class TellLine : public testing::Test {
protected:
    std::string writtenAfter(std::string const& message)
    {
        (void)std::fflush(stdout);
        std::string bytes;
        {
            Redirected const redirected(capture_.get());
            tellLine(message);
            bytes = process::contents(capture_);
        }
        return bytes;
    }

private:
    // Descriptor 1 goes to `fd` for the life of this object, and then back
    // to what it was: closed again, where the suite was started with it
    // closed, which tellLine needs no descriptor 1 of its own for.
    class Redirected {
    public:
        explicit Redirected(int fd) : saved_(saveStandardOutput())
        {
            if (dup2(fd, STDOUT_FILENO) == -1) {
                process::fail("dup2");
            }
        }
        Redirected(Redirected const&) = delete;
        Redirected& operator=(Redirected const&) = delete;
        Redirected(Redirected&&) = delete;
        Redirected& operator=(Redirected&&) = delete;
        // Without its standard output back the test binary can report
        // nothing, so a failure here ends it.
        ~Redirected()
        {
            int const restored = saved_.get() == process::closed
                ? close(STDOUT_FILENO)
                : dup2(saved_.get(), STDOUT_FILENO);
            if (restored == -1) {
                std::perror("tell_line_test: putting back standard output");
                std::abort();
            }
        }

    private:
        static process::Fd saveStandardOutput()
        {
            if (fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
                return process::Fd();
            }
            return process::own(dup(STDOUT_FILENO), "dup");
        }

        process::Fd saved_;
    };

    process::Fd capture_ = process::anonymousFile();
};

struct Line {
    char const* name;
    std::string message;
    std::string expected;
};

void PrintTo(Line const& line, std::ostream* out)
{
    *out << line.name;
}

class TellLineWrites : public TellLine, public testing::WithParamInterface<Line> {};

TEST_P(TellLineWrites, EveryByteOfTheMessageThenALineFeed)
{
    EXPECT_TRUE(sameBytes(GetParam().expected, writtenAfter(GetParam().message)));
}

using namespace std::string_literals;

std::vector<Line> lines()
{
    constexpr std::size_t longLine = 100000;
    return {
        {"EmptyMessageGivesBareLineFeed", "", "\n"},
        {"ZeroByteIsWrittenNotTreatedAsEnd", "a\0b"s, "a\0b\n"s},
        {"TrailingLineFeedStillGetsItsOwn", "Hi\n", "Hi\n\n"},
        {"NoCarriageReturnOrPadding", "There", "There\n"},
        {"LongerThanAStdioBufferIsWrittenWhole", std::string(longLine, 'x'),
            std::string(longLine, 'x') + "\n"},
    };
}

INSTANTIATE_TEST_SUITE_P(Messages, TellLineWrites, testing::ValuesIn(lines()),
    [](testing::TestParamInfo<Line> const& info) { return std::string(info.param.name); });

TEST_F(TellLine, EachLineHasReachedTheDescriptorWhenItReturns)
{
    EXPECT_TRUE(sameBytes("Hi\n", writtenAfter("Hi")));
    EXPECT_TRUE(sameBytes("Hi\nThere\n", writtenAfter("There")));
}

} // namespace
