// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

// Plants one fault that the program's hardening must stop, and reports if
// it was not stopped:
//
//   hardening_in_effect stack-overrun | fortified-copy | overwritten-return
//
// Built with hi-there's own hardening flags. Each fault kills the process
// when its protection works; a run that gets past it prints what was not
// stopped and exits 1.

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The buffers the faults overrun: plain arrays on the stack, as the
// protections guard them.
constexpr std::size_t bufferSize = 8;

// Kept out of the compiler's sight, so that it can neither see the faults
// coming at compile time nor fold them away.
char const* volatile longText = "a text far longer than the buffers it is copied into";

// Copies `count` bytes, with no check of its own. Kept apart from the
// buffer's owner, so that the compiler can neither cut the copy short at
// the buffer's end nor turn it into a fortified call.
[[gnu::noinline]] void copyBytes(char* to, char const* from, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        to[i] = from[i];
    }
}

// Writes past an 8-byte stack buffer through no fortified call: only the
// canary between the buffer and the return address can notice.
[[gnu::noinline]] void overrunStackBuffer()
{
    char buffer[bufferSize]; // NOLINT(modernize-avoid-c-arrays): what the canary guards
    char const* const text = longText;
    copyBytes(buffer, text, std::strlen(text) + 1);
    asm volatile("" : : "r"(buffer) : "memory");
}

// Copies past an 8-byte buffer through a call that _FORTIFY_SOURCE turns
// into its checked form, which knows the buffer's size.
[[gnu::noinline]] void copyPastBuffer()
{
    char buffer[bufferSize]; // NOLINT(modernize-avoid-c-arrays): what fortification sizes
    std::strcpy(buffer, longText); // NOLINT: the overrun is the point
    asm volatile("" : : "r"(buffer) : "memory");
}

#if defined(__aarch64__)
// An unsigned address passes authentication by chance where the code that
// the processor computes for it happens to be the bits it carries: 1 in
// 2^7 with the 7 bits of code that Linux's 48-bit user addresses leave (the
// tag byte above them excluded). So the fault is planted
// `plants` times, with a return address and a stack position of its own
// each time, and only the last landing says it was not stopped: a
// processor that authenticates lets all three through 1 run in 2^21.
constexpr int plants = 3;

template <int Plant> [[gnu::noinline]] void overwriteReturnAddress();

// Where a plant returns to when authentication let it through. It never
// returns itself: its own return address is not a caller's.
template <int Plant> [[gnu::noinline]] [[noreturn]] void landing()
{
    if constexpr (Plant + 1 < plants) {
        overwriteReturnAddress<Plant + 1>();
    }
    std::printf("hardening_in_effect: returned to an unsigned return address %d times in a "
                "row: pointer authentication did not stop it\n",
        plants);
    std::fflush(stdout);
    std::_Exit(1);
}

// Replaces this function's saved return address, after it was signed on
// entry, with another address that carries no signature: authenticating it
// on return must fail.
template <int Plant> [[gnu::noinline]] void overwriteReturnAddress()
{
    // The frame record: the caller's frame pointer, then the return address.
    auto* const frame = static_cast<void* volatile*>(__builtin_frame_address(0));
    std::fflush(stdout);
    frame[1] = reinterpret_cast<void*>(&landing<Plant>);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    std::string const fault = argc == 2 ? argv[1] : "";
    if (fault == "stack-overrun") {
        overrunStackBuffer();
        std::puts("hardening_in_effect: the stack buffer overrun was not stopped by the canary");
    } else if (fault == "fortified-copy") {
        copyPastBuffer();
        std::puts(
            "hardening_in_effect: the copy past the buffer was not stopped by _FORTIFY_SOURCE");
#if defined(__aarch64__)
    } else if (fault == "overwritten-return") {
        overwriteReturnAddress<0>();
        std::puts("hardening_in_effect: the overwritten return address was not stopped");
#endif
    } else {
        (void)std::fprintf(stderr,
            "usage: hardening_in_effect stack-overrun | fortified-copy | overwritten-return\n");
        return 2;
    }
    return 1;
}
