// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

// Runs a program with chosen system calls failing, for the tests of write
// errors that cannot be set up from outside:
//
//   inject_fault [write:FD[:COUNT]=ERRNO | close:FD=ERRNO]... -- PROGRAM [ARG...]
//
// Each rule makes that call on descriptor FD fail with ERRNO (a number)
// without reaching the kernel; a write rule with COUNT applies only to
// writes of exactly COUNT bytes. A write rule's ERRNO may be 0: the write
// then returns 0, having written nothing and reported no error, as some
// FUSE file systems answer. The rules are a seccomp filter installed on
// this process, built by libseccomp for the machine it runs on, which the
// program inherits through exec. Where the kernel (or an emulator standing
// in for it) refuses the filter this exits with status 77 and says why.

#include <seccomp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int unavailable = 77;
constexpr int usage = 2;
constexpr int cannotRun = 127;

// The largest errno a filter can return. Its action has 16 bits for it,
// but libseccomp refuses one from 4095 (the kernel's MAX_ERRNO) up with
// EINVAL, as a kernel without seccomp answers: such an errno is a bad
// rule, refused as one, not a machine without seccomp.
constexpr std::uint32_t largestErrno = 4094;

struct Rule {
    int call;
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
    if ((name != "write" && name != "close") || !fd || !error || (*error == 0 && name != "write")
        || *error > largestErrno) {
        return std::nullopt;
    }
    return Rule{name == "write" ? SCMP_SYS(write) : SCMP_SYS(close), *fd, count, *error};
}

// The filter that fails each rule's call and lets every other through.
// libseccomp checks the architecture itself; a call made through another
// architecture's numbering is let through untouched, since none of the
// rules speak of it. Gives 0 or a negative errno.
int load(std::vector<Rule> const& rules)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) {
        return -ENOMEM;
    }
    int result = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ALLOW);
    // The kernel's own errno for a refused filter, not libseccomp's ECANCELED.
    if (result == 0) {
        result = seccomp_attr_set(filter, SCMP_FLTATR_API_SYSRAWRC, 1);
    }
    for (auto rule = rules.begin(); result == 0 && rule != rules.end(); ++rule) {
        // The kernel reads a descriptor as 32 bits, whatever lies above them.
        constexpr std::uint64_t lowWord = 0xffffffff;
        // Each is {argument, comparison, first datum, second datum}; a masked
        // comparison takes the mask first.
        std::vector<scmp_arg_cmp> args{{0, SCMP_CMP_MASKED_EQ, lowWord, rule->fd}};
        if (rule->count) {
            args.push_back({2, SCMP_CMP_EQ, *rule->count, 0});
        }
        result = seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(rule->error), rule->call,
            static_cast<unsigned>(args.size()), args.data());
    }
    if (result == 0) {
        result = seccomp_load(filter);
    }
    seccomp_release(filter);
    return result;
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

    if (int const refused = load(rules); refused != 0) {
        (void)std::fprintf(stderr, "inject_fault: seccomp refused: %s\n", std::strerror(-refused));
        return unavailable;
    }
    execv(argv[at + 1], &argv[at + 1]);
    // The rules may cover this process's own standard error too; the status
    // still tells.
    (void)std::fprintf(stderr, "inject_fault: %s: %s\n", argv[at + 1], std::strerror(errno));
    return cannotRun;
}
