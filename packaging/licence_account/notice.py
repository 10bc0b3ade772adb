# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""Writers of the NOTICE file, the other projects' notice files that a
static program carries, and README's table of licences.
"""

from . import fail
from .copyright import wrap
from .record import built_using, described, groups_of, text_location, used_texts, without_epoch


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


def notice(table, facts, items, state, texts):
    """NOTICE: what the program holds, project by project, where the
    licence texts are, the source offered, and how to relink it."""
    out = [f"hi-there {facts.version} for {facts.processor} Linux", ""]
    out += notice_head(facts, state)
    by_component = {}
    for item in items:
        if item["component"] != "own":
            by_component.setdefault(item["component"], []).append(item)
    order = list(table.get("projects", {}))
    for component, members in sorted(by_component.items(), key=lambda entry: (
            order.index(entry[0]) if entry[0] in order else len(order), entry[0])):
        out += project_part(table.get("projects", {}).get(component), members, state)
    out += ["", "Licence texts:"]
    for key in used_texts(items):
        out += wrap(f"{key}: {text_location(table['licences'], key, texts)}", "  ", "    ")
    out += source_offer(table, facts, items, state)
    out += relinking(facts)
    return "\n".join(out) + "\n"


def notice_head(facts, state):
    if facts.linking == "static":
        how = ("hi-there is linked statically. Besides its own code, under the MIT licence, "
               "the program contains code of the libraries below")
    else:
        how = ("hi-there is linked dynamically: it loads the C and C++ libraries when it "
               "runs. Besides its own code, under the MIT licence, the program contains the "
               "start files below, which the compiler links into every program")
    out = wrap(f"{how}, as found on the machine that built it. Each file or archive member "
               "that the linker took is named by the licences of the source files it was "
               "compiled from, as read in the Debian source package named (where a file "
               "carries no notice of its own, by what its project says of all its files).")
    if state == "unknown":
        out += [""] + wrap("Their origin is unknown: this build could not tell which packages "
                           "the libraries came from, or their versions, so it names no "
                           "licence for them (NOASSERTION).")
    return out


def project_part(project, members, state):
    """One project's part: where its code was linked from, the sources
    read, and its members by licence."""
    records = [m["record"] for m in members if m["record"]]
    upstream = records[0]["upstream"] if records else ""
    title = f"{project['title']} {upstream}".strip() if project else "Code of unknown origin"
    out = ["", f"* {title}" + (f", {project['home']}" if project else "")]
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
    stand_ins = {m["read_in"]: m["stand_in_for"] for m in members if m["stand_in_for"]}
    for source in read_in:
        said = f"Licences read in: {source}"
        if source in stand_ins:
            said += (f", an older version than the one linked, {stand_ins[source]}, whose "
                     "source was not read: the licences given for its code are that "
                     "version's")
        elif source not in linked:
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
    return out + undetermined_part(members, whole, state)


def undetermined_part(members, whole, state):
    undetermined = sorted((m for m in members if m["spdx"] == "NOASSERTION"),
                          key=lambda m: (m["name"], m["member"] or ""))
    if not undetermined:
        return []
    out = wrap("Not determined (NOASSERTION):", "    ", "      ")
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
    return out


def source_offer(table, facts, items, state):
    """The corresponding source: every source package linked in is offered,
    as a release that carries the source holds them all; those whose
    licence makes Debian keep the source are the ones Built-Using names."""
    kept = built_using(table, items, "kept")
    offered = []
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
    out = ["", *wrap("Source: the corresponding source is offered with these packages, from "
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
    return out


def relinking(facts):
    """How to run the program with a changed C library."""
    if facts.linking != "static":
        return ["", *wrap("Rebuilding against a changed library: the program uses the system's "
                          "shared libraries when it runs, so a changed library installed in "
                          "their place is the one it uses. Configuring the release tarball "
                          "with -DHI_THERE_STATIC=ON instead builds a static program; its "
                          "notice says how to relink it.")]
    out = ["", *wrap("Rebuilding against a changed library: the GNU C Library's licence lets "
                     "you change the library and relink hi-there with your changed version. "
                     "Put your changed libc.a and its start files (rcrt1.o, crti.o and crtn.o, "
                     "from the same build of the library) in one directory, DIR, and run, in "
                     "the unpacked release tarball:"), ""]
    out.append('    cmake -S . -B build -DCMAKE_EXE_LINKER_FLAGS="-BDIR -LDIR" && cmake --build build')
    out += ["", *wrap("-B makes the compiler take the start files from DIR, and -L the library; "
                      "build/hi-there is then linked with them, as build/hi-there.map shows. "
                      "Configuring with -DHI_THERE_STATIC=OFF instead builds a program that "
                      "uses the system's shared libraries when it runs.")]
    return out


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
