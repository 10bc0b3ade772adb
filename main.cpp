// SPDX-FileCopyrightText: 2026 The hi-there developers
// SPDX-License-Identifier: MIT

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

using namespace std;

void tellLine(string message)
{
    cout << message << endl;
}

// A write that failed must not end in status 0. By the time this runs every
// line has been flushed, and flushing again here covers anything the C
// library would otherwise only hand over at exit. A failed write leaves the
// stream with nothing more to write, so errno still names its cause.
//
// Some file systems (NFS, FUSE) accept a write and report its failure only
// when the descriptor is closed, so the descriptor is closed here and the
// result checked. Only the descriptor is closed: the FILE behind cout stays
// valid for the flush at exit, which has nothing left to write. The close is
// reached only once every write has succeeded, so one failure gives one line.
int finishOutput()
{
    if (fflush(stdout) == 0 && ferror(stdout) == 0 && !cout.fail() && close(STDOUT_FILENO) == 0) {
        return 0;
    }
    int const cause = errno;
    (void)fprintf(stderr, "hi-there: write error: %s\n", strerror(cause));
    return 1;
}

int main()
{
    tellLine("Hi");
    tellLine("There");
    return finishOutput();
}
