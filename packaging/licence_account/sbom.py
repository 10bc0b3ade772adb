# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""Writer of the SPDX 2.3 SBOM: the program, the packages and files linked
into it, and the build's tools; and what a release publishes of it.
"""

import datetime
import hashlib
import json
import os
import logging
import re

from debian import copyright

from . import fail
from .linked import archive_members, distro_codename, installed
from .record import DEP5_TO_SPDX, spdx_term, terms_of, used_terms


# Other packages' copyright files are read for what they declare; how their
# format could be better is not this document's to say.
logging.getLogger("debian.copyright").setLevel(logging.ERROR)


def purl_version(version):
    # purl's own rules and its deb examples: "+" is escaped, as a query reads
    # it as a space; ":" never is.
    return version.replace("%", "%25").replace("+", "%2B")


def spdx_id(text):
    return re.sub(r"[^A-Za-z0-9.-]", "-", text)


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
    try:
        parsed = copyright.Copyright(text.splitlines(keepends=True), strict=False)
    except (copyright.Error, ValueError) as error:
        return "NOASSERTION", f"{path} cannot be read as a DEP-5 copyright file: {error}"
    names = []
    for paragraph in parsed.all_files_paragraphs():
        name = paragraph.license and paragraph.license.synopsis.strip()
        if name and name not in names:
            names.append(name)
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


def name_space(document, base):
    """Gives the document a namespace unique to it: its own content decides
    it, under `base`."""
    document["documentNamespace"] = ""
    digest = hashlib.sha256(json.dumps(document, sort_keys=True).encode()).hexdigest()
    document["documentNamespace"] = f"{base}/{document['name']}-{digest}"


class Document:
    """The SBOM of one build of the program: its elements (packages, files)
    and their relationships, added part by part."""

    def __init__(self, table, facts, build, items, state):
        self.table, self.facts, self.build, self.items, self.state = (
            table, facts, build, items, state)
        self.licences = table["licences"]
        self.projects = table.get("projects", {})
        self.read = table.get("read", {})
        self.distro = distro_codename()
        self.main_id = "SPDXRef-Package-hi-there"
        self.packages, self.files, self.extracted = [], [], {}
        self.relations = [("SPDXRef-DOCUMENT", "DESCRIBES", self.main_id, None)]
        self.source_files, self.source_ids = {}, {}
        self.copyrights = ["2026 The hi-there developers"]
        self.artefacts = {}
        self.by_package, self.by_source, self.source_component = {}, {}, {}
        for item in items:
            record = item["record"]
            if record:
                self.by_package.setdefault(record["package"], []).append(item)
                for source in record["sources"]:
                    self.by_source.setdefault(source, []).append(item)
            if item.get("read_in"):
                # A source package can hold several projects' files (GCC's
                # libgcc and libstdc++): each file is its member's project's.
                for path in item["sources"] + item["included"]:
                    self.source_component[(item["read_in"], path)] = item["component"]
                self.source_component.setdefault(item["read_in"], item["component"])
        # What built hi-there: ROLE|PATH|TOOL VERSION|PACKAGE VERSION ARCH.
        with open(facts.tools, encoding="utf-8") as file:
            self.tools = [(line.split("|") + ["", "", "", ""])[:4]
                          for line in file.read().splitlines()]
        self.tool_packages = {owner.split(" ")[0] for _, _, _, owner in self.tools if owner}

    def relate(self, element, kind, related, note=None):
        self.relations.append((element, kind, related, note))

    def expression(self, terms):
        """Terms in the SBOM's words: an exception whose words are not
        SPDX's is, with its licence, a LicenseRef whose text is given."""
        licences = self.licences
        said = []
        for base, exception in terms:
            row = licences[exception] if exception else None
            if row and row.get("licence_ref"):
                ref = row["licence_ref"]
                # Its name as a reader says it, and the whole text that
                # applies: the licence, then the exception's words.
                self.extracted[ref] = {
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
                    self.extracted[row["spdx"]] = {
                        "licenseId": row["spdx"], "name": row["name"],
                        "extractedText": row["text_body"],
                        "comment": f"word for word as {row['text_from']} has it"}
        return " AND ".join(dict.fromkeys(said)) or "NOASSERTION"

    def package(self, spdxid, pname, version, declared, purl, pcomment, supplier, purpose,
                **more):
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
        self.packages.append(entry)
        return entry

    def debian_package(self, spdxid, pname, version, purl, pcomment, purpose, declared_of=None,
                       **more):
        declared, why = declared_by(declared_of or pname)
        return self.package(spdxid, pname, version, declared, purl, pcomment,
                            "Organization: Debian", purpose,
                            **({"licenseComments": why} if why else {}), **more)

    def deb_purl(self, pname, version, arch, repository=None):
        qualifiers = [f"arch={arch}"]
        if self.distro:
            qualifiers.append(f"distro={self.distro}")
        if repository:
            qualifiers.append(f"repository_url={repository}")
        return f"pkg:deb/debian/{pname}@{purl_version(version)}?{'&'.join(qualifiers)}"

    @staticmethod
    def tool_id(name):
        return spdx_id(f"SPDXRef-Package-build-tool-{name}")

    def package_id(self, name):
        """The element of a Debian binary package that this document has:
        one that was linked from, or one that built hi-there."""
        if name in self.by_package:
            record = self.by_package[name][0]["record"]
            return spdx_id(f"SPDXRef-Package-deb-{name}-{record['package_version']}")
        if name in self.tool_packages:
            return self.tool_id(name)
        return None

    def source_licence(self, key, path, notice, includes, element):
        """A source file element's licence fields, from its notice."""
        table = self.table
        if notice == "NONE":
            project = self.source_component.get((key, path), self.source_component.get(key))
            element["licenseConcluded"] = self.expression(terms_of(
                table, self.projects[project]["without_notice"], path))
            element["licenseInfoInFiles"] = ["NONE"]
            element["licenseComments"] = ("No licence notice: under what its project says "
                                          "of all its files")
        elif includes:
            element["licenseConcluded"] = self.expression(terms_of(table, notice, path))
            element["licenseInfoInFiles"] = ["NONE"]
            element["licenseComments"] = ("No licence notice of its own: it includes "
                                          f"{', '.join(includes)}, whose notices it is under")
        else:
            element["licenseConcluded"] = self.expression(terms_of(table, notice, path))
            element["licenseInfoInFiles"] = [self.expression([t]) for t in
                                             terms_of(table, notice, path)]

    def source_file(self, key, path):
        """The element of one source file of a Debian source package read:
        what the program holds, read from the sources of what is linked,
        with what licensecheck found in it."""
        if (key, path) in self.source_files:
            return self.source_files[(key, path)]
        entry = self.read["sources"][key]
        facts_of = entry.get("details", {}).get(path)
        if facts_of is None:
            fail(f"debian/licence-readings's account of {key} has no checksums of {path}: run "
                 "tools/read-licences --write")
        plain = path[len("upstream:"):] if path.startswith("upstream:") else path
        installed_file = path.startswith("/")
        file_id = spdx_id(f"SPDXRef-File-installed-{path}" if installed_file
                          else f"SPDXRef-File-source-{key}-{plain}")
        if installed_file and file_id in self.source_files.values():
            # Another source package's members include it too.
            self.source_files[(key, path)] = file_id
            return file_id
        element = {"SPDXID": file_id, "fileName": f".{path}" if installed_file else f"./{plain}",
                   "fileTypes": ["SOURCE"],
                   "checksums": [{"algorithm": "SHA1", "checksumValue": facts_of["sha1"]},
                                 {"algorithm": "SHA256", "checksumValue": facts_of["sha256"]}]}
        includes = entry.get("included", {}).get(path, [])
        self.source_licence(key, path, entry["files"][path], includes, element)
        element["copyrightText"] = facts_of["copyright"]
        if plain != path and not installed_file:
            element["comment"] = ("As the upstream source has it: the Debian revision read "
                                  "removed it")
        self.files.append(element)
        self.source_files[(key, path)] = file_id
        if installed_file:
            # A header of another package, read as the build machine had it
            # installed: that package holds it.
            holder = self.package_id(facts_of["package"])
            element["comment"] = (f"A header that the Debian package {facts_of['package']} "
                                  "installed, read as the build compiled it")
            if holder:
                self.relate(holder, "CONTAINS", file_id)
            else:
                element["comment"] += "; the package is not an element of this document"
        else:
            self.relate(self.source_ids[key], "CONTAINS", file_id)
        for included in includes:
            self.relate(file_id, "DEPENDS_ON", self.source_file(key, included),
                        "it includes the file")
        return file_id

    def source_packages(self):
        """The Debian source packages linked from, with their copyright
        lines, which the program's copyright text gathers."""
        for (source, version), group in sorted(self.by_source.items()):
            spdxid = spdx_id(f"SPDXRef-Package-deb-source-{source}-{version}")
            names = sorted({item["name"] for item in group})
            project = self.projects.get(group[0]["component"], {})
            read_in = sorted({item["read_in"] for item in group if item["read_in"]})
            # The source package's files' copyright lines; the program's are
            # also those of other packages' headers that supply its code,
            # which no source package element holds.
            lines, installed_lines = set(), set()
            for key in read_in:
                for path, facts_of in self.read["sources"][key].get("details", {}).items():
                    (installed_lines if path.startswith("/") else lines).update(
                        line for line in facts_of.get("copyright", "NONE").split("\n")
                        if line not in ("NONE", "NOASSERTION"))
            lines, installed_lines = sorted(lines), sorted(installed_lines)
            self.copyrights += [line for line in lines + installed_lines
                                if line not in self.copyrights]
            # A source package's copyright file is its binary packages' own.
            entry = self.debian_package(
                spdxid, source, version, self.deb_purl(source, version, "source"),
                f"Debian source package of code linked into hi-there from {', '.join(names)}",
                "SOURCE", group[0]["record"]["package"], originator=project.get("originator"),
                copyright="\n".join(lines) or "NOASSERTION")
            for key in read_in:
                self.source_ids[key] = spdxid
            stand_ins = sorted({item["read_in"] for item in group if item.get("stand_in_for")})
            if read_in and not stand_ins:
                entry["comment"] += ("; of its files, those that the members linked into "
                                     "hi-there are compiled from are described here, each as a "
                                     "file element")
            if stand_ins:
                entry["comment"] += (f"; its files were not read: the licences of its code "
                                     f"are given as read in {', '.join(stand_ins)}, an older "
                                     "version, and not concluded")
            elif read_in and read_in != [f"{source} {version}"]:
                entry["comment"] += (f"; its files are described as read in {', '.join(read_in)}, "
                                     "the newest revision of the same upstream version that "
                                     "Debian's archive gives")
            self.source_ids[f"{source} {version}"] = spdxid

    def binary_packages(self):
        """The Debian packages linked from, and each file and member of
        theirs that the program holds."""
        archives = {}
        for binary, group in sorted(self.by_package.items()):
            record = group[0]["record"]
            version, arch = record["package_version"], record["package_arch"]
            spdxid = self.package_id(binary)
            project = self.projects.get(record["component"], {})
            binary_entry = self.debian_package(
                spdxid, binary, version, self.deb_purl(binary, version, arch),
                f"Debian package whose {project.get('title', 'library')} files were linked into "
                "hi-there", "LIBRARY", originator=project.get("originator"))
            self.relate(self.main_id, "STATIC_LINK", spdxid)
            for source, source_version in record["sources"]:
                self.relate(spdxid, "GENERATED_FROM",
                            spdx_id(f"SPDXRef-Package-deb-source-{source}-{source_version}"))
            for item in sorted(group, key=lambda item: item["label"]):
                self.linked_file(item, binary, spdxid, archives)
            # Its files were analysed (analysed(), below): those linked into
            # hi-there, not all it ships.
            binary_entry["comment"] += ("; of its files, those linked into hi-there "
                                        "are described here, each as a file element")

    def archive(self, path, binary, spdxid, archives):
        """The element of a static library, added the first time one of its
        members is, and its members' bytes."""
        if path not in archives:
            relative = "./" + os.path.realpath(path).lstrip("/")
            with open(path, "rb") as file:
                whole = file.read()
            archive_id = spdx_id(f"SPDXRef-File-{binary}-{relative}")
            archives[path] = (archive_id, archive_members(path))
            self.files.append({"SPDXID": archive_id, "fileName": relative,
                               "fileTypes": ["ARCHIVE"], "checksums": sums_of(whole),
                               "licenseConcluded": "NOASSERTION",
                               "licenseInfoInFiles": ["NOASSERTION"],
                               "copyrightText": "NOASSERTION",
                               "comment": "A static library: of its members, those that "
                                          "hi-there links are described"})
            self.relate(spdxid, "CONTAINS", archive_id)
        return archives[path]

    def linked_file(self, item, binary, spdxid, archives):
        """The element of a linked file or archive member, GENERATED_FROM the
        source files it was compiled from."""
        relative = "./" + os.path.realpath(item["path"]).lstrip("/")
        if item["member"] is None:
            with open(item["path"], "rb") as file:
                data = file.read()
            holder = spdxid
        else:
            holder, members = self.archive(item["path"], binary, spdxid, archives)
            data = members.get(item["member"])
            if data is None:
                fail(f"{item['path']} has no member {item['member']}, which the map names")
        file_id = spdx_id(f"SPDXRef-File-{item['component']}-{item['label']}")
        entry = {"SPDXID": file_id,
                 "fileName": f"{relative}({item['member']})" if item["member"] else relative,
                 "fileTypes": ["BINARY"], "checksums": sums_of(data),
                 "licenseConcluded": self.expression(item["terms"]),
                 "licenseInfoInFiles": ["NOASSERTION"], "copyrightText": "NOASSERTION"}
        if item.get("stand_in_for"):
            # What an older version's reading says is no reading of this
            # one: said, and not concluded.
            entry["licenseConcluded"] = "NOASSERTION"
            entry["licenseComments"] = (
                f"Not concluded: its source, {item['stand_in_for']}, was not read; as read in "
                f"{item['read_in']}, an older version, it is under "
                f"{self.expression(item['terms'])}")
            entry["comment"] = (f"Compiled from {', '.join(item['sources'])}, as the account "
                                f"of {item['read_in']} says")
        elif item["sources"]:
            self.compiled_from(item, file_id, entry)
        else:
            entry["comment"] = f"Not determined: {item['why_undetermined']}"
        self.files.append(entry)
        self.relate(holder, "CONTAINS", file_id)
        self.relate(self.main_id, "STATIC_LINK", file_id)

    def compiled_from(self, item, file_id, entry):
        sources = self.read["sources"][item["read_in"]]
        entry["licenseComments"] = (
            "Concluded from the licence notices of the source files it is compiled "
            "from, which it is GENERATED_FROM, as read in the Debian source package "
            f"{item['read_in']}")
        entry["comment"] = f"Compiled from {', '.join(item['sources'])}"
        if item.get("how"):
            entry["comment"] += f" ({item['how']})"
        if item.get("headers_read") is not None:
            entry["comment"] += f"; its build reads {item['headers_read']} headers of the tree"
        if item["included"]:
            entry["comment"] += (f", of which {len(item['included'])} supply code under "
                                 f"other notices: {', '.join(item['included'])}")
        for path in item["sources"] + item["included"]:
            if path in sources.get("details", {}):
                self.relate(file_id, "GENERATED_FROM", self.source_file(item["read_in"], path))
            else:
                entry["comment"] += (f"; {path}, which no source package of this document "
                                     f"holds, is under {sources['files'][path]}")

    def program(self, program_sums):
        """The program: what it holds, concluded member by member, and what
        the project declares of it, as its copyright file says it."""
        facts, items = self.facts, self.items
        terms = used_terms(items)
        undetermined = [item["label"] for item in items
                        if not item["terms"] or item.get("stand_in_for")]
        concluded = ("NOASSERTION" if undetermined or self.state == "unknown"
                     else self.expression(terms))
        how = (f"The conjunction of the licences of hi-there's own code (MIT) and of the "
               f"{sum(1 for item in items if item['component'] != 'own')} library files and "
               "members linked into it, each concluded from the notices of the source files it "
               "is compiled from (its file element)")
        if concluded == "NOASSERTION":
            how = (f"Not concluded: the licences of {', '.join(undetermined) or 'its libraries'} "
                   "were not determined")
        linked = "statically" if facts.linking == "static" else "dynamically"
        comment = (f"The program hi-there, for {facts.processor} Linux, linked {linked}, as "
                   "shipped (stripped)")
        if self.state == "unknown":
            comment += (". It is linked with libraries whose origin is unknown: dpkg "
                        "could not tell which packages they came from")
        self.package(self.main_id, "hi-there", facts.version, self.expression(terms),
                     f"pkg:generic/hi-there@{facts.version}?arch={facts.deb_arch}"
                     f"&build={facts.linking}", comment,
                     "Organization: hi-there developers", "APPLICATION",
                     download=facts.homepage or "NOASSERTION", concluded=concluded,
                     licenseComments=how + ". Declared as its copyright file declares it.",
                     copyright="\n".join(self.copyrights), checksums=program_sums)

    def release_artefacts(self):
        """The release's artefacts that carry the program, each its own
        element. None can hold its own checksum: the SBOM published beside
        them adds theirs."""
        facts, build = self.facts, self.build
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
            purl = (self.deb_purl(pname, version, facts.deb_arch, repository) if deb else
                    f"pkg:generic/{pname}@{facts.version}?arch={facts.deb_arch}"
                    f"&build={facts.linking}&file_name={file_name}")
            spdxid = spdx_id(f"SPDXRef-Package-artefact-{file_name}")
            self.package(spdxid, pname, version, "NOASSERTION", purl,
                         f"{what}, {file_name}: it holds this document, so its own checksum is "
                         "in the copy published beside it", "Organization: hi-there developers",
                         purpose, download=f"{home}/{where}{file_name}" if home else "NOASSERTION",
                         packageFileName=file_name)
            self.artefacts[kind] = spdxid
            if kind in ("DEB_FILE", "TARBALL_FILE"):
                self.relate(spdxid, "CONTAINS", self.main_id)
            else:
                self.relate(spdxid, "OTHER", self.main_id,
                            "holds the debug information split off the program")

    def run_time(self, depends):
        """The Debian packages whose shared libraries the program loads."""
        for entry in filter(None, depends.split(", ")):
            match = re.fullmatch(r"(\S+)(?: \((.*)\))?", entry)
            if match is None:
                fail(f"not a Depends entry: {entry}")
            library = match.group(1)
            version, arch = installed(library, self.facts.deb_arch)
            spdxid = spdx_id(f"SPDXRef-Package-deb-run-time-{library}")
            self.debian_package(spdxid, library, version, self.deb_purl(library, version, arch),
                                "Debian package whose shared library hi-there loads at run "
                                "time, at the version it was built and tested with; the .deb's "
                                f"Depends field asks for {match.group(2) or 'any version'}",
                                "LIBRARY")
            self.relate(self.main_id, "DYNAMIC_LINK", spdxid)

    def build_tools(self):
        """What built the program and its artefacts, and the headers its
        source includes."""
        for role, _, tool, owner in self.tools:
            if owner:
                tool_name, tool_version, tool_arch = owner.split(" ")
                purl = self.deb_purl(tool_name, tool_version, tool_arch)
            elif tool:
                tool_name, _, tool_version = tool.rpartition(" ")
                purl = f"pkg:generic/{tool_name}@{tool_version}"
            else:
                continue
            makes = {next((made for prefix, made in TOOL_MAKES.items()
                           if part.startswith(prefix)), "program")
                     for part in role.split(" and ")}
            spdxid = self.tool_element(role, tool_name, tool_version, purl, owner,
                                       makes == {"headers"})
            for made in sorted(makes):
                if made == "headers":
                    self.relate(spdxid, "BUILD_DEPENDENCY_OF", self.main_id)
                elif made == "program":
                    self.relate(spdxid, "BUILD_TOOL_OF", self.main_id)
                else:
                    for kind in (("DEB_FILE", "DBGSYM_FILE") if made == "debs"
                                 else ("TARBALL_FILE", "DEBUG_TARBALL_FILE")):
                        if kind in self.artefacts:
                            self.relate(spdxid, "BUILD_TOOL_OF", self.artefacts[kind])

    def tool_element(self, role, tool_name, tool_version, purl, owner, headers):
        """A build tool's element; a package of headers is source that the
        program's source includes, no tool."""
        if tool_name in self.by_package:
            return self.package_id(tool_name)
        spdxid = self.tool_id(tool_name)
        if owner and headers:
            self.debian_package(spdxid, tool_name, tool_version, purl,
                                f"The {role} that hi-there's source includes", "SOURCE")
        elif owner:
            self.debian_package(spdxid, tool_name, tool_version, purl,
                                f"The {role} that built hi-there", "APPLICATION")
        else:
            self.package(spdxid, tool_name, tool_version, "NOASSERTION", purl,
                         f"The {role} that built hi-there", "NOASSERTION", "APPLICATION")
        return spdxid

    def json(self, created):
        analysed(self.packages, self.files, self.relations)
        facts = self.facts
        document = {
            "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
            "name": f"hi-there-{facts.version}-{facts.system_name}",
            "documentNamespace": "",
            "creationInfo": {"created": created.strftime("%Y-%m-%dT%H:%M:%SZ"),
                             "creators": [f"Tool: hi-there-legal-documents-{facts.version}",
                                          "Organization: hi-there developers"],
                             "licenseListVersion": LICENCE_LIST_VERSION},
            "documentDescribes": [self.main_id],
            "packages": self.packages,
            "files": self.files,
            "hasExtractedLicensingInfos": [self.extracted[key] for key in sorted(self.extracted)],
            "relationships": [dict({"spdxElementId": a, "relationshipType": kind,
                                    "relatedSpdxElement": b}, **({"comment": note} if note else {}))
                              for a, kind, b, note in self.relations],
        }
        if not self.extracted:
            del document["hasExtractedLicensingInfos"]
        # Under the project's home page (SPDX's own base for documents where
        # none is set).
        name_space(document, facts.project_homepage.rstrip("/") + "/spdx"
                   if facts.project_homepage else "https://spdx.org/spdxdocs")
        return json.dumps(document, indent=2, ensure_ascii=False) + "\n"


def sbom(table, facts, build, items, state, depends):
    with open(facts.program, "rb") as file:
        program_sums = sums_of(file.read())
    # The package build's own time, so that a rebuild gives the same bytes.
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    created = (datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc) if epoch
               else datetime.datetime.now(datetime.timezone.utc))
    document = Document(table, facts, build, items, state)
    document.source_packages()
    document.binary_packages()
    document.program(program_sums)
    document.release_artefacts()
    document.run_time(depends)
    document.build_tools()
    return document.json(created)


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
