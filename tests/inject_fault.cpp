// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

// Runs a program with chosen system calls failing, for the tests of write
// errors that cannot be set up from outside:
//
//   inject_fault [write:FD[:COUNT]=ERRNO | close:FD=ERRNO]... -- PROGRAM [ARG...]
//
// Each rule makes that call on descriptor FD fail with ERRNO (a number)
// without reaching the kernel; a write rule with COUNT applies only to
// writes of exactly COUNT bytes. The rules are a seccomp filter installed on
// this process, which the program inherits through exec. Where the kernel
// refuses the filter this exits with status 77 and says why.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int unavailable = 77;
constexpr int usage = 2;
constexpr int cannotRun = 127;

struct Rule {
    std::uint32_t call;
    std::uint32_t fd;
    std::optional<std::uint32_t> count;
    std::uint32_t error;
};

// A decimal number short enough that it cannot overflow 32 bits.
std::optional<std::uint32_t> number(std::string const& text)
{
    constexpr std::size_t longest = 9;
    if (text.empty() || text.size() > longest
        || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::stoul(text));
}

// "write:1:6=28" or "close:1=5".
std::optional<Rule> parse(std::string const& text)
{
    auto const colon = text.find(':');
    auto const equals = text.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon) {
        return std::nullopt;
    }
    std::string const name = text.substr(0, colon);
    std::string target = text.substr(colon + 1, equals - colon - 1);
    auto const error = number(text.substr(equals + 1));
    std::optional<std::uint32_t> count;
    if (auto const second = target.find(':'); second != std::string::npos) {
        if (name != "write") {
            return std::nullopt;
        }
        count = number(target.substr(second + 1));
        if (!count) {
            return std::nullopt;
        }
        target.resize(second);
    }
    auto const fd = number(target);
    if ((name != "write" && name != "close") || !fd || !error || *error == 0
        || *error > SECCOMP_RET_DATA) {
        return std::nullopt;
    }
    return Rule{name == "write" ? std::uint32_t{__NR_write} : std::uint32_t{__NR_close}, *fd, count,
        *error};
}

sock_filter statement(std::uint16_t code, std::uint32_t value)
{
    return BPF_STMT(code, value);
}

sock_filter jump(std::uint16_t code, std::uint32_t value, std::uint8_t ifTrue, std::uint8_t ifFalse)
{
    return BPF_JUMP(code, value, ifTrue, ifFalse);
}

constexpr std::uint32_t low(std::size_t offset)
{
    return static_cast<std::uint32_t>(offset);
}

// An argument's lower and upper 32 bits, on little-endian x86-64.
constexpr std::uint32_t argLow(std::size_t index)
{
    return low(offsetof(seccomp_data, args) + sizeof(std::uint64_t) * index);
}

constexpr std::uint32_t argHigh(std::size_t index)
{
    return argLow(index) + sizeof(std::uint32_t);
}

// Appends the test of one rule: if every field matches, fail the call.
// Every mismatch jumps past the rule's final return, to the next rule.
void append(std::vector<sock_filter>& program, Rule const& rule)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> checks{
        {low(offsetof(seccomp_data, nr)), rule.call},
        // The kernel reads a descriptor as 32 bits, whatever lies above them.
        {argLow(0), rule.fd},
    };
    if (rule.count) {
        checks.emplace_back(argLow(2), *rule.count);
        checks.emplace_back(argHigh(2), 0);
    }
    auto remaining = static_cast<std::uint8_t>(2 * checks.size());
    for (auto const& [offset, value] : checks) {
        program.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offset));
        remaining -= 2;
        program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, value, 0, remaining + 1));
    }
    program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | rule.error));
}

std::vector<sock_filter> filterFor(std::vector<Rule> const& rules)
{
    std::vector<sock_filter> program{
        // A call made through another architecture's numbering is let through
        // untouched: none of the rules speak of it.
        statement(BPF_LD | BPF_W | BPF_ABS, low(offsetof(seccomp_data, arch))),
        jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    for (Rule const& rule : rules) {
        append(program, rule);
    }
    program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return program;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Rule> rules;
    int at = 1;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        auto const rule = parse(argv[at]);
        if (!rule) {
            (void)std::fprintf(stderr, "inject_fault: not a rule: %s\n", argv[at]);
            return usage;
        }
        rules.push_back(*rule);
    }
    if (at + 1 >= argc) {
        (void)std::fprintf(
            stderr, "inject_fault: usage: inject_fault RULE... -- PROGRAM [ARG...]\n");
        return usage;
    }

    std::vector<sock_filter> filter = filterFor(rules);
    sock_fprog const program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
        || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        (void)std::fprintf(stderr, "inject_fault: seccomp refused: %s\n", std::strerror(errno));
        return unavailable;
    }
    execv(argv[at + 1], &argv[at + 1]);
    // The rules may cover this process's own standard error too; the status
    // still tells.
    (void)std::fprintf(stderr, "inject_fault: %s: %s\n", argv[at + 1], std::strerror(errno));
    return cannotRun;
}
