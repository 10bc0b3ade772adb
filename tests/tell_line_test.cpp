// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

#include "bytes.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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
    void SetUp() override
    {
        capture_ = memfd_create("captured-stdout", MFD_CLOEXEC);
        ASSERT_NE(capture_, -1);
    }

    void TearDown() override { close(capture_); }

    std::string writtenAfter(std::string const& message)
    {
        (void)std::fflush(stdout);
        int const saved = dup(STDOUT_FILENO);
        dup2(capture_, STDOUT_FILENO);
        tellLine(message);
        std::string bytes = written();
        dup2(saved, STDOUT_FILENO);
        close(saved);
        return bytes;
    }

private:
    [[nodiscard]] std::string written() const
    {
        struct stat info {};
        if (fstat(capture_, &info) != 0) {
            return "<fstat failed>";
        }
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        auto const got = pread(capture_, bytes.data(), bytes.size(), 0);
        bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        return bytes;
    }

    int capture_ = -1;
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
