# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""Writer of the packages' copyright file, in DEP-5's format, on the head
that debian/copyright gives.
"""

import re

from debian import copyright

from . import fail
from .record import dep5_term, used_terms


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


def copyright_head(head_path, facts):
    """The source's own copyright file, read as DEP-5, with the contact as
    the packages' copyright file gives it."""
    try:
        with open(head_path, encoding="utf-8") as file:
            head = copyright.Copyright(file, strict=True)
    except (OSError, ValueError, copyright.Error) as error:
        fail(f"{head_path} cannot be read as a DEP-5 copyright file: {error}")
    # The contact is kept once, as debian/control's Maintainer: the source's
    # copyright file names none, and the packages' follows the Maintainer.
    if head.header.upstream_contact:
        fail(f"{head_path} names an Upstream-Contact; the contact is debian/control's "
             "Maintainer alone, which the packages' copyright file gives")
    if facts.contact:
        if not head.header.upstream_name:
            fail(f"{head_path}'s header has no Upstream-Name to give the contact after")
        head.header.upstream_contact = [facts.contact]
    return head


def copyright_file(table, facts, head_path, items, texts):
    """The packages' DEP-5 copyright file: the source's own, what the
    program as a whole is under, and a paragraph for each licence of what
    is linked in."""
    licences = table["licences"]
    head = copyright_head(head_path, facts)
    header = head.header.dump().rstrip("\n")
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
                          if facts.linking == "static" else ".") + stand_ins_said(items), "", " "))
    # The source's own licence paragraphs are written again below, with
    # those of the code linked in.
    parts.append("\n".join(paragraph.dump() for paragraph in head.all_files_paragraphs()).rstrip("\n"))
    parts += [licence_paragraph(licences, term, texts) for term in terms]
    return "\n\n".join(parts) + "\n"


def stand_ins_said(items):
    """Which linked sources' licences were read in an older version."""
    pairs = sorted({(item["stand_in_for"], item["read_in"]) for item in items
                    if item.get("stand_in_for")})
    return "".join(f" The licences of the code of {linked} are as read in {read}, an older "
                   "version, as its source was not read." for linked, read in pairs)


def licence_paragraph(licences, term, texts):
    """The stand-alone License paragraph of one (licence, exception): the
    template's text, or where Debian or `texts` keeps the whole text."""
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
    return f"License: {dep5_term(licences, term)}\n" + "\n".join(lines)
