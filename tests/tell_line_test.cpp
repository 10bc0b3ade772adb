#include "bytes.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

void tellLine(std::string message);

namespace {

// Points file descriptor 1 at an in-memory file for the length of a test.
// What the test reads back is what reached the descriptor, so a byte still
// sitting in a stream buffer shows up as missing.
class TellLine : public testing::Test {
protected:
    void SetUp() override
    {
        std::fflush(stdout);
        capture_ = memfd_create("captured-stdout", MFD_CLOEXEC);
        ASSERT_NE(capture_, -1);
        saved_ = dup(STDOUT_FILENO);
        ASSERT_NE(saved_, -1);
        ASSERT_NE(dup2(capture_, STDOUT_FILENO), -1);
    }

    void TearDown() override
    {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        close(capture_);
    }

    std::string written() const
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

private:
    int capture_ = -1;
    int saved_ = -1;
};

struct Line {
    char const* name;
    std::string message;
    std::string expected;
};

class TellLineWrites : public TellLine, public testing::WithParamInterface<Line> {};

TEST_P(TellLineWrites, EveryByteOfTheMessageThenALineFeed)
{
    tellLine(GetParam().message);
    EXPECT_TRUE(sameBytes(GetParam().expected, written()));
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(Messages, TellLineWrites,
    testing::Values(
        Line{"EmptyMessageGivesBareLineFeed", "", "\n"},
        Line{"ZeroByteIsWrittenNotTreatedAsEnd", "a\0b"s, "a\0b\n"s},
        Line{"TrailingLineFeedStillGetsItsOwn", "Hi\n", "Hi\n\n"},
        Line{"NoCarriageReturnOrPadding", "There", "There\n"},
        Line{"LongerThanAStdioBufferIsWrittenWhole", std::string(100000, 'x'),
            std::string(100000, 'x') + "\n"}),
    [](testing::TestParamInfo<Line> const& info) { return std::string(info.param.name); });

TEST_F(TellLine, EachLineHasReachedTheDescriptorWhenItReturns)
{
    tellLine("Hi");
    EXPECT_TRUE(sameBytes("Hi\n", written()));
    tellLine("There");
    EXPECT_TRUE(sameBytes("Hi\nThere\n", written()));
}

} // namespace
