# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""The record of what is linked and under which licence: legal.json's
table of licences, the accounts of debian/licence-readings (one for each Debian
source package version), and each linked item classified by them.
"""

import json
import os
import re
from pathlib import Path

from debian.debian_support import Version

from . import fail
from .linked import distro_codename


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


ACCOUNTS = os.path.join("debian", "licence-readings")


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
    is linked: "NAME VERSION" → its account (debian/licence-readings/*.json)."""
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


def read_in(table, record, triplet):
    """The account ("NAME VERSION") that was read for a linked file's
    source on this machine (triplet), or None."""
    name, linked = linked_source(record)
    for key, entry in table["read"]["sources"].items():
        if (key.rsplit(" ", 1)[0] == name and linked in entry.get("linked", [])
                and triplet in entry.get("members", {})):
            return key
    return None


def unread_sources(table, items, triplet):
    """The linked sources, as "NAME VERSION", whose code debian/licence-readings has
    no account of for this machine: an account of other versions, or of
    other machines, would describe other code."""
    return sorted({" ".join(linked_source(item["record"])) for item in items
                   if item["component"] != "own" and item["record"]
                   and read_in(table, item["record"], triplet) is None})


def stand_in_readings(table, unread, triplet):
    """For each linked source that debian/licence-readings has not read ("NAME
    VERSION", after a Debian update), the account that stands in for it:
    the newest reading of the same source package that is older than the
    version linked and has this machine's members, or None. A stand-in takes
    the linked version among its linked ones, so that its members classify
    the linked ones, and table["stand_ins"] says which it stands in for."""
    stand_ins = table.setdefault("stand_ins", {})
    found = {}
    for linked_key in unread:
        name, _, version = linked_key.partition(" ")
        older = [key for key, entry in table["read"]["sources"].items()
                 if key.partition(" ")[0] == name and triplet in entry.get("members", {})
                 and Version(key.partition(" ")[2]) < Version(version)]
        key = max(older, key=lambda key: Version(key.partition(" ")[2]), default=None)
        found[linked_key] = key
        if key is not None:
            table["read"]["sources"][key]["linked"] = [*table["read"]["sources"][key]["linked"], version]
            stand_ins[linked_key] = key
    return found


def classify(table, items, triplet):
    """Gives each linked item its licences: hi-there's own code the row
    that covers it; each library file or member what tools/read-licences
    read in the files it is compiled from (debian/licence-readings), in the source
    version linked."""
    licences = table["licences"]
    own = [key for key, row in licences.items() if {"own": True} in row.get("covers", [])]
    read = table["read"]
    members = {}
    for key in {read_in(table, item["record"], triplet) for item in items
                if item["component"] != "own" and item["record"]} - {None}:
        for label, member in read["sources"][key]["members"].get(triplet, {}).items():
            members[label] = dict(member, source=key)
    for item in items:
        item["notices"], item["sources"], item["read_in"] = [], [], None
        item["included"], item["headers_read"] = [], None
        item["why_undetermined"] = None
        item["stand_in_for"] = None
        if item["component"] == "own":
            item["terms"] = [(key, None) for key in own]
        elif f"{item['component']}:{item['label']}" in members:
            entry = members[f"{item['component']}:{item['label']}"]
            read_member(table, item, entry)
            # The linked source that debian/licence-readings has not read, where an
            # older reading stands in for it.
            linked_key = " ".join(linked_source(item["record"]))
            if table.get("stand_ins", {}).get(linked_key) == item["read_in"]:
                item["stand_in_for"] = linked_key
        else:
            item["terms"] = []
            item["why_undetermined"] = (f"the source of {item['label']} was not read "
                                        "(tools/read-licences): it is not in the "
                                        "account of what is linked for "
                                        f"{triplet or 'this machine'}")
        item["spdx"] = " AND ".join(spdx_term(licences, t) for t in item["terms"]) or "NOASSERTION"


def read_member(table, item, entry):
    """Gives a library's file or member the licences of what its account
    says it was compiled from, and of the headers whose code it takes in."""
    files = entry["files"] or entry.get("one of", [])
    notices = table["read"]["sources"][entry["source"]]["files"]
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
            package = table["read"]["sources"][entry["source"]]["details"][path]["package"]
            item["installed_terms"].append((package, these))
        else:
            item["own_terms"] += [t for t in these if t not in item["own_terms"]]
    item["terms"] = sorted(terms, key=lambda term: (term[0], term[1] or ""))


def spdx_term(licences, term):
    """A term's SPDX id, as every document names it: an exception whose
    words are not SPDX's is, with its licence, a LicenseRef."""
    base, exception = term
    if exception and licences[exception].get("licence_ref"):
        return licences[exception]["licence_ref"]
    text = licences[base]["spdx"]
    if exception:
        text += " WITH " + licences[exception]["spdx"]
    return text


def dep5_term(licences, term):
    base, exception = term
    return licences[exception]["dep5"] if exception else licences[base]["dep5"]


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


# Debian's copyright-format names of licences that SPDX has ids for.
DEP5_TO_SPDX = {
    "GPL-2": "GPL-2.0-only", "GPL-2+": "GPL-2.0-or-later", "GPL-3": "GPL-3.0-only",
    "GPL-3+": "GPL-3.0-or-later", "LGPL-2": "LGPL-2.0-only", "LGPL-2+": "LGPL-2.0-or-later",
    "LGPL-2.1": "LGPL-2.1-only", "LGPL-2.1+": "LGPL-2.1-or-later", "LGPL-3": "LGPL-3.0-only",
    "LGPL-3+": "LGPL-3.0-or-later", "Expat": "MIT", "BSD-2-clause": "BSD-2-Clause",
    "BSD-3-clause": "BSD-3-Clause", "Apache-2.0": "Apache-2.0", "ISC": "ISC", "Zlib": "Zlib",
    "0BSD": "0BSD", "CC0-1.0": "CC0-1.0", "MIT": "MIT",
}


# --- the command ------------------------------------------------------------

def dump(value, indent=0, width=100):
    """JSON as legal.json keeps it: what fits on a line on one line."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    inner = " " * (indent + 2)
    if isinstance(value, list):
        if all(isinstance(v, str) and len(v) < 40 for v in value):
            lines, line = [], ""
            for v in value:
                word = json.dumps(v, ensure_ascii=False) + ","
                if line and len(inner) + len(line) + 1 + len(word) > width:
                    lines.append(line)
                    line = word
                else:
                    line = f"{line} {word}" if line else word
            lines.append(line)
            return "[\n" + "\n".join(inner + l for l in lines)[:-1] + "\n" + " " * indent + "]"
        items = [inner + dump(v, indent + 2, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for key, v in value.items():
        head = json.dumps(key, ensure_ascii=False) + ": "
        items.append(inner + head + dump(v, indent + 2, width))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def ordered(entry):
    """An account's fields in the order a reader wants them."""
    first = ("source", "read on", "linked", "configured", "members", "files", "included", "details",
             "notices")
    return {key: entry[key] for key in first + tuple(sorted(set(entry) - set(first)))
            if key in entry}


def merged(entry, was):
    """What was read of a source, with what its account keeps of machines
    not read this time: reading one machine's build never drops another's."""
    if was is None:
        return entry
    whole = dict(entry)
    for field in ("members", "configured"):
        whole[field] = dict(sorted({**was.get(field, {}), **entry.get(field, {})}.items()))
    for field in ("files", "details", "included", "notices"):
        if field in entry or field in was:
            whole[field] = dict(sorted({**was.get(field, {}), **entry.get(field, {})}.items()))
    whole["linked"] = sorted(set(was.get("linked", [])) | set(entry["linked"]))
    return whole


def write_accounts(read, source_dir):
    """Writes each account read into debian/licence-readings, kept whole for the
    machines not read this time, and removes the account of another
    version of the same package read on the same release for the same
    machines: a security update replaced it."""
    accounts = read_accounts(source_dir)
    release = distro_codename() or ""
    for key, entry in sorted(read.items()):
        was = accounts.get(key)
        entry = merged(entry, was if was is not None and was.get("read on") == release else None)
        entry["read on"] = release
        path = account_path(source_dir, key)
        path.parent.mkdir(exist_ok=True)
        path.write_text(dump(ordered(entry)) + "\n")
        print(f"read-licences: wrote what it read of {key} into {path.relative_to(source_dir)}")
        for old_key, old in accounts.items():
            if (old_key != key and old_key.split(" ")[0] == key.split(" ")[0]
                    and old.get("read on") == release
                    and set(old["members"]) <= set(entry["members"])):
                account_path(source_dir, old_key).unlink()
                print(f"read-licences: removed the account of {old_key}, which {key} replaces")


def account_differences(read, source_dir):
    """Where debian/licence-readings's accounts say other than what was read."""
    accounts = read_accounts(source_dir)
    differences = []
    for key, entry in read.items():
        was = accounts.get(key)
        if was is None:
            differences.append(f"debian/licence-readings has no account of the source {key}")
            continue
        differences += entry_differences(key, entry, was)
    return differences


def entry_differences(key, entry, was):
    said = []
    for path, expression in entry["files"].items():
        if was["files"].get(path) != expression:
            said.append(f"{key} {path}: read {expression}, its account says "
                        f"{was['files'].get(path)}")
    for path, facts in entry["details"].items():
        if was.get("details", {}).get(path) != facts:
            said.append(f"{key} {path}: read {json.dumps(facts)}, its account says "
                        f"{json.dumps(was.get('details', {}).get(path))}")
    if entry.get("included") != was.get("included"):
        said.append(f"{key}: the files that files without a notice include differ "
                    "from its account's")
    if entry.get("notices") != was.get("notices"):
        said.append(f"{key}: its notices ({', '.join(entry.get('notices', {}))}) differ "
                    "from its account's")
    if entry["linked"] != was.get("linked"):
        said.append(f"{key}: read for the linked versions {', '.join(entry['linked'])}, "
                    f"its account says {', '.join(was.get('linked', []))}")
    for triplet, members in entry["members"].items():
        had = was.get("members", {}).get(triplet, {})
        for label, member in members.items():
            if had.get(label) != member:
                said.append(f"{triplet} {label} ({key}): read {json.dumps(member)}, "
                            f"its account says {json.dumps(had.get(label))}")
    for triplet, choices in entry["configured"].items():
        if was.get("configured", {}).get(triplet) != choices:
            said.append(f"{triplet} ({key}): configured {json.dumps(choices)}, its "
                        f"account says {json.dumps(was.get('configured', {}).get(triplet))}")
    return said
