#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""Writes what the packages say about the code in hi-there.

Everything comes from one table, packaging/legal.json, which says for each
licence text which linked files and archive members it covers, and from
the build: the linker's map (what was linked, member by member) and
build/embedded-libraries.txt (which Debian packages those files came from).

  legal-documents.py docs   --out DOC_DIR --texts common|LICENSES --program FILE
                            [--depends DEPENDS | --substvars FILE] [common options]
      writes copyright, and for a static program NOTICE and, with
      --texts LICENSES, the licence texts; always hi-there.spdx.json, whose
      Depends is DEPENDS, or the .deb's substvars' shlibs:Depends, into
      which it then writes the Built-Using fields
  legal-documents.py fields [common options]
      prints the .deb's Built-Using and Static-Built-Using fields
  legal-documents.py members [common options]
      prints each linked file or member with its licence, for review

The common options are --source-dir and --binary-dir, a configured build,
whose facts (build/hi-there-facts.sh) give the version, the machine, the
packages' names, the home pages and the contact.

The account is the package licence_account beside this script, on the
standard library and python3-debian; the plain build does not run this.
"""

import argparse
import os
import sys
from pathlib import Path

# Bytecode written beside the modules would change the source tree that
# a package is built from.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
from licence_account import Failure, fail  # noqa: E402
from licence_account.copyright import copyright_file  # noqa: E402
from licence_account.linked import linked_items, read_facts, read_libraries  # noqa: E402
from licence_account.notice import notice, notices_text, readme_table  # noqa: E402
from licence_account.record import (  # noqa: E402
    built_using, classify, field, read_table, stand_in_readings, unread_sources, used_texts)
from licence_account.sbom import published, sbom  # noqa: E402


def release(build):
    """Whether this build makes a release's packages, which take only an
    account read from the very sources linked: configured with
    HI_THERE_RELEASE on, or HI_THERE_RELEASE=ON in the environment, as
    tools/release, tools/publish and CI's package checks set it."""
    return "ON" in (build.get("RELEASE", "").upper(), os.environ.get("HI_THERE_RELEASE", "").upper())


def write(path, text):
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    # Whatever the umask of whoever builds.
    os.chmod(path, 0o644)


def options():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("what", choices=("docs", "fields", "members", "table", "published"))
    parser.add_argument("--source-dir")
    parser.add_argument("--binary-dir")
    parser.add_argument("--sbom", help="published: the shipped SBOM")
    parser.add_argument("--program", help="the program as shipped, for the SBOM's checksum")
    parser.add_argument("--depends", default="", help="the .deb's Depends field")
    parser.add_argument("--substvars", help="docs: the .deb's substvars file")
    parser.add_argument("--leave-out", action="append", default=[], dest="left_out",
                        help="published: an artefact that the SBOM describes and the release does not publish")
    parser.add_argument("--artefact", action="append", default=[], dest="artefacts",
                        help="published: a release artefact that carries the program, by path")
    parser.add_argument("--out")
    parser.add_argument("--texts", choices=("common", "LICENSES"), default="common")
    return parser.parse_args()


def linked(facts):
    """The build's facts, the table, and what was linked, each item
    classified by the table; the state of the list of libraries."""
    facts.tools = os.path.join(facts.binary_dir, "build-tools.txt")
    build = read_facts(os.path.join(facts.binary_dir, "hi-there-facts.sh"))
    facts.triplet, facts.linking = build.get("TRIPLET", ""), build.get("LINKING", "static")
    for name in ("version", "processor", "system_name", "homepage", "project_homepage",
                 "contact"):
        setattr(facts, name, build.get(name.upper(), ""))
    facts.deb_arch = build.get("DEBIAN_ARCH", "")
    facts.source_tarball = build.get("SOURCE_TARBALL_FILE", "")
    facts.artefacts = [build[f"{name}_FILE"] for name in ("DEB", "DBGSYM", "TARBALL", "DEBUG_TARBALL")
                       if build.get(f"{name}_FILE")]
    table = read_table(os.path.join(facts.source_dir, "packaging", "legal.json"), facts.source_dir)
    list_path = os.path.join(facts.binary_dir, "embedded-libraries.txt")
    state, libraries = read_libraries(list_path)
    items = linked_items(os.path.join(facts.binary_dir, "hi-there.map"), list_path, state,
                         libraries)
    if state == "unknown":
        for item in items:
            if item["component"] == "unknown":
                item["component"] = "unknown origin"
    unread = unread_sources(table, items, facts.triplet)
    command = (f"tools/read-licences --write {facts.binary_dir} (and every other build that "
               "debian/licence-readings accounts for, as .ci/run names them), then commit debian/licence-readings")
    if unread and release(build):
        fail(f"hi-there links code of {', '.join(unread)}, whose source debian/licence-readings has "
             "no account of, so a release writes no account of it; read it with " + command)
    # Any other build goes on, after a Debian update, with the reading before it,
    # and says so: a rebuild of a published source must build. A machine or
    # release that was never read has no such reading.
    stand_ins = stand_in_readings(table, unread, facts.triplet)
    never = [linked_key for linked_key, key in stand_ins.items() if key is None]
    if never:
        fail(f"hi-there links code of {', '.join(never)}, of which debian/licence-readings has no "
             f"reading for {facts.triplet or 'this machine'}, of this version or an older one, "
             "so no account of it is written; read it with " + command)
    for linked_key, key in stand_ins.items():
        print(f"legal-documents: warning: hi-there links code of {linked_key}, whose source "
              f"debian/licence-readings has not read; its licences are given as read in {key}, and "
              "marked so; read it with " + command, file=sys.stderr)
    classify(table, items, facts.triplet)
    own = [item for item in items if item["component"] == "own"]
    if not own or any(item["spdx"] != table["licences"]["MIT"]["spdx"] for item in own):
        fail("the table does not give hi-there's own code its licence, MIT")
    return build, table, items, state


def write_docs(facts, build, table, items, state):
    os.makedirs(facts.out, exist_ok=True)
    write(os.path.join(facts.out, "copyright"),
          copyright_file(table, facts, os.path.join(facts.source_dir, "debian", "copyright"),
                         items, facts.texts))
    write(os.path.join(facts.out, "NOTICE"), notice(table, facts, items, state, facts.texts))
    for component in sorted({item["component"] for item in items}):
        notices = table.get("projects", {}).get(component, {}).get("notices")
        if notices:
            write(os.path.join(facts.out, notices["shipped_as"]),
                  notices_text(table, component, items))
    if facts.texts == "LICENSES":
        texts_dir = os.path.join(facts.out, "LICENSES")
        os.makedirs(texts_dir, exist_ok=True)
        for key in used_texts(items):
            write(os.path.join(texts_dir, f"{key}.txt"), table["licences"][key]["text_body"])
    depends, shlibs = facts.depends, None
    if facts.substvars:
        # dh_shlibdeps wrote Depends there, or nothing for a program that
        # needs no shared library.
        with open(facts.substvars, encoding="utf-8") as file:
            shlibs = next((line for line in file if line.startswith("shlibs:Depends=")), None)
        depends = shlibs.split("=", 1)[1].strip() if shlibs else ""
    write(os.path.join(facts.out, "hi-there.spdx.json"),
          sbom(table, facts, build, items, state, depends))
    if facts.substvars:
        with open(facts.substvars, "a", encoding="utf-8") as file:
            file.write(f"hi-there:Built-Using={field(built_using(table, items, 'kept'))}\n"
                       f"hi-there:Static-Built-Using={field(built_using(table, items, 'static'))}\n"
                       + ("" if shlibs else "shlibs:Depends=\n"))


def main():
    facts = options()
    if facts.what == "published":
        # The artefacts, by path, beside the shipped SBOM.
        if not facts.sbom or not facts.out:
            fail("published needs --sbom and --out, and each artefact as --artefact=PATH")
        write(facts.out, published(facts.sbom, facts.artefacts, facts.left_out))
        return
    if not facts.source_dir or not facts.binary_dir:
        fail(f"{facts.what} needs --source-dir and --binary-dir")
    build, table, items, state = linked(facts)
    if facts.what == "members":
        for item in items:
            print(f"{item['component']}\t{item['label']}\t{item['spdx']}")
    elif facts.what == "table":
        print(readme_table(items), end="")
    elif facts.what == "fields":
        print(f"Built-Using: {field(built_using(table, items, 'kept'))}")
        print(f"Static-Built-Using: {field(built_using(table, items, 'static'))}")
    else:
        if not facts.out or not facts.program:
            fail("docs needs --out and --program")
        write_docs(facts, build, table, items, state)

if __name__ == "__main__":
    try:
        main()
    except Failure as error:
        print(f"legal-documents: {error}", file=sys.stderr)
        sys.exit(1)
