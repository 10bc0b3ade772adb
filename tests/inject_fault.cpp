// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

// Runs a program with chosen system calls failing, for the tests of write
// errors that cannot be set up from outside:
//
//   inject_fault [write:FD[:COUNT][#FIRST[-LAST]]=ERRNO | close:FD=ERRNO]...
//                -- PROGRAM [ARG...]
//
// Each rule makes that call on descriptor FD fail with ERRNO (a number)
// without reaching the kernel; a write rule with COUNT applies only to
// writes of exactly COUNT bytes, and one with #FIRST only to the FIRST
// write on FD (counting from 1), or with #FIRST-LAST to the FIRST to the
// LAST of them. A write rule's ERRNO may be 0: the write then returns 0,
// having written nothing and reported no error, as some FUSE file systems
// answer. The rules are a seccomp filter installed on this process, built
// by libseccomp for the machine it runs on, which the program inherits
// through exec. Where the kernel (or an emulator standing in for it)
// refuses the filter this exits with status 77 and says why.
//
// A filter keeps no count, so the writes on a descriptor that a #rule names
// are handed to a supervisor instead: a process forked before the filter is
// loaded, which counts them and answers each. It holds none of the
// program's descriptors, and ends when the program does.

#include <linux/seccomp.h>
#include <poll.h>
#include <seccomp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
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

// Which writes on a descriptor a rule takes, by their place, from 1.
struct Ordinals {
    std::uint32_t first;
    std::uint32_t last;
};

struct Rule {
    int call;
    std::uint32_t fd;
    std::optional<std::uint32_t> count;
    std::optional<Ordinals> ordinals;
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

// "2" or "2-5": from 1, the last no smaller than the first.
std::optional<Ordinals> ordinals(std::string const& text)
{
    auto const dash = text.find('-');
    auto const first = number(text.substr(0, dash));
    auto const last = dash == std::string::npos ? first : number(text.substr(dash + 1));
    if (!first || !last || *first == 0 || *last < *first) {
        return std::nullopt;
    }
    return Ordinals{*first, *last};
}

// "write:1:6=28", "write:1#2=28" or "close:1=5".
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
    std::optional<Ordinals> places;
    if (auto const hash = target.find('#'); hash != std::string::npos) {
        places = ordinals(target.substr(hash + 1));
        if (name != "write" || !places) {
            return std::nullopt;
        }
        target.resize(hash);
    }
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
    return Rule{name == "write" ? SCMP_SYS(write) : SCMP_SYS(close), *fd, count, places, *error};
}

// The descriptors whose writes the supervisor answers: those that a rule
// names by the writes' places. Every write rule on them is its to apply.
bool supervised(std::vector<Rule> const& rules, std::uint32_t fd)
{
    return std::any_of(rules.begin(), rules.end(), [fd](Rule const& rule) {
        return rule.call == SCMP_SYS(write) && rule.fd == fd && rule.ordinals;
    });
}

// The kernel reads a descriptor as 32 bits, whatever lies above them.
constexpr std::uint64_t lowWord = 0xffffffff;

// The filter that fails each rule's call and lets every other through.
// libseccomp checks the architecture itself; a call made through another
// architecture's numbering is let through untouched, since none of the
// rules speak of it. Gives 0 or a negative errno, and the supervisor's end
// of the filter in `listener` where it has one, else -1.
int load(std::vector<Rule> const& rules, int& listener)
{
    listener = -1;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) {
        return -ENOMEM;
    }
    int result = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ALLOW);
    // The kernel's own errno for a refused filter, not libseccomp's ECANCELED.
    if (result == 0) {
        result = seccomp_attr_set(filter, SCMP_FLTATR_API_SYSRAWRC, 1);
    }
    bool notifies = false;
    for (auto rule = rules.begin(); result == 0 && rule != rules.end(); ++rule) {
        if (rule->call == SCMP_SYS(write) && supervised(rules, rule->fd)) {
            // One notifying rule for each such descriptor is enough.
            bool const named = std::any_of(rules.begin(), rule, [&](Rule const& earlier) {
                return earlier.call == SCMP_SYS(write) && earlier.fd == rule->fd;
            });
            if (!named) {
                scmp_arg_cmp const onFd{0, SCMP_CMP_MASKED_EQ, lowWord, rule->fd};
                result = seccomp_rule_add_array(filter, SCMP_ACT_NOTIFY, SCMP_SYS(write), 1, &onFd);
                notifies = true;
            }
            continue;
        }
        // Each is {argument, comparison, first datum, second datum}; a masked
        // comparison takes the mask first.
        std::vector<scmp_arg_cmp> args{{0, SCMP_CMP_MASKED_EQ, lowWord, rule->fd}};
        if (auto const count = rule->count) {
            args.push_back({2, SCMP_CMP_EQ, *count, 0});
        }
        result = seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(rule->error), rule->call,
            static_cast<unsigned>(args.size()), args.data());
    }
    if (result == 0) {
        result = seccomp_load(filter);
    }
    if (result == 0 && notifies) {
        listener = seccomp_notify_fd(filter);
        result = listener < 0 ? listener : 0;
    }
    seccomp_release(filter);
    return result;
}

// One end of the socket pair between the launcher and its supervisor.
struct Channel {
    int fd;
};

// The message that a descriptor is handed over in: one byte of data, and
// room for the descriptor. Its parts point at each other, so it stays put.
class Handover {
public:
    Handover()
    {
        message_.msg_iov = &data_;
        message_.msg_iovlen = 1;
        message_.msg_control = space_;
        message_.msg_controllen = sizeof space_;
    }
    Handover(Handover const&) = delete;
    Handover& operator=(Handover const&) = delete;
    Handover(Handover&&) = delete;
    Handover& operator=(Handover&&) = delete;
    ~Handover() = default;

    msghdr* message() { return &message_; }

private:
    char byte_ = 0;
    iovec data_{&byte_, 1};
    alignas(cmsghdr) char space_[CMSG_SPACE(sizeof(int))] = {}; // NOLINT(modernize-avoid-c-arrays)
    msghdr message_{};
};

// Hands a descriptor over the channel; the supervisor takes it with
// receiveDescriptor. Gives whether it went.
bool sendDescriptor(Channel channel, int fd)
{
    Handover handover;
    cmsghdr* const header = CMSG_FIRSTHDR(handover.message());
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof fd);
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    return sendmsg(channel.fd, handover.message(), MSG_NOSIGNAL) == 1;
}

// The descriptor that sendDescriptor handed over, or -1 where none came (the
// filter was refused, or the launcher died first).
int receiveDescriptor(Channel channel)
{
    Handover handover;
    if (recvmsg(channel.fd, handover.message(), MSG_CMSG_CLOEXEC) != 1) {
        return -1;
    }
    int fd = -1;
    cmsghdr const* const header = CMSG_FIRSTHDR(handover.message());
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS
        || header->cmsg_len != CMSG_LEN(sizeof fd)) {
        return -1;
    }
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return fd;
}

// Whether a write rule takes the `place`th write on `fd`, of `count` bytes.
bool takes(Rule const& rule, std::uint32_t fd, std::uint64_t count, std::uint32_t place)
{
    return rule.call == SCMP_SYS(write) && rule.fd == fd && (!rule.count || *rule.count == count)
        && (!rule.ordinals || (rule.ordinals->first <= place && place <= rule.ordinals->last));
}

// The supervisor: counts the writes on each supervised descriptor and
// answers each, failing it where the first rule that takes it says, and
// letting it through otherwise. It closes every descriptor but the
// filter's first, so that no reader of the program's output waits for it,
// and ends when the filter has no process left.
int supervise(Channel channel, std::vector<Rule> const& rules)
{
    int const listener = receiveDescriptor(channel);
    if (listener < 0) {
        return 0;
    }
    if (listener > 0) {
        (void)close_range(0, static_cast<unsigned>(listener) - 1, 0);
    }
    (void)close_range(static_cast<unsigned>(listener) + 1, ~0U, 0);
    seccomp_notif* request = nullptr;
    seccomp_notif_resp* response = nullptr;
    if (seccomp_notify_alloc(&request, &response) != 0) {
        return 1;
    }
    std::map<std::uint32_t, std::uint32_t> written;
    for (;;) {
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if ((waiting.revents & POLLIN) == 0) {
            break; // the program has ended
        }
        // The kernel takes only a request that is all zeros.
        std::memset(request, 0, sizeof *request);
        if (int const failed = seccomp_notify_receive(listener, request); failed != 0) {
            if (failed == -ENOENT) {
                continue; // it was killed while the write waited
            }
            break;
        }
        auto const fd = static_cast<std::uint32_t>(request->data.args[0] & lowWord);
        auto const count = request->data.args[2];
        std::uint32_t const place = ++written[fd];
        *response = {};
        response->id = request->id;
        auto const rule = std::find_if(rules.begin(), rules.end(),
            [&](Rule const& each) { return takes(each, fd, count, place); });
        if (rule == rules.end()) {
            response->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        } else {
            response->error = -static_cast<std::int32_t>(rule->error);
        }
        (void)seccomp_notify_respond(listener, response);
    }
    seccomp_notify_free(request, response);
    return 0;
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

    // The supervisor is forked before the filter exists, so that its own
    // calls are not filtered; it waits for the filter's descriptor.
    int channel = -1;
    bool const anyOrdinals
        = std::any_of(rules.begin(), rules.end(), [](Rule const& rule) { return rule.ordinals; });
    if (anyOrdinals) {
        int ends[2]; // NOLINT(modernize-avoid-c-arrays): as socketpair takes them
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
            (void)std::fprintf(stderr, "inject_fault: socketpair: %s\n", std::strerror(errno));
            return cannotRun;
        }
        pid_t const supervisor = fork();
        if (supervisor < 0) {
            (void)std::fprintf(stderr, "inject_fault: fork: %s\n", std::strerror(errno));
            return cannotRun;
        }
        if (supervisor == 0) {
            (void)close(ends[0]);
            _exit(supervise(Channel{ends[1]}, rules));
        }
        (void)close(ends[1]);
        channel = ends[0];
    }

    int listener = -1;
    if (int const refused = load(rules, listener); refused != 0) {
        (void)std::fprintf(stderr, "inject_fault: seccomp refused: %s\n", std::strerror(-refused));
        return unavailable;
    }
    if (channel >= 0) {
        bool const sent = sendDescriptor(Channel{channel}, listener);
        int const cause = errno;
        // Closed first: a write that no supervisor can answer fails at once.
        (void)close(listener);
        (void)close(channel);
        if (!sent) {
            (void)std::fprintf(stderr, "inject_fault: handing the filter to its supervisor: %s\n",
                std::strerror(cause));
            return cannotRun;
        }
    }
    execv(argv[at + 1], &argv[at + 1]);
    // The rules may cover this process's own standard error too; the status
    // still tells.
    (void)std::fprintf(stderr, "inject_fault: %s: %s\n", argv[at + 1], std::strerror(errno));
    return cannotRun;
}
