// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

// A program with no output of its own, linked as hi-there is: whatever it
// writes comes from the C and C++ libraries' start-up and exit. Some C
// libraries warn there of an environment they cannot parse
// (GLIBC_TUNABLES=x), before main runs and whatever the program is.

#include <iostream>

int main()
{
    // The standard streams are used, so that their start-up is linked in
    // and runs, as it does in hi-there.
    return std::cout.good() ? 0 : 1;
}
