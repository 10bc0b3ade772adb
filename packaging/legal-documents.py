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
import fnmatch
import hashlib
import json
import os
import re
import sys


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


# --- the table ------------------------------------------------------------

ROW_FIELDS = ("spdx", "dep5", "common_licenses", "text", "source_kept", "covers")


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
    return table


def covers(table, entry, item):
    """Whether a row's `covers` entry takes in a linked item: the entry
    itself, or the name of one of the table's sets."""
    if isinstance(entry, str):
        if entry not in table.get("sets", {}):
            fail(f"the table names a set {entry} that it does not define")
        return any(covers(table, e, item) for e in table["sets"][entry])
    if entry.get("own"):
        return item["component"] == "own"
    if item["component"] == "own":
        return False
    if entry.get("component") != item["component"]:
        return False
    if "files" in entry:
        return item["member"] is None and item["name"] in entry["files"]
    if entry.get("library") != item["name"] or item["member"] is None:
        return False
    if any(covers(table, excepted, item) for excepted in entry.get("except", [])):
        return False
    return any(fnmatch.fnmatchcase(item["member"], pattern) for pattern in entry.get("members", []))


def classify(table, items):
    """Gives each linked item its SPDX expression and the rows behind it."""
    licences = table["licences"]
    for item in items:
        rows = [key for key, row in licences.items() if any(covers(table, e, item) for e in row["covers"])]
        bases = [key for key in rows if "exception_to" not in licences[key]]
        terms = []
        for base in bases:
            exceptions = [key for key in rows if licences[key].get("exception_to") == base]
            if len(exceptions) > 1:
                fail(f"{item['label']} has two exceptions to {base}: {', '.join(exceptions)}")
            terms.append((base, exceptions[0] if exceptions else None))
        for key in rows:
            base = licences[key].get("exception_to")
            if base is not None and base not in bases:
                fail(f"the table gives {item['label']} the exception {key}, but not {base}, "
                     "the licence it is an exception to")
        item["terms"] = sorted(terms)
        item["spdx"] = " AND ".join(spdx_term(licences, t) for t in item["terms"]) or "NOASSERTION"
        why = table.get("undetermined", {}).get(item["component"], {}).get(item["label_in_library"])
        item["why_undetermined"] = why if not terms else None
        if terms and why:
            fail(f"the table gives {item['label']} a licence and says it could not be determined")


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
        match = re.match(r"# (none|unknown): ", line)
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
    """A group of items, short: few names in full, many counted."""
    by_file = {}
    for item in group:
        by_file.setdefault(item["name"], []).append(item)
    parts = []
    for name, members in by_file.items():
        if members[0]["member"] is None:
            parts.append(name)
        elif len(members) == len(whole.get(name, [])) and len(members) > 6:
            parts.append(f"{name} (all {len(members)} members linked)")
        elif len(members) > 6:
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
    out += wrap("hi-there is linked statically. Besides its own code, under the MIT "
                "licence, the program contains code of the libraries below, as found on "
                "the machine that built it. Each file or archive member that the linker "
                "took is named by the licence of the source file it was compiled from, "
                "as read in that library's source.")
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
    for name, version in kept:
        offered += wrap(f"- {name}_{re.sub(r'^[0-9]+:', '', version)}.dsc and every file that "
                        f"it lists: the Debian source package {name} {version}, which "
                        "Built-Using names;", "  ", "    ")
    if not offered and state == "unknown":
        offered += wrap("- (this build could not tell which Debian source packages the "
                        "libraries came from, so none is named here);", "  ", "    ")
    place = facts.homepage or "no download location is set for this build"
    out += ["", *wrap("Source: the corresponding source is offered beside these packages, "
                      f"from the same place ({place}), and published together with them:"), ""]
    out += offered
    out += wrap(f"- {facts.source_tarball}: hi-there's complete source, the release tarball.",
                "  ", "    ")
    out += ["", *wrap("Whoever passes the program on offers them with it: in a build of this "
                      "release, `cmake --build build --target corresponding_source` writes them "
                      "to build/corresponding-source/.")]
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


def copyright_file(table, head_path, items, state, texts):
    licences = table["licences"]
    try:
        with open(head_path, encoding="utf-8") as file:
            head = file.read().rstrip("\n")
    except OSError as error:
        fail(f"{head_path} cannot be read: {error}")
    header, _, rest = head.partition("\n\n")
    terms = used_terms(items)
    names = []
    for term in terms:
        if dep5_term(licences, term) not in names:
            names.append(dep5_term(licences, term))
    parts = [header]
    if state != "none":
        # Files patterns name source paths, and the embedded code has none in
        # hi-there's source: the header says what the program as a whole is
        # under, and why.
        parts[0] += "\nLicense: " + " and ".join(names) + "\n" + "\n".join(
            wrap("Comment: The program, bin/hi-there under the installation's prefix, is "
                 "linked statically: besides hi-there's own code it holds code of the "
                 "libraries that NOTICE, beside this file, names, file by file and member by "
                 "member, under the licences that follow. NOTICE also names their versions "
                 "and Debian source packages, the source offered beside the program, and how "
                 "to relink it with a changed C library.", "", " "))
    parts.append(rest)
    for term in terms:
        base, exception = term
        body = []
        row = licences[base]
        if row["common_licenses"] is None:
            body += row["text_body"].rstrip("\n").split("\n")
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
    wanted = []
    for item in items:
        record = item["record"]
        if record is None:
            continue
        if which == "kept":
            keeps = any(licences[exception or base]["source_kept"]
                        for base, exception in item["terms"])
            # What the build cannot classify is kept to be safe.
            if not keeps and item["terms"]:
                continue
        for source in record["sources"]:
            if source not in wanted:
                wanted.append(source)
    return sorted(wanted)


def field(entries):
    return ", ".join(f"{name} (= {version})" for name, version in entries)


def purl_version(version):
    # purl's own rules and its deb examples: "+" is escaped, as a query reads
    # it as a space; ":" never is.
    return version.replace("%", "%25").replace("+", "%2B")


def spdx_id(text):
    return re.sub(r"[^A-Za-z0-9.-]", "-", text)


def sbom(table, facts, items, state, depends):
    licences = table["licences"]
    with open(facts.program, "rb") as file:
        sha256 = hashlib.sha256(file.read()).hexdigest()
    name = f"hi-there-{facts.version}-{facts.system_name}"
    # The package build's own time, so that a rebuild gives the same bytes.
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    created = (datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc) if epoch
               else datetime.datetime.now(datetime.timezone.utc))
    main_id = "SPDXRef-Package-hi-there"
    comment = f"The program hi-there, for {facts.processor} Linux, as shipped (stripped)"
    if state == "unknown":
        comment += (". It is linked statically with libraries whose origin is unknown: dpkg "
                    "could not tell which packages they came from")
    packages, relations = [], [("SPDXRef-DOCUMENT", "DESCRIBES", main_id)]

    def package(spdxid, pname, version, declared, purl, pcomment, supplier, purpose, **more):
        entry = {"SPDXID": spdxid, "name": pname, "versionInfo": version, "supplier": supplier,
                 "downloadLocation": more.pop("download", "NOASSERTION"), "filesAnalyzed": False,
                 "licenseConcluded": "NOASSERTION", "licenseDeclared": declared,
                 "copyrightText": more.pop("copyright", "NOASSERTION")}
        entry.update(more)
        entry.update({"primaryPackagePurpose": purpose, "comment": pcomment,
                      "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER",
                                        "referenceType": "purl", "referenceLocator": purl}]})
        packages.append(entry)

    package(main_id, "hi-there", facts.version, "MIT", f"pkg:generic/hi-there@{facts.version}",
            comment, "Organization: hi-there developers", "APPLICATION",
            download=facts.homepage or "NOASSERTION",
            copyright="2026 The hi-there developers",
            checksums=[{"algorithm": "SHA256", "checksumValue": sha256}])

    def declared(group):
        terms = []
        for item in group:
            terms += [spdx_term(licences, t) for t in item["terms"]
                      if spdx_term(licences, t) not in terms]
        return " AND ".join(sorted(terms)) or "NOASSERTION"

    def undetermined_comment(group):
        labels = [item["label"] for item in group if item["spdx"] == "NOASSERTION"]
        if not labels:
            return {}
        return {"licenseComments": "The licence of what was linked from " + ", ".join(labels)
                + " was not determined, and is not part of the declared licence"}

    by_package, by_source = {}, {}
    for item in items:
        record = item["record"]
        if record:
            by_package.setdefault(record["package"], []).append(item)
            for source in record["sources"]:
                by_source.setdefault(source, []).append(item)
    source_ids = {}
    for (source, version), group in sorted(by_source.items()):
        spdxid = spdx_id(f"SPDXRef-Package-deb-source-{source}-{version}")
        source_ids[source] = spdxid
        files = sorted({item["name"] for item in group})
        package(spdxid, source, version, declared(group),
                f"pkg:deb/debian/{source}@{purl_version(version)}?arch=source",
                f"Debian source package of code linked into hi-there from {', '.join(files)}",
                "Organization: Debian", "LIBRARY", **undetermined_comment(group))
    binary_ids = {}
    for binary, group in sorted(by_package.items()):
        record = group[0]["record"]
        version, arch = record["package_version"], record["package_arch"]
        spdxid = spdx_id(f"SPDXRef-Package-deb-{binary}-{version}")
        binary_ids[binary] = spdxid
        project = table.get("projects", {}).get(record["component"], {})
        package(spdxid, binary, version, declared(group),
                f"pkg:deb/debian/{binary}@{purl_version(version)}?arch={arch}",
                f"Debian package whose {project.get('title', 'library')} files were linked "
                "into hi-there", "Organization: Debian", "LIBRARY", **undetermined_comment(group))
        relations.append((main_id, "STATIC_LINK", spdxid))
        for source, _ in record["sources"]:
            relations.append((spdxid, "GENERATED_FROM", source_ids[source]))
    for entry in filter(None, depends.split(", ")):
        match = re.fullmatch(r"(\S+)(?: \((.*)\))?", entry)
        if match is None:
            fail(f"not a Depends entry: {entry}")
        library, wanted = match.group(1), match.group(2) or "NOASSERTION"
        spdxid = spdx_id(f"SPDXRef-Package-deb-run-time-{library}")
        package(spdxid, library, wanted, "NOASSERTION",
                f"pkg:deb/debian/{library}?arch={facts.deb_arch}",
                "Debian package whose shared library hi-there loads at run time, at a version "
                "that hi-there's Depends field asks for", "Organization: Debian", "LIBRARY")
        relations.append((main_id, "DYNAMIC_LINK", spdxid))
    with open(facts.tools, encoding="utf-8") as file:
        for line in file.read().splitlines():
            role, _, tool, owner = (line.split("|") + ["", "", "", ""])[:4]
            if owner:
                tool_name, tool_version, tool_arch = owner.split(" ")
                purl = f"pkg:deb/debian/{tool_name}@{purl_version(tool_version)}?arch={tool_arch}"
                supplier = "Organization: Debian"
            elif tool:
                tool_name, _, tool_version = tool.rpartition(" ")
                purl, supplier = f"pkg:generic/{tool_name}@{tool_version}", "NOASSERTION"
            else:
                continue
            # The C library's headers come with the static library linked in.
            if tool_name in binary_ids:
                relations.append((binary_ids[tool_name], "BUILD_TOOL_OF", main_id))
                continue
            spdxid = spdx_id(f"SPDXRef-Package-build-tool-{tool_name}")
            package(spdxid, tool_name, tool_version, "NOASSERTION", purl,
                    f"The {role} that built hi-there", supplier, "APPLICATION")
            relations.append((spdxid, "BUILD_TOOL_OF", main_id))
    document = {
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
        "name": name,
        "documentNamespace": f"https://hi-there.example.org/spdx/{name}-{sha256}",
        "creationInfo": {"created": created.strftime("%Y-%m-%dT%H:%M:%SZ"),
                         "creators": [f"Tool: hi-there-legal-documents-{facts.version}",
                                      "Organization: hi-there developers"]},
        "documentDescribes": [main_id],
        "packages": packages,
        "relationships": [{"spdxElementId": a, "relationshipType": kind,
                           "relatedSpdxElement": b} for a, kind, b in relations],
    }
    return json.dumps(document, indent=2, ensure_ascii=False) + "\n"


# --- the command ------------------------------------------------------------

def write(path, text):
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("what", choices=("docs", "fields", "members"))
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--binary-dir", required=True)
    parser.add_argument("--version", default="")
    parser.add_argument("--processor", default="")
    parser.add_argument("--system-name", default="")
    parser.add_argument("--deb-arch", default="")
    parser.add_argument("--homepage", default="")
    parser.add_argument("--source-tarball", default="")
    parser.add_argument("--program", help="the program as shipped, for the SBOM's checksum")
    parser.add_argument("--depends", default="", help="the .deb's Depends field")
    parser.add_argument("--out")
    parser.add_argument("--texts", choices=("common", "LICENSES"), default="common")
    facts = parser.parse_args()
    facts.tools = os.path.join(facts.binary_dir, "build-tools.txt")
    table = read_table(os.path.join(facts.source_dir, "packaging", "legal.json"), facts.source_dir)
    list_path = os.path.join(facts.binary_dir, "embedded-libraries.txt")
    state, libraries = read_libraries(list_path)
    if state == "none":
        # A dynamic program carries only its own code; it loads the
        # libraries at run time, and its link writes no map.
        items = [{"path": "hi-there", "name": "hi-there", "member": None, "component": "own",
                  "record": None, "label": "hi-there", "label_in_library": "hi-there"}]
    else:
        items = linked_items(os.path.join(facts.binary_dir, "hi-there.map"), list_path, state,
                             libraries)
    if state == "unknown":
        for item in items:
            if item["component"] == "unknown":
                item["component"] = "unknown origin"
    classify(table, items)
    own = [item for item in items if item["component"] == "own"]
    if not own or any(item["spdx"] != table["licences"]["MIT"]["spdx"] for item in own):
        fail("the table does not give hi-there's own code its licence, MIT")

    if facts.what == "members":
        for item in items:
            print(f"{item['component']}\t{item['label']}\t{item['spdx']}")
    elif facts.what == "fields":
        if state != "none":
            print(f"Built-Using: {field(built_using(table, items, 'kept'))}")
            print(f"Static-Built-Using: {field(built_using(table, items, 'static'))}")
    else:
        os.makedirs(facts.out, exist_ok=True)
        write(os.path.join(facts.out, "copyright"),
              copyright_file(table, os.path.join(facts.source_dir, "packaging", "copyright"),
                             items, state, facts.texts))
        if state != "none":
            write(os.path.join(facts.out, "NOTICE"), notice(table, facts, items, state, facts.texts))
            if facts.texts == "LICENSES":
                texts_dir = os.path.join(facts.out, "LICENSES")
                os.makedirs(texts_dir, exist_ok=True)
                for key in used_texts(items):
                    write(os.path.join(texts_dir, f"{key}.txt"), table["licences"][key]["text_body"])
        write(os.path.join(facts.out, "hi-there.spdx.json"),
              sbom(table, facts, items, state, facts.depends))


if __name__ == "__main__":
    try:
        main()
    except Failure as error:
        print(f"legal-documents: {error}", file=sys.stderr)
        sys.exit(1)
