# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""The account of the code linked into hi-there: which Debian source
package, file and licence each linked file and archive member comes from,
read from its source (tools/read-licences) and written out as the
packages' legal documents (packaging/legal-documents.py).

  record     the record: legal.json's table of licences, debian/licence-readings's
             accounts, and each linked item's licence from them
  linked     readers of the build: the linker's map, the list of libraries
             linked in, the build's facts, ar archives, dpkg's packages
  sources    Debian's source packages, fetched with apt and checked
  make       reading a package's own build: make's and the shell's values
  glibc      which files glibc's members were compiled from, by its build
  gcc        the same for libgcc's and libstdc++'s members
  headers    the headers a file includes, and the code their macros and
             inline functions supply
  reading    the licences and copyright lines of source files
  members    what tools/read-licences reads of each member, by package
  notice     writers: NOTICE, the other projects' notices, README's table
  copyright  writer: the copyright file (DEP-5)
  sbom       writer: the SPDX 2.3 SBOM, and what a release publishes of it

Failure is what either script reports, on standard error, before it
exits with status 1.
"""

from pathlib import Path

# The source tree this package is part of.
ROOT = Path(__file__).resolve().parent.parent.parent


class Failure(Exception):
    """What the account cannot say, and why; the scripts print it and exit 1."""


def fail(message):
    raise Failure(message)
