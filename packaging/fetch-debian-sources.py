#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
#
# Downloads Debian source packages, each at exactly the version given, into
# a directory: the .dsc and every file it lists, which apt checks against
# the archive's signed indexes as it downloads them.
#
#   fetch-debian-sources.py APT_DIR OUTPUT_DIR NAME=VERSION...
#   fetch-debian-sources.py --update-only APT_DIR -
#       only sets apt up and reads the indexes, and writes the options that
#       run apt-get with that set-up to APT_DIR/options.json, for
#       tools/read-licences
#   fetch-debian-sources.py --check APT_DIR - NAME=VERSION...
#       downloads nothing, and fails where the archive does not give one
#       of them, naming each, so that a release can know before it builds
#
# apt runs with a configuration of its own under APT_DIR: the system's
# sources, each with its deb-src twin (the same archive, suites and
# components, and the same keys), and lists and caches of its own. The
# system's apt set-up is read, never changed.

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import urllib.error
import urllib.request
from pathlib import Path


def fail(message):
    sys.exit(f"corresponding_source: {message}")


def one_line_sources(path):
    """deb-src twins of the `deb` lines of a sources.list file."""
    twins = []
    for line in Path(path).read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if line.startswith("deb "):
            twins.append("deb-src " + line[len("deb "):])
    return "\n".join(twins) + "\n" if twins else ""


def deb822_sources(path):
    """deb-src twins of the stanzas of a .sources file whose Types has deb."""
    twins = []
    for stanza in re.split(r"\n\s*\n", Path(path).read_text()):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
        named = {key.lower(): value for key, value in fields.items()}
        if "deb" not in named.get("types", "").split() or named.get("enabled", "yes").lower() == "no":
            continue
        lines = ["Types: deb-src"]
        for key, value in fields.items():
            if key.lower() != "types":
                lines.append(f"{key}: {value}")
        twins.append("\n".join(lines))
    return "\n\n".join(twins) + "\n" if twins else ""


def main():
    arguments = sys.argv[1:]
    update_only = arguments[:1] == ["--update-only"]
    check_only = arguments[:1] == ["--check"]
    if update_only or check_only:
        arguments = arguments[1:]
    if len(arguments) < 2:
        sys.exit("usage: fetch-debian-sources.py [--update-only | --check] APT_DIR OUTPUT_DIR NAME=VERSION...")
    apt_dir, output = Path(arguments[0]), Path(arguments[1])
    wanted = arguments[2:]
    shutil.rmtree(apt_dir, ignore_errors=True)
    parts = apt_dir / "sources.list.d"
    parts.mkdir(parents=True)
    (apt_dir / "lists" / "partial").mkdir(parents=True)
    (apt_dir / "cache" / "archives" / "partial").mkdir(parents=True)
    found = 0
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        if os.path.isfile(path) and (text := one_line_sources(path)):
            (parts / f"{found:02}-{Path(path).name}").write_text(text)
            found += 1
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        if text := deb822_sources(path):
            (parts / f"{found:02}-{Path(path).name}").write_text(text)
            found += 1
    if not found:
        fail("the system's apt sources name no archive to take deb-src lines from")
    options = ["-o", f"Dir::Etc::SourceList={apt_dir}/none.list",
               "-o", f"Dir::Etc::SourceParts={parts}",
               "-o", f"Dir::State::Lists={apt_dir}/lists",
               "-o", f"Dir::Cache={apt_dir}/cache",
               "-o", "Dir::Etc::Preferences=/dev/null"]
    if os.geteuid() == 0:
        # Its own directories are root's; apt's sandbox user could not write there.
        options += ["-o", "APT::Sandbox::User=root"]
    (apt_dir / "none.list").write_text("")
    updated = subprocess.run(["apt-get", *options, "update", "-qq"], capture_output=True, text=True)
    if updated.returncode != 0:
        said = " ".join((updated.stderr.strip() or updated.stdout.strip()).split())
        fail(f"apt cannot read the source indexes of the system's archives ({said})")
    if update_only:
        (apt_dir / "options.json").write_text(json.dumps(options) + "\n")
        return
    if not check_only:
        output.mkdir(parents=True, exist_ok=True)
    missing = []
    for entry in wanted:
        name, version = entry.split("=", 1)
        if check_only:
            done = subprocess.run(["apt-get", *options, "source", "--print-uris", "--only-source",
                                   "-qq", entry], capture_output=True, text=True)
            uris = re.findall(r"^'([^']+)' ", done.stdout, re.M)
            if done.returncode != 0 or not uris:
                said = " ".join((done.stderr.strip() or done.stdout.strip()).split())
                missing.append(f"the source package {name} at version {version} ({said})")
                continue
            # An index may list files that the archive no longer has.
            for uri in uris:
                try:
                    urllib.request.urlopen(urllib.request.Request(uri, method="HEAD"), timeout=60)
                except (urllib.error.URLError, OSError) as error:
                    missing.append(f"the source package {name} at version {version} ({uri}: {error})")
                    break
            continue
        # --only-source: NAME is the source package's, never a binary's,
        # whose source apt would take at whatever version it has.
        done = subprocess.run(["apt-get", *options, "source", "--download-only", "--only-source",
                               "-qq", entry], cwd=output, capture_output=True, text=True)
        dsc = output / f"{name}_{re.sub(r'^[0-9]+:', '', version)}.dsc"
        if done.returncode != 0 or not dsc.is_file():
            said = " ".join((done.stderr.strip() or done.stdout.strip()).split())
            missing.append(f"the source package {name} at version {version} ({said})")
        else:
            print(f"corresponding_source: {dsc.name}, with the files it lists")
    if missing:
        fail("the archive does not give " + "; nor ".join(missing))


main()
