# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""The licences and copyright lines of source files: licensecheck's
reading, the notices it does not name read by their words, and the
licence texts of packaging/licences checked against their sources.
"""

import functools
import hashlib
import json
import os
import re
import subprocess
from pathlib import Path

from debian.debian_support import Version

from . import ROOT, fail
from .make import BISON_SKELETON, UPSTREAM
from .record import DEP5_TO_SPDX


# --- the notices -----------------------------------------------------------

def in_spdx_terms(name):
    """licensecheck's name of a licence (Debian's short names, as the
    copyright format has them), in SPDX's terms; None where it has none."""
    match = re.fullmatch(r"(\S+)(?: with (\S+) exception)?", name)
    base = match and DEP5_TO_SPDX.get(match.group(1))
    if base is None:
        return None
    return f"{base} WITH {match.group(2)}" if match.group(2) else base


# Exceptions that licensecheck does not name, by their words, and the
# licence that each is an exception to.
EXCEPTIONS = [
    ("GCC-exception-3.1", "GPL-3.0-or-later",
     "you are granted additional permissions described in the GCC Runtime Library Exception, "
     "version 3.1"),
    ("GNU-compiler-exception", "LGPL-2.1-or-later",
     "As a special exception, if you link the code in this file with files compiled with a "
     "GNU compiler to produce an executable, that does not cause the resulting executable to "
     "be covered by the GNU Lesser General Public License."),
    ("GCC-exception-2.0-note", "LGPL-2.1-or-later",
     "In addition to the permissions in the GNU Lesser General Public License, the Free "
     "Software Foundation gives you unlimited permission to link the compiled version of this "
     "file with other programs, and to distribute those programs without any restriction "
     "coming from the use of this file."),
]


# Notices that licensecheck names after another licence, by the name it
# gives them: what they are. libstdc++'s templates from the HP and SGI STL
# carry their permission notice, which has no SPDX id; licensecheck takes
# it for the NTP licence, whose words differ.
MISREAD = {"NTP": "LicenseRef-HP-SGI-STL"}


@functools.lru_cache(maxsize=None)
def first_sentence(spdx):
    """The first sentence of the text of legal.json's licence row whose id
    this is, in plain words: what a file must say to be under it (HP's and
    SGI's notices share it, their names come after it)."""
    table = json.loads((ROOT / "packaging" / "legal.json").read_text())
    row = next((r for r in table["licences"].values() if r["spdx"] == spdx), None)
    if row is None:
        fail(f"packaging/legal.json has no licence row for {spdx}")
    return plain_words((ROOT / row["text"]).read_text()).split(". ", 1)[0] + "."


# A file that carries no licence notice, nor includes one that does: it is
# under what glibc says of all its files (README: "See the file COPYING.LIB
# for copying conditions"), which the documents conclude and the SBOM says
# the file itself does not.
WITHOUT_NOTICE = "NONE"


# What Bison's skeleton says of the parsers written from it: Bison 3.8,
# bookworm's, which built glibc.
BISON_LICENCE = "GPL-3.0-or-later WITH Bison-exception-2.2"


def plain_words(text):
    """The words of a text, its comment marks and line breaks aside."""
    text = re.sub(r"/\*|\*/|^\s*(?:\*|#|//|;|@c)", " ", text, flags=re.M)
    return " ".join(text.split())


def words(path):
    return plain_words(Path(path).read_text(errors="replace")[:20000])


INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+\.(?:c|cc|S))[>"]', re.M)


def holders(path, lines):
    """licensecheck's copyright lines of a file, each with its holder: where
    the holder is on the line after the years ("Copyright (c) 1994" over
    "Hewlett-Packard Company", as the STL's notices have it), from that
    line; and without the lines that no Copyright statement of the file
    says, such as code whose "(c)" or "(C)" licensecheck took for the
    sign."""
    text = path.read_text(errors="replace").splitlines()
    kept = []
    for line in lines:
        at = [i for i, said in enumerate(text)
              if line.split()[0] in said and re.search(r"copyright|©", said, re.I)]
        if not at:
            continue
        if not re.search(r"[A-Za-z]{2}", line):
            following = [re.sub(r"^\W*", "", said).strip() for said in text[at[0] + 1:at[0] + 2]]
            if following and re.search(r"[A-Za-z]{2}", following[0]):
                line = f"{line} {following[0]}"
        kept.append(line)
    return list(dict.fromkeys(kept))


def licensecheck(tree, paths, copyrights):
    """{path: licence} as licensecheck reads them; `copyrights` gets each
    file's copyright lines as `licensecheck --copyright` reads them, one to
    a line, or NONE."""
    found = {}
    for at in range(0, len(paths), 500):
        done = subprocess.run(["licensecheck", "--machine", "--copyright", "--lines", "0",
                               "--shortname-scheme=debian,spdx", "--check", ".", "--",
                               *paths[at:at + 500]],
                              cwd=tree, capture_output=True, text=True, check=True)
        for line in done.stdout.splitlines():
            path, licence, said = (line.split("\t") + ["", ""])[:3]
            found[path] = licence
            lines = ([] if said in ("", "*No copyright*")
                     else holders(tree / path, [c.strip() for c in said.split(" / ")]))
            copyrights[path] = "\n".join(lines) or "NONE"
    missing = [path for path in paths if path not in found]
    if missing:
        fail(f"licensecheck said nothing of {', '.join(missing)}")
    return found


def read_notices(tree, files, included, details):
    """{file: SPDX expression} for files of one tree (and of its upstream
    source, for those named so). A file that carries no notice of its own
    and includes source files, as glibc's wrappers do, is under theirs:
    `included` gets what each such file includes. `details` gets each file's
    copyright lines and checksums, for the SBOM's element of it."""
    result = {BISON_SKELETON: BISON_LICENCE} if BISON_SKELETON in files else {}
    upstream = [f[len(UPSTREAM):] for f in files if f.startswith(UPSTREAM)]
    if upstream:
        inner, inner_details = {}, {}
        result.update({UPSTREAM + path: expression for path, expression in
                       read_notices(tree.parent / "unpatched", upstream, inner,
                                    inner_details).items()})
        included.update({UPSTREAM + path: [UPSTREAM + i for i in what]
                         for path, what in inner.items()})
        details.update({UPSTREAM + path: what for path, what in inner_details.items()})
    said, copyrights = read_with_includes(
        tree, [f for f in files if f != BISON_SKELETON and not f.startswith(UPSTREAM)], included)
    for path in said:
        result[path] = notice_expression(tree, path, said, included)
        data = (tree / path).read_bytes()
        details[path] = {"copyright": copyrights[path], "sha1": hashlib.sha1(data).hexdigest(),
                         "sha256": hashlib.sha256(data).hexdigest()}
    return result


def read_with_includes(tree, files, included):
    """({file: what licensecheck says}, {file: copyright lines}) for the
    files, and for the tree's files that those without a notice include,
    however deeply; `included` gets what each of those includes."""
    queue, said, copyrights = files, {}, {}
    while queue:
        found = licensecheck(tree, queue, copyrights)
        said.update(found)
        queue = []
        for path, licence in found.items():
            if licence != "UNKNOWN":
                continue
            targets = included_files(tree, path)
            if targets:
                included[path] = targets
                queue += [t for t in targets if t not in said and t not in queue]
    return said, copyrights


def included_files(tree, path):
    """The tree's files that a file includes: for each name, the file's own
    directory first, then each above it, as the libraries' include paths
    are directories of the tree. A name found in none the build writes, or
    the include path finds: its notice is not this file's."""
    targets = []
    for name in INCLUDE.findall((tree / path).read_text(errors="replace")):
        for candidate in [os.path.normpath(os.path.join(str(d), name))
                          for d in Path(path).parents]:
            if (tree / candidate).is_file():
                targets.append(candidate)
                break
    return targets


def notice_expression(tree, path, said, included, seen=()):
    """The SPDX expression of one file read: its notice's, with the
    exceptions that its words carry; a file without one that includes
    others is under theirs."""
    if said[path] == "UNKNOWN" and path not in included:
        # No notice: what the project says of all its files holds.
        return WITHOUT_NOTICE
    if path in included and said[path] == "UNKNOWN":
        if path in seen:
            fail(f"{path} includes itself")
        terms = [notice_expression(tree, t, said, included, seen + (path,))
                 for t in included[path]]
        return " AND ".join(sorted({part for term in terms for part in term.split(" AND ")}))
    terms = []
    text = words(tree / path)
    for part in re.split(r" and/or | and ", said[path]):
        term = in_spdx_terms(part)
        if term is None and part in MISREAD:
            term = MISREAD[part]
            if first_sentence(term) not in text:
                fail(f"licensecheck reads {path} as {said[path]!r}, and its {part} is not "
                     "the notice that this script knows licensecheck to call so")
        if term is None:
            fail(f"licensecheck reads {path} as {said[path]!r}, which this script cannot put "
                 "in SPDX's terms")
        terms.append(term)
    for exception, base, phrase in EXCEPTIONS:
        if " ".join(phrase.split()) in text:
            if base not in terms:
                fail(f"{path} carries the exception {exception}, but not {base}")
            terms[terms.index(base)] = f"{base} WITH {exception}"
    return " AND ".join(sorted(dict.fromkeys(terms)))


# The SPDX ids that the kernel's headers still use, as SPDX now names them.
DEPRECATED_IDS = {"GPL-1.0+": "GPL-1.0-or-later", "GPL-2.0": "GPL-2.0-only",
                  "GPL-2.0+": "GPL-2.0-or-later", "LGPL-2.0+": "LGPL-2.0-or-later",
                  "LGPL-2.1": "LGPL-2.1-only", "LGPL-2.1+": "LGPL-2.1-or-later"}


def system_notices(paths, details):
    """{path: SPDX expression} for installed headers of other packages than
    the member's: the expression of a file's SPDX-License-Identifier line,
    word for word (licensecheck reads the kernel's "GPL-2.0 WITH
    Linux-syscall-note" as GPL-2), else what licensecheck reads. `details`
    gets each one's copyright lines, checksums and the package that
    installed it."""
    result = {}
    plain = []
    for path in paths:
        text = Path(path).read_text(errors="replace")[:4000]
        said = re.search(r"SPDX-License-Identifier:\s*(.+?)\s*(?:\*/)?\s*$", text, re.M)
        if said:
            words = said.group(1).replace("(", " ( ").replace(")", " ) ").split()
            if "OR" in words or "(" in words:
                fail(f"{path} is under {said.group(1)}, a choice that this script cannot "
                     "carry yet")
            result[path] = " ".join(DEPRECATED_IDS.get(w, w) for w in words)
        else:
            plain.append(path)
    if plain:
        inner = {}
        result.update({"/" + p: e for p, e in read_notices(
            Path("/"), [p.lstrip("/") for p in plain], {}, inner).items()})
        details.update({"/" + p: facts for p, facts in inner.items()})
    # Copyright lines of those read by their identifier, in one run.
    copyrights = {}
    unread = [path.lstrip("/") for path in paths if path not in details]
    if unread:
        licensecheck(Path("/"), unread, copyrights)
    for path in paths:
        if path not in details:
            data = Path(path).read_bytes()
            details[path] = {"copyright": copyrights[path.lstrip("/")],
                             "sha1": hashlib.sha1(data).hexdigest(),
                             "sha256": hashlib.sha256(data).hexdigest()}
        owner = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True)
        package = owner.stdout.split(":")[0].strip() if owner.returncode == 0 else None
        if not package:
            fail(f"no installed package owns {path}")
        details[path]["package"] = package
    return result


def check_texts(table, sources, trees):
    """Fails unless each licence text that the packages carry from
    packaging/licences is, word for word, what the source file that the
    table's text_from names says: "PACKAGE:PATH", of every version of
    PACKAGE read (gcc: of GCC's source packages, whichever GCC it is), or for a package not linked (Bison, whose skeleton glibc's
    parser was written from) of the archive's newest."""
    for key, row in table["licences"].items():
        if not row["text"].startswith("packaging/licences/"):
            continue
        origin = row.get("text_from")
        if not origin or ":" not in origin:
            fail(f"packaging/legal.json: {key}'s text, {row['text']}, names no source file it is "
                 "taken from (text_from: \"PACKAGE:PATH\")")
        package, _, path = origin.partition(":")
        # "gcc" is GCC's source of any version: gcc-12, gcc-14, ...
        read = [(name, tree) for name, tree in trees.items()
                if (re.sub(r"-[0-9]+$", "", name.split(" ")[0]) if package == "gcc"
                    else name.split(" ")[0]) == package]
        if not read:
            versions = sources.versions(package)
            if not versions:
                fail(f"the archive gives no source package {package}, whose {path} {key}'s text is from")
            version, tree = sources.fetch(package, max(versions, key=Version))
            read = [(f"{package} {version}", tree)]
        text = plain_words((ROOT / row["text"]).read_text())
        for name, tree in read:
            source = tree / path
            if not source.is_file():
                fail(f"{name} has no {path}, which {key}'s text is from (an older cache: "
                     f"remove {tree.resolve().parent} to unpack it again)")
            said = plain_words(source.read_text(errors="replace"))
            if text not in said:
                ours = text.split()
                # Where the words part, for the message.
                first = next((at for at in range(len(ours)) if " ".join(ours[:at + 1]) not in said), 0)
                fail(f"{row['text']} is not word for word what {name}'s {path} says: from "
                     f"\"{' '.join(ours[max(first - 3, 0):first + 4])}\" on, it is not there")
    print("read-licences: the licence texts of packaging/licences are word for word their sources'")
