# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""Readers of a build: the linker's map, build/embedded-libraries.txt,
build/hi-there-facts.sh, the machines table, ar archives, and the Debian
packages that dpkg says are installed.
"""

import os
import re
import subprocess

from . import ROOT, fail


def os_release(path="/etc/os-release"):
    """The build machine's /etc/os-release, as its fields."""
    try:
        with open(path, encoding="utf-8") as file:
            return dict((k, v.strip('"')) for k, _, v in
                        (line.partition("=") for line in file.read().splitlines()) if v)
    except OSError:
        return {}


# --- what was linked --------------------------------------------------------

ARCHIVE_MEMBER = re.compile(r"(?:^|\s)(/[^\s():]+\.a)\(([^)\s]+)\)")


OBJECT = re.compile(r"(?:^|\s)(/[^\s():]+\.o|CMakeFiles/[^\s():]+\.o)(?=[:\s]|$)")


def read_map(path):
    """The linked files and archive members, in the order first seen."""
    seen = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            for line in file:
                for match in ARCHIVE_MEMBER.finditer(line):
                    seen.setdefault((os.path.normpath(match.group(1)), match.group(2)), None)
                for match in OBJECT.finditer(line):
                    seen.setdefault((os.path.normpath(match.group(1)), None), None)
    except OSError as error:
        fail(f"the linker's map cannot be read: {error}")
    if not seen:
        fail(f"the linker's map {path} names no input file")
    return list(seen)


def read_libraries(path):
    """build/embedded-libraries.txt: its state and one record per file."""
    state, files = "listed", {}
    try:
        with open(path, encoding="utf-8") as file:
            lines = file.read().splitlines()
    except OSError as error:
        fail(f"{path} is missing ({error}); build the project before packaging it")
    for line in lines:
        match = re.match(r"# (unknown): ", line)
        if match:
            state = match.group(1)
            continue
        if line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 9:
            fail(f"{path}: not a line of the list: {line}")
        names = ("component", "file", "package", "source", "version", "upstream",
                 "built_from", "package_version", "package_arch")
        record = dict(zip(names, fields))
        record["sources"] = [(record["source"], record["version"])]
        if record["built_from"] != "-":
            name, _, version = record["built_from"].partition(" ")
            record["sources"].append((name, version))
        files[os.path.normpath(record["file"])] = record
    if state == "listed" and not files:
        fail(f"{path} lists no library and does not say why")
    return state, files


def linked_items(map_path, list_path, state, libraries):
    """What the linker took, each with its component and its package, if known."""
    items = []
    for path, member in read_map(map_path):
        name = os.path.basename(path)
        if path.startswith("CMakeFiles/"):
            component, record = "own", None
        else:
            record = libraries.get(os.path.realpath(path)) or libraries.get(path)
            if record is None and state == "listed":
                fail(f"{path} is linked into hi-there, and {list_path} does not list it")
            # Whose code a file holds is known only where dpkg said so.
            component = record["component"] if record else "unknown"
        label = f"{name}({member})" if member else name
        items.append({"path": path, "name": name, "member": member, "component": component,
                      "record": record, "label": label, "label_in_library": member or name})
    return items


def archive_members(path):
    """{member name: its bytes} of an ar archive, as the linker read them.
    python3-debian's arfile reads the archives of .debs alone: a static
    library's symbol table (blank dates) and GNU's table of long names it
    refuses."""
    members = {}
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(b"!<arch>\n"):
        fail(f"{path} is not an ar archive")
    at, names = 8, b""
    while at + 60 <= len(data):
        header = data[at:at + 60]
        name, size = header[:16].decode().rstrip(), int(header[48:58].decode())
        body = data[at + 60:at + 60 + size]
        if name == "//":
            names = body
        elif name not in ("/", "/SYM64/"):
            if name.startswith("/") and name[1:].isdigit():
                start = int(name[1:])
                name = names[start:names.index(b"/\n", start)].decode()
            else:
                name = name.rstrip("/")
            # Where two members share a name, the linker's map cannot tell
            # them apart; the first is the one that the SBOM describes.
            members.setdefault(name, body)
        at += 60 + size + (size & 1)
    return members


def distro_codename():
    """The build machine's release, as Debian's purls name it (distro)."""
    return os_release().get("VERSION_CODENAME") or None


def installed(package, arch):
    """The version and architecture of a Debian package on this machine: the
    run-time library that the program was built and tested with."""
    for name in (f"{package}:{arch}", package):
        done = subprocess.run(["dpkg-query", "--show", "--showformat=${Version} ${Architecture}",
                               name], capture_output=True, text=True)
        if done.returncode == 0 and done.stdout.strip():
            version, found_arch = done.stdout.split()
            return version, found_arch
    fail(f"{package}, which hi-there loads at run time, is not installed for {arch}: "
         "the SBOM cannot name the version it was built and tested with")


# --- the command ------------------------------------------------------------

def read_facts(path):
    """The build's facts (hi-there-facts.sh), as NAME: value, as the shell
    reads them when it sources the file, the one way that every reader of
    them takes."""
    if not os.path.isfile(path):
        fail(f"{path} cannot be read; configure the build first")
    done = subprocess.run(["sh", "-c", 'set -a && . "$1" && exec env -0', "sh", str(path)],
                          capture_output=True, env={"PATH": "/usr/bin:/bin"})
    if done.returncode != 0:
        fail(f"{path} cannot be sourced: {done.stderr.decode(errors='replace').strip()}")
    pairs = (entry.split("=", 1) for entry in done.stdout.decode().split("\0") if "=" in entry)
    return {name[len("HI_THERE_"):]: value for name, value in pairs if name.startswith("HI_THERE_")}


def row_bits(row):
    """The width of the machine's addresses, as dpkg knows its architecture."""
    done = subprocess.run(["dpkg-architecture", "-a", row["debian"], "-qDEB_HOST_ARCH_BITS"],
                          capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout.strip().isdigit():
        fail(f"dpkg-architecture does not know {row['debian']}")
    return int(done.stdout)


def machine_row(triplet):
    """The machine table's row for a triplet, as tools/machines reads it."""
    columns = ("processor", "debian", "triplet")
    done = subprocess.run([str(ROOT / "tools" / "machines"), f"triplet={triplet}", *columns],
                          capture_output=True, text=True)
    if done.returncode != 0:
        fail(done.stderr.strip())
    if not done.stdout:
        fail(f"cmake/machines.txt has no machine with the triplet {triplet}")
    return dict(zip(columns, done.stdout.splitlines()[0].split("\t")))
