#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""Writes what the packages say about the code in hi-there.

Everything comes from one table, packaging/legal.json, which says for each
licence text which linked files and archive members it covers, and from
the build: the linker's map (what was linked, member by member) and
build/embedded-libraries.txt (which Debian packages those files came from).

  legal-documents.py docs   --out DOC_DIR --texts common|LICENSES [common options]
      writes copyright, and for a static program NOTICE and, with
      --texts LICENSES, the licence texts; always hi-there.spdx.json
  legal-documents.py fields [common options]
      prints the .deb's Built-Using and Static-Built-Using fields
  legal-documents.py members [common options]
      prints each linked file or member with its licence, for review

Only the standard library is used; the plain build does not run this.
"""

import argparse
import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
from pathlib import Path


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


# --- the table ------------------------------------------------------------

ROW_FIELDS = ("spdx", "dep5", "common_licenses", "text", "source_kept")


def read_table(path, source_dir):
    """The table, checked: every row complete, its text present."""
    try:
        with open(path, encoding="utf-8") as file:
            table = json.load(file)
    except (OSError, ValueError) as error:
        fail(f"{path} cannot be read as JSON: {error}")
    licences = table.get("licences")
    if not isinstance(licences, dict) or not licences:
        fail(f"{path} has no licences")
    for key, row in licences.items():
        missing = [field for field in ROW_FIELDS if field not in row]
        if missing:
            fail(f"{path}: the licence {key} does not say {', '.join(missing)}")
        if not re.fullmatch(r"[A-Za-z0-9.+-]+", key):
            fail(f"{path}: {key} cannot name a file of LICENSES/")
        text = row["text"]
        row["text_path"] = text if os.path.isabs(text) else os.path.join(source_dir, text)
        try:
            with open(row["text_path"], encoding="utf-8") as file:
                row["text_body"] = file.read()
        except OSError as error:
            fail(f"{path}: the text of {key} cannot be read: {error}")
        if not row["text_body"].strip():
            fail(f"{path}: the text of {key}, {text}, is empty")
        common = row["common_licenses"]
        if common is not None and text != f"/usr/share/common-licenses/{common}":
            fail(f"{path}: {key} is kept in common-licenses as {common}, but its text is {text}")
        if common is not None and not (row.get("name") and row.get("title")):
            fail(f"{path}: {key}, which the copyright file points to, does not say its name and title")
        base = row.get("exception_to")
        if base is not None:
            if base not in licences or "exception_to" in licences[base]:
                fail(f"{path}: {key} is an exception to {base}, which is not a licence of the table")
            if common is not None:
                fail(f"{path}: {key}, an exception, is not among Debian's common licences")
    for component, project in table.get("projects", {}).items():
        for field in ("title", "home"):
            if not project.get(field):
                fail(f"{path}: the project of {component} does not say its {field}")
        notices = project.get("notices")
        if notices is not None:
            if not re.fullmatch(r"LICENSES\.[a-z0-9+-]+", notices.get("shipped_as", "")):
                fail(f"{path}: the notices of {component} name no file to ship them as")
            if not re.fullmatch(r"[a-z0-9.+-]+:[^:]+", notices.get("text_from", "")):
                fail(f"{path}: the notices of {component} name no source file "
                     "(text_from: \"PACKAGE:PATH\")")
    table["read"] = {"sources": read_accounts(source_dir)}
    return table


ACCOUNTS = os.path.join("packaging", "read")


def without_epoch(version):
    """A Debian version as Debian's file names write it: without its epoch."""
    return re.sub(r"^[0-9]+:", "", version)


def account_path(source_dir, key):
    """Where the account of the source "NAME VERSION" is kept: one file for
    each source package version, named as Debian names its files (no
    epoch), so that a new release or an update adds or replaces a file."""
    name, _, version = key.partition(" ")
    return Path(source_dir) / ACCOUNTS / f"{name}_{without_epoch(version)}.json"


def read_accounts(source_dir):
    """What tools/read-licences read in each Debian source package whose code
    is linked: "NAME VERSION" → its account (packaging/read/*.json)."""
    accounts = {}
    for path in sorted((Path(source_dir) / ACCOUNTS).glob("*.json")):
        try:
            account = json.loads(path.read_text(encoding="utf-8"))
        except (OSError, ValueError) as error:
            fail(f"{path} cannot be read as JSON: {error}")
        key = account.get("source") if isinstance(account, dict) else None
        if not isinstance(key, str) or account_path(source_dir, key).name != path.name:
            fail(f"{path} is not named for the source package version it accounts for ({key})")
        for field in ("linked", "files", "members"):
            if field not in account:
                fail(f"{path}: the account of {key} does not say {field}")
        accounts[key] = account
    return accounts


def os_release(path="/etc/os-release"):
    """The build machine's /etc/os-release, as its fields."""
    try:
        with open(path, encoding="utf-8") as file:
            return dict((k, v.strip('"')) for k, _, v in
                        (line.partition("=") for line in file.read().splitlines()) if v)
    except OSError:
        return {}


def term_keys(licences):
    """The table's keys by SPDX id: of each licence, and of each exception
    by the licence it is an exception to."""
    bases, exceptions = {}, {}
    for key, row in licences.items():
        base = row.get("exception_to")
        if base is None:
            bases[row["spdx"]] = key
        else:
            exceptions[(licences[base]["spdx"], row["spdx"])] = key
    return bases, exceptions


def terms_of(table, expression, where):
    """An SPDX expression of ANDed terms as the table's (licence, exception) keys."""
    licences = table["licences"]
    bases, exceptions = term_keys(licences)
    terms = []
    for part in expression.split(" AND "):
        base, _, exception = part.partition(" WITH ")
        if base not in bases:
            fail(f"{where} is under {base}, which legal.json has no licence row for")
        if exception and (base, exception) not in exceptions:
            fail(f"{where} is under {part}, and legal.json has no row for the exception")
        term = (bases[base], exceptions[(base, exception)] if exception else None)
        if term not in terms:
            terms.append(term)
    return terms


def linked_source(record):
    """The Debian source package and version whose code a linked file
    holds, as tools/read-licences fetches it: the one a cross package was
    built from, else the file's own."""
    if record["built_from"] != "-":
        name, _, version = record["built_from"].partition(" ")
        return name, version
    return record["source"], record["version"]


def read_in(table, record):
    """The account ("NAME VERSION") that was read for a linked file's
    source, or None."""
    name, linked = linked_source(record)
    for key, entry in table["read"]["sources"].items():
        if key.rsplit(" ", 1)[0] == name and linked in entry.get("linked", []):
            return key
    return None


def notices_text(table, component, items):
    """A project's own file of notices, as the source of its code linked
    has it (its account keeps the text)."""
    path = table["projects"][component]["notices"]["text_from"].partition(":")[2]
    texts = {table["read"]["sources"][key].get("notices", {}).get(path)
             for key in {item["read_in"] for item in items if item["component"] == component}}
    if len(texts) != 1 or None in texts:
        fail(f"the accounts of {component}'s linked sources do not each keep its {path} "
             "(tools/read-licences --write)")
    return texts.pop()


def unread_sources(table, items):
    """The linked sources, as "NAME VERSION", whose code packaging/read has
    no account of: an account of other versions would describe other code."""
    return sorted({" ".join(linked_source(item["record"])) for item in items
                   if item["component"] != "own" and item["record"]
                   and read_in(table, item["record"]) is None})


def classify(table, items, triplet):
    """Gives each linked item its licences: hi-there's own code the row
    that covers it; each library file or member what tools/read-licences
    read in the files it is compiled from (packaging/read), in the source
    version linked."""
    licences = table["licences"]
    own = [key for key, row in licences.items() if {"own": True} in row.get("covers", [])]
    read = table["read"]
    members = {}
    for key in {read_in(table, item["record"]) for item in items
                if item["component"] != "own" and item["record"]} - {None}:
        for label, member in read["sources"][key]["members"].get(triplet, {}).items():
            members[label] = dict(member, source=key)
    for item in items:
        item["notices"], item["sources"], item["read_in"] = [], [], None
        item["included"], item["headers_read"] = [], None
        item["why_undetermined"] = None
        if item["component"] == "own":
            item["terms"] = [(key, None) for key in own]
        elif f"{item['component']}:{item['label']}" in members:
            entry = members[f"{item['component']}:{item['label']}"]
            files = entry["files"] or entry.get("one of", [])
            notices = read["sources"][entry["source"]]["files"]
            item["sources"] = files
            # Headers whose code the member's build takes in, under notices
            # of their own.
            item["included"] = entry.get("included", [])
            item["headers_read"] = entry.get("headers read")
            item["one_of"] = not entry["files"]
            item["read_in"] = entry["source"]
            item["how"] = entry.get("how")
            terms, item["own_terms"], item["installed_terms"] = [], [], []
            for path in files + item["included"]:
                notice = notices[path]
                if notice not in item["notices"]:
                    item["notices"].append(notice)
                if notice == "NONE":
                    # No notice: what the project says of all its files.
                    notice = table["projects"][item["component"]]["without_notice"]
                these = terms_of(table, notice, f"{item['label']} ({path})")
                terms += [t for t in these if t not in terms]
                if path.startswith("/"):
                    # Another package's installed header: its source is that
                    # package's.
                    package = read["sources"][entry["source"]]["details"][path]["package"]
                    item["installed_terms"].append((package, these))
                else:
                    item["own_terms"] += [t for t in these if t not in item["own_terms"]]
            item["terms"] = sorted(terms, key=lambda term: (term[0], term[1] or ""))
        else:
            item["terms"] = []
            item["why_undetermined"] = (f"the source of {item['label']} was not read "
                                        "(tools/read-licences): it is not in the "
                                        "account of what is linked for "
                                        f"{triplet or 'this machine'}")
        item["spdx"] = " AND ".join(spdx_term(licences, t) for t in item["terms"]) or "NOASSERTION"


def spdx_term(licences, term):
    base, exception = term
    text = licences[base]["spdx"]
    if exception:
        text += " WITH " + licences[exception]["spdx"]
    return text


def dep5_term(licences, term):
    base, exception = term
    return licences[exception]["dep5"] if exception else licences[base]["dep5"]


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


# --- the documents ----------------------------------------------------------

def used_terms(items):
    """Every licence term of what was linked: hi-there's own first."""
    terms = {term for item in items for term in item["terms"]}
    return sorted(terms, key=lambda term: (term[0] != "MIT", term[0], term[1] or ""))


def used_texts(items):
    """The table's keys of every text that what was linked needs, once each."""
    keys = []
    for term in used_terms(items):
        keys += [key for key in term if key and key not in keys]
    return keys


def groups_of(items):
    """Items of one file or library, grouped by their expression."""
    groups = {}
    for item in sorted(items, key=lambda item: (item["name"], item["member"] or "")):
        groups.setdefault(item["spdx"], []).append(item)
    return dict(sorted(groups.items()))


def described(group, whole):
    """A group of items, short: the members under a library's common
    licence, where there are more than 60, counted; every other member
    named, as the others are named apart from the common one."""
    by_file = {}
    for item in group:
        by_file.setdefault(item["name"], []).append(item)
    parts = []
    for name, members in by_file.items():
        counts = {}
        for member in whole.get(name, []):
            counts[member["spdx"]] = counts.get(member["spdx"], 0) + 1
        common = max(counts, key=counts.get) if counts else None
        if members[0]["member"] is None:
            parts.append(name)
        elif len(members) == len(whole.get(name, [])) and len(members) > 60:
            parts.append(f"{name} (all {len(members)} members linked)")
        elif len(members) > 60 and members[0]["spdx"] == common:
            parts.append(f"{name} ({len(members)} members)")
        else:
            parts.extend(item["label"] for item in members)
    return ", ".join(parts)


def text_location(licences, key, texts):
    row = licences[key]
    if texts == "common" and row["common_licenses"]:
        return row["text_path"]
    if texts == "common":
        return "copyright, beside this notice"
    return f"{texts}/{key}.txt"


def notice(table, facts, items, state, texts):
    licences = table["licences"]
    out = [f"hi-there {facts.version} for {facts.processor} Linux", ""]
    if facts.linking == "static":
        how = ("hi-there is linked statically. Besides its own code, under the MIT licence, "
               "the program contains code of the libraries below")
    else:
        how = ("hi-there is linked dynamically: it loads the C and C++ libraries when it "
               "runs. Besides its own code, under the MIT licence, the program contains the "
               "start files below, which the compiler links into every program")
    out += wrap(f"{how}, as found on the machine that built it. Each file or archive member "
                "that the linker took is named by the licences of the source files it was "
                "compiled from, as read in the Debian source package named (where a file "
                "carries no notice of its own, by what its project says of all its files).")
    if state == "unknown":
        out += [""] + wrap("Their origin is unknown: this build could not tell which packages "
                           "the libraries came from, or their versions, so it names no "
                           "licence for them (NOASSERTION).")
    by_component = {}
    for item in items:
        if item["component"] != "own":
            by_component.setdefault(item["component"], []).append(item)
    order = list(table.get("projects", {}))
    for component, members in sorted(by_component.items(), key=lambda entry: (
            order.index(entry[0]) if entry[0] in order else len(order), entry[0])):
        project = table.get("projects", {}).get(component)
        records = [m["record"] for m in members if m["record"]]
        upstream = records[0]["upstream"] if records else ""
        title = f"{project['title']} {upstream}".strip() if project else "Code of unknown origin"
        out += ["", f"* {title}" + (f", {project['home']}" if project else "")]
        files = {}
        for member in sorted(members, key=lambda member: member["name"]):
            if member["record"]:
                files.setdefault(member["name"], member["record"]["package"])
        if files:
            out += wrap("Linked from: " + ", ".join(f"{n} ({p})" for n, p in files.items()),
                        "  ", "    ")
        sources = sorted({f"{n} {v}" for r in records for n, v in r["sources"]})
        if sources:
            out += wrap("Debian source packages: " + ", ".join(sources), "  ", "    ")
        read_in = sorted({m["read_in"] for m in members if m["read_in"]})
        linked = {f"{n} {v}" for r in records for n, v in r["sources"]}
        for source in read_in:
            said = f"Licences read in: {source}"
            if source not in linked:
                said += (", the newest revision of the same upstream version that Debian's "
                         "archive gives, as it no longer gives the one linked")
            out += wrap(said, "  ", "    ")
        if project and "notices" in project:
            out += wrap(f"Its own notices of code from other copyright owners, which it asks "
                        f"to go with every binary made from it: {project['notices']['shipped_as']}, "
                        "beside this file.", "  ", "    ")
        out.append("  Licences:")
        whole = {}
        for member in members:
            whole.setdefault(member["name"], []).append(member)
        for expression, group in groups_of(members).items():
            if expression == "NOASSERTION":
                continue
            out += wrap(f"{expression}: {described(group, whole)}", "    ", "      ")
        undetermined = sorted((m for m in members if m["spdx"] == "NOASSERTION"),
                              key=lambda m: (m["name"], m["member"] or ""))
        if undetermined:
            out += wrap("Not determined (NOASSERTION):", "    ", "      ")
            reasons = {}
            for member in undetermined:
                why = member["why_undetermined"] or "not among the members whose source was read"
                if state == "unknown":
                    why = "their origin is unknown"
                reasons.setdefault(why, []).append(member)
            for why, group in reasons.items():
                if len(group) > 6:
                    out += wrap(f"{described(group, whole)}: {why}", "      ", "        ")
                else:
                    for member in group:
                        out += wrap(f"{member['label']}: {why}", "      ", "        ")
    out += ["", "Licence texts:"]
    for key in used_texts(items):
        out += wrap(f"{key}: {text_location(licences, key, texts)}", "  ", "    ")

    kept = built_using(table, items, "kept")
    offered = []
    # Every source package linked in is offered, as a release that carries
    # the source holds them all; those whose licence makes Debian keep the
    # source are the ones Built-Using names.
    for name, version in built_using(table, items, "static"):
        field = "Built-Using" if (name, version) in kept else "Static-Built-Using"
        offered += wrap(f"- {name}_{without_epoch(version)}.dsc and every file that "
                        f"it lists: the Debian source package {name} {version}, which "
                        f"{field} names;", "  ", "    ")
    if not offered and state == "unknown":
        offered += wrap("- (this build could not tell which Debian source packages the "
                        "libraries came from, so none is named here);", "  ", "    ")
    place = facts.homepage or "no download location is set for this build"
    # A release is published with the source or without it; these packages
    # are the same bytes either way, so the offer says both.
    out += ["", *wrap("Source: the corresponding source is offered with these packages, from "
                      f"the same place ({place}). A release published with it holds it in "
                      "corresponding-source/, beside them; one published without it says so "
                      "in CORRESPONDING-SOURCE.txt, whose written offer gives it to anyone who "
                      "asks, for three years. It is:"), ""]
    out += offered
    out += wrap(f"- {facts.source_tarball}: hi-there's complete source, the release tarball.",
                "  ", "    ")
    out += ["", *wrap("Whoever passes the program on offers them with it: in a build of this "
                      "release, `cmake --build build --target corresponding_source` writes them "
                      "to build/corresponding-source/.")]
    if facts.linking != "static":
        out += ["", *wrap("Rebuilding against a changed library: the program uses the system's "
                          "shared libraries when it runs, so a changed library installed in "
                          "their place is the one it uses. Configuring the release tarball "
                          "with -DHI_THERE_STATIC=ON instead builds a static program; its "
                          "notice says how to relink it.")]
        return "\n".join(out) + "\n"
    out += ["", *wrap("Rebuilding against a changed library: the GNU C Library's licence lets "
                      "you change the library and relink hi-there with your changed version. "
                      "Put your changed libc.a and its start files (rcrt1.o, crti.o and crtn.o, "
                      "from the same build of the library) in one directory, DIR, and run, in "
                      "the unpacked release tarball:"), ""]
    out.append('    cmake -S . -B build -DCMAKE_EXE_LINKER_FLAGS="-BDIR -LDIR" && cmake --build build')
    out += ["", *wrap("-B makes the compiler take the start files from DIR, and -L the library; "
                      "build/hi-there is then linked with them, as build/hi-there.map shows. "
                      "Configuring with -DHI_THERE_STATIC=OFF instead builds a program that "
                      "uses the system's shared libraries when it runs.")]
    return "\n".join(out) + "\n"


def readme_table(items):
    """The README's table of what was linked, by licence: the largest first."""
    rows = []
    for expression, group in groups_of([i for i in items if i["component"] != "own"]).items():
        by_file = {}
        for item in group:
            by_file.setdefault(item["name"], []).append(item)
        parts = []
        for name, members in sorted(by_file.items(), key=lambda entry: -len(entry[1])):
            if members[0]["member"] is None:
                parts.append(f"`{name}`")
            elif len(members) > 6:
                parts.append(f"{len(members)} members of `{name}`")
            else:
                parts.append(f"`{name}`'s " + ", ".join(f"`{m['member']}`" for m in members))
        rows.append((len(group), f"| {', '.join(parts)} | {expression} |"))
    rows.sort(key=lambda row: -row[0])
    return "".join(f"{row}\n" for _, row in rows)


def wrap(text, first="", rest=None, width=76):
    """Lines of at most `width` characters, broken at spaces."""
    rest = first if rest is None else rest
    lines, line = [], first
    for word in text.split(" "):
        if line.strip() and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = rest + word
        else:
            line = f"{line} {word}" if line.strip() else line + word
    lines.append(line)
    return lines


def copyright_file(table, facts, head_path, items, texts):
    licences = table["licences"]
    try:
        with open(head_path, encoding="utf-8") as file:
            head = file.read().rstrip("\n")
    except OSError as error:
        fail(f"{head_path} cannot be read: {error}")
    header, _, rest = head.partition("\n\n")
    # The contact is kept once, as debian/control's Maintainer: the source's
    # copyright file names none, and the packages' follows the Maintainer.
    if re.search(r"^Upstream-Contact:", header, flags=re.M):
        fail(f"{head_path} names an Upstream-Contact; the contact is debian/control's "
             "Maintainer alone, which the packages' copyright file gives")
    if facts.contact:
        header, count = re.subn(r"^(Upstream-Name:.*)$",
                                lambda match: f"{match.group(1)}\nUpstream-Contact: {facts.contact}",
                                header, flags=re.M)
        if count != 1:
            fail(f"{head_path}'s header has no Upstream-Name to give the contact after")
    terms = used_terms(items)
    names = []
    for term in terms:
        if dep5_term(licences, term) not in names:
            names.append(dep5_term(licences, term))
    parts = [header]
    linking = "statically" if facts.linking == "static" else "dynamically"
    holds = ("besides hi-there's own code it holds code of the libraries"
             if facts.linking == "static" else
             "it loads the C and C++ libraries when it runs, and besides hi-there's own code "
             "it holds the start files")
    # Files patterns name source paths, and the embedded code has none in
    # hi-there's source: the header says what the program as a whole is
    # under, and why.
    parts[0] += "\nLicense: " + " and ".join(names) + "\n" + "\n".join(
        wrap("Comment: The program, bin/hi-there under the installation's prefix, is "
             f"linked {linking}: {holds} that NOTICE, beside this file, names, file by "
             "file and member by member, under the licences that follow. NOTICE also names "
             "their versions and Debian source packages, the source offered beside the "
             "program" + (", and how to relink it with a changed C library."
                          if facts.linking == "static" else "."), "", " "))
    # The source's own licence paragraphs are written again below, with
    # those of the code linked in.
    parts.append("\n\n".join(paragraph for paragraph in rest.split("\n\n")
                             if not paragraph.startswith(("License:", "#"))))
    for term in terms:
        base, exception = term
        body = []
        row = licences[base]
        if row["common_licenses"] is None:
            # A template's own copyright line, which the Copyright fields fill in.
            text = re.sub(r"^Copyright \(c\) <year> <copyright holders>\n+", "",
                          row["text_body"], flags=re.M)
            body += text.rstrip("\n").split("\n")
        else:
            body += wrap(f"Licensed under {row['title']}.")
            if texts == "common":
                body += ["", *wrap(f"On Debian systems, the complete text of {row['name']} "
                                   f"can be found in `{row['text_path']}'.")]
            else:
                body += ["", *wrap(f"The complete text of {row['name']} is in "
                                   f"{texts}/{base}.txt.")]
        if exception:
            body += ["", *licences[exception]["text_body"].rstrip("\n").split("\n")]
        # A continuation line starts with a space; an empty one is a lone dot.
        lines = [f" {line}".rstrip() if line.strip() else " ." for line in body]
        parts.append(f"License: {dep5_term(licences, term)}\n" + "\n".join(lines))
    return "\n\n".join(parts) + "\n"


def built_using(table, items, which):
    """Static-Built-Using (`static`): every source package linked in;
    Built-Using (`kept`): those that a licence term makes Debian keep."""
    licences = table["licences"]
    wanted, headers_from = [], set()
    for item in items:
        record = item["record"]
        if record is None:
            continue
        if which == "kept":
            keeps = any(licences[exception or base]["source_kept"]
                        for base, exception in item.get("own_terms", item["terms"]))
            for package, terms in item.get("installed_terms", []):
                if any(licences[exception or base]["source_kept"] for base, exception in terms):
                    headers_from.add(package)
            # What the build cannot classify is kept to be safe.
            if not keeps and item["terms"]:
                continue
        for source in record["sources"]:
            if source not in wanted:
                wanted.append(source)
    # The installed headers whose code is under a licence that keeps the
    # source are of packages whose source is kept for what they link.
    for package in sorted(headers_from):
        origin = {source for item in items if item["record"]
                  and item["record"]["package"] == package for source in item["record"]["sources"]}
        if not origin or not origin <= set(wanted):
            fail(f"code from {package}'s headers is under a licence whose source Debian keeps, "
                 "and nothing linked from that package says which source that is")
    return sorted(wanted)


def field(entries):
    return ", ".join(f"{name} (= {version})" for name, version in entries)


def purl_version(version):
    # purl's own rules and its deb examples: "+" is escaped, as a query reads
    # it as a space; ":" never is.
    return version.replace("%", "%25").replace("+", "%2B")


def spdx_id(text):
    return re.sub(r"[^A-Za-z0-9.-]", "-", text)


# Debian's copyright-format names of licences that SPDX has ids for.
DEP5_TO_SPDX = {
    "GPL-2": "GPL-2.0-only", "GPL-2+": "GPL-2.0-or-later", "GPL-3": "GPL-3.0-only",
    "GPL-3+": "GPL-3.0-or-later", "LGPL-2": "LGPL-2.0-only", "LGPL-2+": "LGPL-2.0-or-later",
    "LGPL-2.1": "LGPL-2.1-only", "LGPL-2.1+": "LGPL-2.1-or-later", "LGPL-3": "LGPL-3.0-only",
    "LGPL-3+": "LGPL-3.0-or-later", "Expat": "MIT", "BSD-2-clause": "BSD-2-Clause",
    "BSD-3-clause": "BSD-3-Clause", "Apache-2.0": "Apache-2.0", "ISC": "ISC", "Zlib": "Zlib",
    "0BSD": "0BSD", "CC0-1.0": "CC0-1.0", "MIT": "MIT",
}


def declared_by(package):
    """What Debian's copyright file for a package declares of it as a whole,
    in SPDX's terms, and why where that is NOASSERTION."""
    path = f"/usr/share/doc/{package}/copyright"
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            text = file.read()
    except OSError:
        return "NOASSERTION", f"{path} is not on the machine that built hi-there"
    if not text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/"):
        return "NOASSERTION", (f"{path} is not in Debian's machine-readable format, so it "
                               "declares no licence that SPDX can express")
    names = []
    for stanza in re.split(r"\n\s*\n", text):
        if re.search(r"^Files:", stanza, re.M):
            found = re.search(r"^License: *(.+)$", stanza, re.M)
            if found and found.group(1).strip() not in names:
                names.append(found.group(1).strip())
    terms = []
    for name in names:
        parts = re.split(r" or ", name)
        if not all(part.strip() in DEP5_TO_SPDX for part in parts):
            return "NOASSERTION", (f"{path} declares {name}, which is not an SPDX licence")
        term = " OR ".join(DEP5_TO_SPDX[part.strip()] for part in parts)
        term = f"({term})" if len(parts) > 1 else term
        if term not in terms:
            terms.append(term)
    if not terms:
        return "NOASSERTION", f"{path} names no licence"
    return " AND ".join(sorted(terms)), None


def archive_members(path):
    """{member name: its bytes} of an ar archive, as the linker read them."""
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


# The SPDX licence list whose ids the documents use: GCC-exception-2.0-note
# and GNU-compiler-exception joined it in 3.22.
LICENCE_LIST_VERSION = "3.22"

# What each build tool's role makes: the headers are a dependency of the
# program's build; dpkg-deb and its compressor make the .debs, tar and gzip
# the tarballs; the rest build the program.
TOOL_MAKES = {"C++ library headers": "headers", "C library headers": "headers",
              "kernel headers": "headers",
              "package builder": "debs", "package compressor": "debs",
              "archiver": "tarballs", "tarball compressor": "tarballs"}


def sums_of(data):
    return [{"algorithm": "SHA1", "checksumValue": hashlib.sha1(data).hexdigest()},
            {"algorithm": "SHA256", "checksumValue": hashlib.sha256(data).hexdigest()}]


def distro_codename():
    """The build machine's release, as Debian's purls name it (distro)."""
    return os_release().get("VERSION_CODENAME") or None


def name_space(document, base):
    """Gives the document a namespace unique to it: its own content decides
    it, under `base`."""
    document["documentNamespace"] = ""
    digest = hashlib.sha256(json.dumps(document, sort_keys=True).encode()).hexdigest()
    document["documentNamespace"] = f"{base}/{document['name']}-{digest}"


def sbom(table, facts, build, items, state, depends):
    licences = table["licences"]
    projects = table.get("projects", {})
    read = table.get("read", {})
    with open(facts.program, "rb") as file:
        program_sums = sums_of(file.read())
    name = f"hi-there-{facts.version}-{facts.system_name}"
    # The package build's own time, so that a rebuild gives the same bytes.
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    created = (datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc) if epoch
               else datetime.datetime.now(datetime.timezone.utc))
    distro = distro_codename()
    main_id = "SPDXRef-Package-hi-there"
    linked = "statically" if facts.linking == "static" else "dynamically"
    packages, files, relations = [], [], [("SPDXRef-DOCUMENT", "DESCRIBES", main_id, None)]
    extracted = {}

    def expression(terms):
        """Terms in the SBOM's words: an exception whose words are not
        SPDX's is, with its licence, a LicenseRef whose text is given."""
        said = []
        for base, exception in terms:
            row = licences[exception] if exception else None
            if row and row.get("sbom_licence_ref"):
                ref = row["sbom_licence_ref"]
                # Its name as a reader says it, and the whole text that
                # applies: the licence, then the exception's words.
                extracted[ref] = {
                    "licenseId": ref,
                    "name": f"{licences[base]['spdx']} with an exception like {row['spdx']}",
                    "extractedText": (licences[base]["text_body"].rstrip("\n") + "\n\n"
                                      + row["text_body"]),
                    "comment": (f"{licences[base]['name']} ({licences[base]['spdx']}), then the "
                                f"exception to it, word for word as {row['text_from']} has it; "
                                f"its words differ from those of SPDX's {row['spdx']}")}
                said.append(ref)
            else:
                said.append(spdx_term(licences, (base, exception)))
                if licences[base]["spdx"].startswith("LicenseRef-"):
                    # A licence that SPDX has no id for: its text.
                    row = licences[base]
                    extracted[row["spdx"]] = {
                        "licenseId": row["spdx"], "name": row["name"],
                        "extractedText": row["text_body"],
                        "comment": f"word for word as {row['text_from']} has it"}
        return " AND ".join(dict.fromkeys(said)) or "NOASSERTION"

    def package(spdxid, pname, version, declared, purl, pcomment, supplier, purpose, **more):
        entry = {"SPDXID": spdxid, "name": pname, "versionInfo": version, "supplier": supplier}
        originator = more.pop("originator", None)
        if originator:
            entry["originator"] = originator
        entry.update({"downloadLocation": more.pop("download", "NOASSERTION"),
                      "filesAnalyzed": False,
                      "licenseConcluded": more.pop("concluded", "NOASSERTION"),
                      "licenseDeclared": declared,
                      "copyrightText": more.pop("copyright", "NOASSERTION")})
        entry.update(more)
        entry.update({"primaryPackagePurpose": purpose, "comment": pcomment,
                      "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER",
                                        "referenceType": "purl", "referenceLocator": purl}]})
        packages.append(entry)
        return entry

    def debian_package(spdxid, pname, version, purl, pcomment, purpose, declared_of=None,
                       **more):
        declared, why = declared_by(declared_of or pname)
        return package(spdxid, pname, version, declared, purl, pcomment,
                       "Organization: Debian", purpose,
                       **({"licenseComments": why} if why else {}), **more)

    def deb_purl(pname, version, arch, repository=None):
        qualifiers = [f"arch={arch}"]
        if distro:
            qualifiers.append(f"distro={distro}")
        if repository:
            qualifiers.append(f"repository_url={repository}")
        return f"pkg:deb/debian/{pname}@{purl_version(version)}?{'&'.join(qualifiers)}"

    # What the program holds, read from the sources of what is linked: its
    # source files, with what licensecheck found in each.
    source_files = {}

    def source_file(key, path):
        """The element of one source file of a Debian source package read."""
        if (key, path) in source_files:
            return source_files[(key, path)]
        entry = read["sources"][key]
        notice = entry["files"][path]
        facts_of = entry.get("details", {}).get(path)
        if facts_of is None:
            fail(f"packaging/read's account of {key} has no checksums of {path}: run "
                 "tools/read-licences --write")
        plain = path[len("upstream:"):] if path.startswith("upstream:") else path
        installed = path.startswith("/")
        file_id = spdx_id(f"SPDXRef-File-installed-{path}" if installed
                          else f"SPDXRef-File-source-{key}-{plain}")
        if installed and file_id in source_files.values():
            # Another source package's members include it too.
            source_files[(key, path)] = file_id
            return file_id
        element = {"SPDXID": file_id, "fileName": f".{path}" if installed else f"./{plain}",
                   "fileTypes": ["SOURCE"],
                   "checksums": [{"algorithm": "SHA1", "checksumValue": facts_of["sha1"]},
                                 {"algorithm": "SHA256", "checksumValue": facts_of["sha256"]}]}
        includes = entry.get("included", {}).get(path, [])
        if notice == "NONE":
            element["licenseConcluded"] = expression(terms_of(
                table, projects[source_component.get((key, path), source_component.get(key))]
                ["without_notice"], path))
            element["licenseInfoInFiles"] = ["NONE"]
            element["licenseComments"] = ("No licence notice: under what its project says "
                                          "of all its files")
        elif includes:
            element["licenseConcluded"] = expression(terms_of(table, notice, path))
            element["licenseInfoInFiles"] = ["NONE"]
            element["licenseComments"] = ("No licence notice of its own: it includes "
                                          f"{', '.join(includes)}, whose notices it is under")
        else:
            element["licenseConcluded"] = expression(terms_of(table, notice, path))
            element["licenseInfoInFiles"] = [expression([t]) for t in
                                             terms_of(table, notice, path)]
        element["copyrightText"] = facts_of["copyright"]
        if plain != path and not installed:
            element["comment"] = ("As the upstream source has it: the Debian revision read "
                                  "removed it")
        files.append(element)
        source_files[(key, path)] = file_id
        if installed:
            # A header of another package, read as the build machine had it
            # installed: that package holds it.
            holder = package_id(facts_of["package"])
            element["comment"] = (f"A header that the Debian package {facts_of['package']} "
                                  "installed, read as the build compiled it")
            if holder:
                relations.append((holder, "CONTAINS", file_id, None))
            else:
                element["comment"] += "; the package is not an element of this document"
        else:
            relations.append((source_ids[key], "CONTAINS", file_id, None))
        for included in includes:
            relations.append((file_id, "DEPENDS_ON", source_file(key, included),
                              "it includes the file"))
        return file_id

    by_package, by_source, source_component = {}, {}, {}
    for item in items:
        record = item["record"]
        if record:
            by_package.setdefault(record["package"], []).append(item)
            for source in record["sources"]:
                by_source.setdefault(source, []).append(item)
        if item.get("read_in"):
            # A source package can hold several projects' files (GCC's
            # libgcc and libstdc++): each file is its member's project's.
            for path in item["sources"] + item["included"]:
                source_component[(item["read_in"], path)] = item["component"]
            source_component.setdefault(item["read_in"], item["component"])
    # What built hi-there: ROLE|PATH|TOOL VERSION|PACKAGE VERSION ARCH.
    with open(facts.tools, encoding="utf-8") as file:
        tools = [(line.split("|") + ["", "", "", ""])[:4] for line in file.read().splitlines()]
    tool_packages = {owner.split(" ")[0] for _, _, _, owner in tools if owner}

    def tool_id(name):
        return spdx_id(f"SPDXRef-Package-build-tool-{name}")

    def package_id(name):
        """The element of a Debian binary package that this document has:
        one that was linked from, or one that built hi-there."""
        if name in by_package:
            record = by_package[name][0]["record"]
            return spdx_id(f"SPDXRef-Package-deb-{name}-{record['package_version']}")
        if name in tool_packages:
            return tool_id(name)
        return None
    copyrights = ["2026 The hi-there developers"]
    source_ids = {}
    for (source, version), group in sorted(by_source.items()):
        spdxid = spdx_id(f"SPDXRef-Package-deb-source-{source}-{version}")
        names = sorted({item["name"] for item in group})
        project = projects.get(group[0]["component"], {})
        read_in = sorted({item["read_in"] for item in group if item["read_in"]})
        # The source package's files' copyright lines; the program's are also
        # those of other packages' headers that supply its code, which no
        # source package element holds.
        lines, installed_lines = set(), set()
        for key in read_in:
            for path, facts_of in read["sources"][key].get("details", {}).items():
                (installed_lines if path.startswith("/") else lines).update(
                    line for line in facts_of.get("copyright", "NONE").split("\n")
                    if line not in ("NONE", "NOASSERTION"))
        lines, installed_lines = sorted(lines), sorted(installed_lines)
        copyrights += [line for line in lines + installed_lines if line not in copyrights]
        # A source package's copyright file is its binary packages' own.
        entry = debian_package(spdxid, source, version, deb_purl(source, version, "source"),
                               f"Debian source package of code linked into hi-there from "
                               f"{', '.join(names)}", "SOURCE", group[0]["record"]["package"],
                               originator=project.get("originator"),
                               copyright="\n".join(lines) or "NOASSERTION")
        for key in read_in:
            source_ids[key] = spdxid
        if read_in:
            entry["comment"] += ("; of its files, those that the members linked into hi-there "
                                 "are compiled from are described here, each as a file element")
        if read_in and read_in != [f"{source} {version}"]:
            entry["comment"] += (f"; its files are described as read in {', '.join(read_in)}, "
                                 "the newest revision of the same upstream version that "
                                 "Debian's archive gives")
        source_ids[f"{source} {version}"] = spdxid
    archives, archive_ids = {}, {}
    for binary, group in sorted(by_package.items()):
        record = group[0]["record"]
        version, arch = record["package_version"], record["package_arch"]
        spdxid = package_id(binary)
        project = projects.get(record["component"], {})
        binary_entry = debian_package(
            spdxid, binary, version, deb_purl(binary, version, arch),
            f"Debian package whose {project.get('title', 'library')} files were linked into "
            "hi-there", "LIBRARY", originator=project.get("originator"))
        relations.append((main_id, "STATIC_LINK", spdxid, None))
        for source, source_version in record["sources"]:
            relations.append((spdxid, "GENERATED_FROM",
                              spdx_id(f"SPDXRef-Package-deb-source-{source}-{source_version}"),
                              None))
        shipped = []
        for item in sorted(group, key=lambda item: item["label"]):
            relative = "./" + os.path.realpath(item["path"]).lstrip("/")
            if item["member"] is None:
                with open(item["path"], "rb") as file:
                    data = file.read()
                holder = spdxid
            else:
                if item["path"] not in archives:
                    archives[item["path"]] = archive_members(item["path"])
                    with open(item["path"], "rb") as file:
                        whole = file.read()
                    archive_id = spdx_id(f"SPDXRef-File-{binary}-{relative}")
                    archive_ids[item["path"]] = archive_id
                    files.append({"SPDXID": archive_id, "fileName": relative,
                                  "fileTypes": ["ARCHIVE"], "checksums": sums_of(whole),
                                  "licenseConcluded": "NOASSERTION",
                                  "licenseInfoInFiles": ["NOASSERTION"],
                                  "copyrightText": "NOASSERTION",
                                  "comment": "A static library: of its members, those that "
                                             "hi-there links are described"})
                    shipped.append(files[-1])
                    relations.append((spdxid, "CONTAINS", archive_id, None))
                data = archives[item["path"]].get(item["member"])
                if data is None:
                    fail(f"{item['path']} has no member {item['member']}, which the map names")
                holder = archive_ids[item["path"]]
            file_id = spdx_id(f"SPDXRef-File-{item['component']}-{item['label']}")
            entry = {"SPDXID": file_id,
                     "fileName": f"{relative}({item['member']})" if item["member"] else relative,
                     "fileTypes": ["BINARY"], "checksums": sums_of(data),
                     "licenseConcluded": expression(item["terms"]),
                     "licenseInfoInFiles": ["NOASSERTION"], "copyrightText": "NOASSERTION"}
            if item["sources"]:
                entry["licenseComments"] = (
                    "Concluded from the licence notices of the source files it is compiled "
                    "from, which it is GENERATED_FROM, as read in the Debian source package "
                    f"{item['read_in']}")
                entry["comment"] = f"Compiled from {', '.join(item['sources'])}"
                if item.get("how"):
                    entry["comment"] += f" ({item['how']})"
                if item.get("headers_read") is not None:
                    entry["comment"] += (f"; its build reads {item['headers_read']} headers of "
                                         "the tree")
                if item["included"]:
                    entry["comment"] += (f", of which {len(item['included'])} supply code under "
                                         f"other notices: {', '.join(item['included'])}")
                for path in item["sources"] + item["included"]:
                    if path in read["sources"][item["read_in"]].get("details", {}):
                        relations.append((file_id, "GENERATED_FROM",
                                          source_file(item["read_in"], path), None))
                    else:
                        entry["comment"] += (f"; {path}, which no source package of this "
                                             f"document holds, is under "
                                             f"{read['sources'][item['read_in']]['files'][path]}")
            else:
                entry["comment"] = f"Not determined: {item['why_undetermined']}"
            files.append(entry)
            shipped.append(entry)
            relations.append((holder, "CONTAINS", file_id, None))
            relations.append((main_id, "STATIC_LINK", file_id, None))
        # Its files were analysed (analysed(), below): those linked into
        # hi-there, not all it ships.
        binary_entry["comment"] += (f"; of its files, those linked into hi-there "
                                    "are described here, each as a file element")

    # The program: what it holds, concluded member by member, and what the
    # project declares of it, as its copyright file says it.
    terms = used_terms(items)
    undetermined = [item["label"] for item in items if not item["terms"]]
    concluded = "NOASSERTION" if undetermined or state == "unknown" else expression(terms)
    how = (f"The conjunction of the licences of hi-there's own code (MIT) and of the "
           f"{sum(1 for item in items if item['component'] != 'own')} library files and "
           "members linked into it, each concluded from the notices of the source files it "
           "is compiled from (its file element)")
    if concluded == "NOASSERTION":
        how = (f"Not concluded: the licences of {', '.join(undetermined) or 'its libraries'} "
               "were not determined")
    comment = f"The program hi-there, for {facts.processor} Linux, linked {linked}, as shipped (stripped)"
    if state == "unknown":
        comment += (". It is linked with libraries whose origin is unknown: dpkg "
                    "could not tell which packages they came from")
    package(main_id, "hi-there", facts.version, expression(terms),
            f"pkg:generic/hi-there@{facts.version}?arch={facts.deb_arch}&build={facts.linking}", comment,
            "Organization: hi-there developers", "APPLICATION",
            download=facts.homepage or "NOASSERTION", concluded=concluded,
            licenseComments=how + ". Declared as its copyright file declares it.",
            copyright="\n".join(copyrights), checksums=program_sums)

    # The release's artefacts that carry the program, each its own element.
    # None can hold its own checksum: the SBOM published beside them adds
    # theirs.
    artefacts = {}
    # Where the packages are published, tools/publish's apt archive is
    # debian/, with the debug packages in a pool of their own.
    home = facts.homepage.rstrip("/")
    repository = f"{home}/debian" if home else None
    for kind, pname, purpose, what, where in (
            ("DEB_FILE", "hi-there", "INSTALL", "The Debian package of the program",
             "debian/pool/main/h/hi-there/"),
            ("DBGSYM_FILE", "hi-there-dbgsym", "OTHER",
             "The Debian package of the program's debug information",
             "debian/pool-debug/main/h/hi-there/"),
            ("TARBALL_FILE", "hi-there", "ARCHIVE", "The tarball of the installed program", ""),
            ("DEBUG_TARBALL_FILE", "hi-there-debug", "OTHER",
             "The tarball of the program's debug information", "")):
        file_name = build.get(kind)
        if not file_name or file_name not in facts.artefacts:
            continue
        deb = kind in ("DEB_FILE", "DBGSYM_FILE")
        version = build["PACKAGE_VERSION"] if deb else facts.version
        purl = (deb_purl(pname, version, facts.deb_arch, repository) if deb else
                f"pkg:generic/{pname}@{facts.version}?arch={facts.deb_arch}"
                f"&build={facts.linking}&file_name={file_name}")
        spdxid = spdx_id(f"SPDXRef-Package-artefact-{file_name}")
        package(spdxid, pname, version, "NOASSERTION", purl,
                f"{what}, {file_name}: it holds this document, so its own checksum is in the "
                "copy published beside it", "Organization: hi-there developers", purpose,
                download=f"{home}/{where}{file_name}" if home else "NOASSERTION",
                packageFileName=file_name)
        artefacts[kind] = spdxid
        if kind in ("DEB_FILE", "TARBALL_FILE"):
            relations.append((spdxid, "CONTAINS", main_id, None))
        else:
            relations.append((spdxid, "OTHER", main_id,
                              "holds the debug information split off the program"))

    for entry in filter(None, depends.split(", ")):
        match = re.fullmatch(r"(\S+)(?: \((.*)\))?", entry)
        if match is None:
            fail(f"not a Depends entry: {entry}")
        library = match.group(1)
        version, arch = installed(library, facts.deb_arch)
        spdxid = spdx_id(f"SPDXRef-Package-deb-run-time-{library}")
        debian_package(spdxid, library, version, deb_purl(library, version, arch),
                       "Debian package whose shared library hi-there loads at run time, at the "
                       "version it was built and tested with; the .deb's Depends field asks "
                       f"for {match.group(2) or 'any version'}", "LIBRARY")
        relations.append((main_id, "DYNAMIC_LINK", spdxid, None))
    for role, _, tool, owner in tools:
        if owner:
            tool_name, tool_version, tool_arch = owner.split(" ")
            purl = deb_purl(tool_name, tool_version, tool_arch)
        elif tool:
            tool_name, _, tool_version = tool.rpartition(" ")
            purl = f"pkg:generic/{tool_name}@{tool_version}"
        else:
            continue
        makes = {next((made for prefix, made in TOOL_MAKES.items()
                       if part.startswith(prefix)), "program")
                 for part in role.split(" and ")}
        # A package of headers is source that the program's source includes,
        # no tool.
        headers = makes == {"headers"}
        if tool_name in by_package:
            spdxid = package_id(tool_name)
        else:
            spdxid = tool_id(tool_name)
            if owner and headers:
                debian_package(spdxid, tool_name, tool_version, purl,
                               f"The {role} that hi-there's source includes", "SOURCE")
            elif owner:
                debian_package(spdxid, tool_name, tool_version, purl,
                               f"The {role} that built hi-there", "APPLICATION")
            else:
                package(spdxid, tool_name, tool_version, "NOASSERTION", purl,
                        f"The {role} that built hi-there", "NOASSERTION", "APPLICATION")
        for made in sorted(makes):
            if made == "headers":
                relations.append((spdxid, "BUILD_DEPENDENCY_OF", main_id, None))
            elif made == "program":
                relations.append((spdxid, "BUILD_TOOL_OF", main_id, None))
            else:
                for kind in (("DEB_FILE", "DBGSYM_FILE") if made == "debs"
                             else ("TARBALL_FILE", "DEBUG_TARBALL_FILE")):
                    if kind in artefacts:
                        relations.append((spdxid, "BUILD_TOOL_OF", artefacts[kind], None))
    analysed(packages, files, relations)
    document = {
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
        "name": name,
        "documentNamespace": "",
        "creationInfo": {"created": created.strftime("%Y-%m-%dT%H:%M:%SZ"),
                         "creators": [f"Tool: hi-there-legal-documents-{facts.version}",
                                      "Organization: hi-there developers"],
                         "licenseListVersion": LICENCE_LIST_VERSION},
        "documentDescribes": [main_id],
        "packages": packages,
        "files": files,
        "hasExtractedLicensingInfos": [extracted[key] for key in sorted(extracted)],
        "relationships": [dict({"spdxElementId": a, "relationshipType": kind,
                                "relatedSpdxElement": b}, **({"comment": note} if note else {}))
                          for a, kind, b, note in relations],
    }
    if not extracted:
        del document["hasExtractedLicensingInfos"]
    # Under the project's home page (SPDX's own base for documents where
    # none is set).
    name_space(document, facts.project_homepage.rstrip("/") + "/spdx" if facts.project_homepage
               else "https://spdx.org/spdxdocs")
    return json.dumps(document, indent=2, ensure_ascii=False) + "\n"


def analysed(packages, files, relations):
    """A package that CONTAINS file elements is one whose files were
    analysed (SPDX 2.3, 7.8: a package with filesAnalyzed false contains
    none): it says so, with what was found in those files."""
    in_files = {f["SPDXID"]: f.get("licenseInfoInFiles", ["NOASSERTION"]) for f in files}
    found = {}
    for holder, kind, element, _ in relations:
        if kind == "CONTAINS" and element in in_files:
            found.setdefault(holder, []).extend(in_files[element])
    for entry in packages:
        if entry["SPDXID"] not in found:
            continue
        said = list(dict.fromkeys(found[entry["SPDXID"]]))
        named = sorted(term for term in said if term not in ("NONE", "NOASSERTION"))
        entry["filesAnalyzed"] = True
        entry["licenseInfoFromFiles"] = named or (["NOASSERTION"] if "NOASSERTION" in said
                                                  else ["NONE"])


def published(path, artefacts, left_out=()):
    """The SBOM that goes beside the packages: the shipped one, with the
    checksum of each artefact, which none can hold of itself. An artefact
    that the build made and the release does not publish (a tarball that
    another release's build gives) goes, with its relationships."""
    try:
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
    except (OSError, ValueError) as error:
        fail(f"{path} cannot be read as an SBOM: {error}")
    by_name = {os.path.basename(artefact): artefact for artefact in artefacts}
    gone = {p["SPDXID"] for p in document.get("packages", []) if p.get("packageFileName") in left_out}
    if len(gone) != len(set(left_out)):
        fail(f"the SBOM describes no artefact named {sorted(set(left_out))}, to leave out")
    document["packages"] = [p for p in document["packages"] if p["SPDXID"] not in gone]
    document["relationships"] = [r for r in document.get("relationships", [])
                                 if r["spdxElementId"] not in gone and r["relatedSpdxElement"] not in gone]
    described = {p.get("packageFileName"): p for p in document.get("packages", [])
                 if p.get("packageFileName")}
    if set(by_name) != set(described):
        fail(f"the SBOM describes the artefacts {sorted(described)}, and {sorted(by_name)} "
             "are published")
    for file_name, element in described.items():
        with open(by_name[file_name], "rb") as file:
            element["checksums"] = sums_of(file.read())
        element["comment"] = element["comment"].split(": it holds this document")[0]
    # A changed document is another: its namespace is its own again.
    name_space(document, document["documentNamespace"].rpartition("/")[0])
    return json.dumps(document, indent=2, ensure_ascii=False) + "\n"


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
    """The build's facts (hi-there-facts.sh), as NAME: value."""
    facts = {}
    try:
        with open(path, encoding="utf-8") as file:
            for line in file:
                match = re.fullmatch(r"HI_THERE_(\w+)='(.*)'\n?", line)
                if match:
                    facts[match.group(1)] = match.group(2)
    except OSError as error:
        fail(f"{path} cannot be read: {error}; configure the build first")
    return facts


def write(path, text):
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("what", choices=("docs", "fields", "members", "table", "published"))
    parser.add_argument("--source-dir")
    parser.add_argument("--binary-dir")
    parser.add_argument("--sbom", help="published: the shipped SBOM")
    parser.add_argument("--contact", default="",
                        help="who answers for the packages: the copyright file's Upstream-Contact")
    parser.add_argument("--version", default="")
    parser.add_argument("--processor", default="")
    parser.add_argument("--system-name", default="")
    parser.add_argument("--deb-arch", default="")
    parser.add_argument("--homepage", default="")
    parser.add_argument("--source-tarball", default="")
    parser.add_argument("--program", help="the program as shipped, for the SBOM's checksum")
    parser.add_argument("--depends", default="", help="the .deb's Depends field")
    parser.add_argument("--project-homepage", default="",
                        help="the project's home page, the base of the SBOM's namespace")
    parser.add_argument("--leave-out", action="append", default=[], dest="left_out",
                        help="published: an artefact that the SBOM describes and the release does not publish")
    parser.add_argument("--artefact", action="append", default=[], dest="artefacts",
                        help="a release artefact that carries the program, by file name")
    parser.add_argument("--out")
    parser.add_argument("--texts", choices=("common", "LICENSES"), default="common")
    facts = parser.parse_args()
    if facts.what == "published":
        # The artefacts, by path, beside the shipped SBOM.
        if not facts.sbom or not facts.out:
            fail("published needs --sbom and --out, and each artefact as --artefact=PATH")
        write(facts.out, published(facts.sbom, facts.artefacts, facts.left_out))
        return
    if not facts.source_dir or not facts.binary_dir:
        fail(f"{facts.what} needs --source-dir and --binary-dir")
    facts.tools = os.path.join(facts.binary_dir, "build-tools.txt")
    build = read_facts(os.path.join(facts.binary_dir, "hi-there-facts.sh"))
    facts.triplet, facts.linking = build.get("TRIPLET", ""), build.get("LINKING", "static")
    table = read_table(os.path.join(facts.source_dir, "packaging", "legal.json"), facts.source_dir)
    list_path = os.path.join(facts.binary_dir, "embedded-libraries.txt")
    state, libraries = read_libraries(list_path)
    items = linked_items(os.path.join(facts.binary_dir, "hi-there.map"), list_path, state,
                         libraries)
    if state == "unknown":
        for item in items:
            if item["component"] == "unknown":
                item["component"] = "unknown origin"
    unread = unread_sources(table, items)
    if unread:
        fail(f"hi-there links code of {', '.join(unread)}, whose source packaging/read has "
             "no account of, so no account of it is written; read it with tools/read-licences "
             f"--write {facts.binary_dir} (and every other build that packaging/read accounts "
             "for, as .ci/run names them), then commit packaging/read")
    classify(table, items, facts.triplet)
    own = [item for item in items if item["component"] == "own"]
    if not own or any(item["spdx"] != table["licences"]["MIT"]["spdx"] for item in own):
        fail("the table does not give hi-there's own code its licence, MIT")

    if facts.what == "members":
        for item in items:
            print(f"{item['component']}\t{item['label']}\t{item['spdx']}")
    elif facts.what == "table":
        print(readme_table(items), end="")
    elif facts.what == "fields":
        print(f"Built-Using: {field(built_using(table, items, 'kept'))}")
        print(f"Static-Built-Using: {field(built_using(table, items, 'static'))}")
    else:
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
        write(os.path.join(facts.out, "hi-there.spdx.json"),
              sbom(table, facts, build, items, state, facts.depends))


if __name__ == "__main__":
    try:
        main()
    except Failure as error:
        print(f"legal-documents: {error}", file=sys.stderr)
        sys.exit(1)
