# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""What tools/read-licences reads of each linked member: the files it was
compiled from, their notices, and the headers that supply code to it,
gathered into an account for each Debian source package version.
"""

import re
from pathlib import Path

from . import fail
from .gcc import Gcc
from .glibc import Glibc
from .headers import Suppliers
from .linked import linked_items, machine_row, read_facts, read_libraries, row_bits
from .make import BISON_SKELETON, UPSTREAM
from .reading import WITHOUT_NOTICE, read_notices, system_notices
from .record import linked_source


def own_sources(files):
    """The files that a member's source is, less what stands for a tool's
    or the upstream tree's."""
    return [f for f in files if f != BISON_SKELETON and not f.startswith(UPSTREAM)]


class Reading:
    """What is read, by source package version: `read` maps "NAME VERSION"
    to its account, from the sources that `sources` fetches; glibc's and
    GCC's builds are kept under `cache`/builds."""

    def __init__(self, sources, cache):
        self.sources, self.cache = sources, Path(cache)
        self.read, self.fetched, self.readers, self.objects = {}, {}, {}, {}
        self.unresolved = []

    def builds(self, key, triplet):
        """Where glibc's or GCC's build for a machine is kept."""
        return self.cache / "builds" / f"{key.replace(' ', '_')}-{triplet}"

    def trees(self):
        return {f"{name} {version}": tree
                for (name, _), (version, tree) in self.fetched.items()}

    def build(self, build):
        """Reads every member that the build directory `build` links."""
        facts = read_facts(f"{build}/hi-there-facts.sh")
        triplet = facts.get("TRIPLET") or fail(f"{build}'s facts name no triplet")
        state, libraries = read_libraries(f"{build}/embedded-libraries.txt")
        if state != "listed":
            fail(f"{build}: its list of linked libraries says {state}; nothing can be read")
        row = machine_row(triplet)
        items = [item for item in linked_items(f"{build}/hi-there.map",
                                               f"{build}/embedded-libraries.txt", state, libraries)
                 if item["component"] != "own"]
        # glibc's build writes the dependency files of all its members at once.
        glibc = {}
        for item in items:
            if item["component"] == "glibc":
                key, _, where = self.entry_of(item["record"])
                glibc.setdefault((key, where), []).append((item["name"], item["member"]))
        for (key, where), names in glibc.items():
            self.reader(key, triplet, row, True, where).prepare(names)
        for item in items:
            self.member(item, triplet, row)

    def entry_of(self, record):
        """The account that a linked item's package version goes in, with the
        key and tree of the version read."""
        source, linked = linked_source(record)
        if (source, linked) not in self.fetched:
            self.fetched[(source, linked)] = self.sources.fetch(source, linked)
        version, tree = self.fetched[(source, linked)]
        key = f"{source} {version}"
        entry = self.read.setdefault(key, {"source": key, "linked": [], "files": {}})
        if linked not in entry["linked"]:
            entry["linked"].append(linked)
        return key, entry, (source, version, linked, tree)

    def reader(self, key, triplet, row, glibc, where):
        """glibc's or GCC's reader of which files a member was compiled from."""
        if (key, triplet) not in self.readers:
            source, version, linked, tree = where
            if glibc:
                build = (self.builds(key, triplet), triplet, row["debian"])
                upstream = (self.builds(key, triplet).with_name(
                    f"{self.builds(key, triplet).name}-upstream"), triplet, row["debian"])
                self.readers[(key, triplet)] = Glibc(tree, build, None if version == linked else (
                    lambda: Glibc(self.sources.unpatched(source, version), upstream)))
            else:
                self.readers[(key, triplet)] = Gcc(tree, triplet, row_bits(row))
            self.read[key].setdefault("configured", {}).setdefault(triplet, {}).update(
                self.readers[(key, triplet)].configured)
        return self.readers[(key, triplet)]

    def member(self, item, triplet, row):
        key, entry, where = self.entry_of(item["record"])
        members = entry.setdefault("members", {}).setdefault(triplet, {})
        glibc = item["component"] == "glibc"
        reader = self.reader(key, triplet, row, glibc, where)
        files, alternatives, how, subdir = reader.sources(item["name"], item["member"])
        if not files and not alternatives:
            self.unresolved.append(f"{triplet}: {item['label']} ({key})")
            return
        label = f"{item['component']}:{item['label']}"
        members[label] = {"files": files}
        built = self.built_from(item, files, subdir, reader)
        if built is not None:
            self.objects.setdefault((key, triplet), {})[label] = built
        if alternatives and not files:
            members[label]["one of"] = alternatives
        # A file that its source includes and the build writes is named
        # with its generator.
        generators = reader.generators(own_sources(files or alternatives),
                                       subdir if glibc else item["name"])
        if generators and files:
            files += [g for g in generators if g not in files]
            how = (f"{how}; " if how else "") + ("with what the build writes a file that it "
                                                 "includes from: " + ", ".join(generators))
        if how:
            members[label]["how"] = how
        for path in files or alternatives:
            entry["files"].setdefault(path, None)

    @staticmethod
    def built_from(item, files, subdir, reader):
        """The objects, as (subdirectory, stem), whose dependency files list
        what the member's build read; None where none is read."""
        if item["component"] == "glibc":
            return reader.objects_of(item["name"], item["member"])
        if (item["name"] == "libstdc++.a" and subdir) or subdir == "libgcc":
            stem = re.sub(r"^lt\d+-", "", (item["member"] or item["name"]).rsplit(".", 1)[0])
            return [(subdir, stem)]
        return None

    def notices(self):
        """Reads the notices of every member's own files."""
        if self.unresolved:
            fail("no source file found for:\n  " + "\n  ".join(self.unresolved))
        trees = self.trees()
        for key, entry in self.read.items():
            included, details = {}, {}
            entry["files"] = dict(sorted(read_notices(trees[key], list(entry["files"]), included,
                                                      details).items()))
            entry["details"] = dict(sorted(details.items()))
            if included:
                entry["included"] = dict(sorted(included.items()))
            entry["linked"].sort()

    def headers(self, table):
        """The code that glibc's and libstdc++'s members take in through
        headers: what each object's build reads, as its dependency file or
        its compiler lists it, the tree's and other packages' installed
        ones. A header that supplies code and carries another notice than
        the member's own files is one the member carries too."""
        trees = self.trees()
        for (key, triplet), built in sorted(self.objects.items()):
            reader, tree = self.readers[(key, triplet)], trees[key]
            build = reader.build(self.builds(key, triplet), triplet, machine_row(triplet)["debian"])
            wanted = {}
            for parts in built.values():
                for subdir, stem in parts:
                    wanted.setdefault(subdir, set()).add(stem)
            listed = reader.dependencies(build, wanted)
            suppliers = Suppliers(lambda name: Path(name) if name.startswith("/") else tree / name)
            code = {label: self.supplying(key, triplet, label, parts, listed, suppliers)
                    for label, parts in built.items()}
            component = next(iter(built)).split(":", 1)[0]
            self.carry(key, triplet, code, tree,
                       table.get("projects", {}).get(component, {}).get("without_notice"))

    def supplying(self, key, triplet, label, parts, listed, suppliers):
        """The headers that the member's build read and that supply its code."""
        member = self.read[key]["members"][triplet][label]
        own = set(member["files"])
        compiled = sorted(own_sources(own))
        everything = sorted({f for part in parts for f in listed[part]
                             if not f.startswith("build:")} | set(compiled))
        # A source file that the member's source includes (float1282mpn.c
        # takes in ../ldbl-128/ldbl2mpn.c) is its own source too.
        compiled += [f for f in everything if f.endswith(".c") and f not in compiled
                     and not f.startswith("/")]
        read_files = [f for f in everything if not f.startswith("/") and f not in own]
        system_files = [f for f in everything if f.startswith("/")]
        member["headers read"] = len(read_files)
        if system_files:
            member["other packages' headers read"] = len(system_files)
        return suppliers.of(compiled, everything, read_files + system_files)

    def carry(self, key, triplet, code, tree, without_notice):
        """Names in each member's account the headers of `code` whose notice
        is not its own files'."""
        entry = self.read[key]
        component = next(iter(code)).split(":", 1)[0]
        wanted = sorted({h for hs in code.values() for h in hs} - set(entry["files"]))
        included, details = {}, {}
        notices = dict(entry["files"])
        notices.update(read_notices(tree, [h for h in wanted if not h.startswith("/")],
                                    included, details))
        notices.update(system_notices([h for h in wanted if h.startswith("/")], details))

        def effective(path):
            notice = notices[path]
            if notice == WITHOUT_NOTICE and path.startswith("/"):
                fail(f"{path}, which supplies code to {component}'s members, carries no "
                     "notice, and is not of the project whose files without one are under "
                     "what it says")
            return without_notice if notice == WITHOUT_NOTICE and without_notice else notice
        for label, headers in code.items():
            member = entry["members"][triplet][label]
            own = {effective(f) for f in member["files"] if f in notices}
            others = [h for h in headers if effective(h) not in own]
            if others:
                member["included"] = others
                for header in others:
                    entry["files"].setdefault(header, notices[header])
                    if header not in entry["details"]:
                        entry["details"][header] = details[header]
                    if header in included:
                        entry.setdefault("included", {})[header] = included[header]
        entry["files"] = dict(sorted(entry["files"].items()))
        entry["details"] = dict(sorted(entry["details"].items()))

    def finish(self):
        """Sorts each account, and fails where a member compiled from one
        of several files could carry either's notice."""
        for entry in self.read.values():
            for triplet, members in entry["members"].items():
                for label, member in members.items():
                    others = {entry["files"][f] for f in member.get("one of", [])}
                    if len(others) > 1:
                        fail(f"{triplet}: {label} is compiled from one of "
                             f"{', '.join(member['one of'])}, which carry different notices; "
                             "say which in its reader")
                entry["members"][triplet] = dict(sorted(members.items()))
            entry["members"] = dict(sorted(entry["members"].items()))
            entry["configured"] = dict(sorted(entry["configured"].items()))

    def project_notices(self, table):
        """A project's own file of notices ships as its source has it: the
        account of each version keeps it."""
        trees = self.trees()
        for component, project in table.get("projects", {}).items():
            package, _, path = project.get("notices", {}).get("text_from", ":").partition(":")
            for key, entry in self.read.items():
                if package and key.split(" ")[0] == package:
                    if not (trees[key] / path).is_file():
                        fail(f"{key} has no {path}, {component}'s notices")
                    entry.setdefault("notices", {})[path] = (trees[key] / path).read_text(
                        encoding="utf-8")

    def replaced(self):
        """(key, version) of each version linked that the archive no longer
        gives, whose account is of the version read instead."""
        return [(key, version) for key, entry in self.read.items()
                for version in entry["linked"] if version != key.split(" ")[1]]
