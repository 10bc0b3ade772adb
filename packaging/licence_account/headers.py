# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""The headers that a source file includes, and which of them supply code
to it: an inline function or a macro that expands into code in it.
"""

import os
import re


# How a build puts a file together from what it includes.
INCLUDE_LINE = re.compile(r'^[ \t]*#[ \t]*include(_next)?[ \t]*([<"])([^>"\n]+)[>"]', re.M)


class Includes:
    """Follows #include and #include_next through an include path, as the
    compiler does, though not through conditions: every file that some
    branch includes is read. A name that no directory of the tree holds is
    the build's own (configure's or a generated file) or the system's."""

    def __init__(self, tree, path):
        self.tree, self.path = tree, list(path)
        self.parsed = {}

    def directives(self, path):
        if path not in self.parsed:
            text = (self.tree / path).read_text(errors="replace")
            self.parsed[path] = INCLUDE_LINE.findall(text)
        return self.parsed[path]

    def resolve(self, current, name, quoted, following, extra):
        path = self.path + list(extra)
        if following:
            here = os.path.dirname(current)
            at = next((i for i, d in enumerate(path) if os.path.normpath(d) == here), None)
            path = path[at + 1:] if at is not None else path
        elif quoted:
            path = [os.path.dirname(current)] + path
        for directory in path:
            candidate = os.path.normpath(os.path.join(directory, name))
            if not candidate.startswith("..") and (self.tree / candidate).is_file():
                return candidate
        return None

    def closure(self, files, extra=()):
        """Every file of the tree that `files` include, however deep, and the
        names that the tree does not hold."""
        seen, queue, missing = set(files), list(files), set()
        while queue:
            current = queue.pop()
            for following, mark, name in self.directives(current):
                found = self.resolve(current, name.strip(), mark == '"', following, extra)
                if found is None:
                    missing.add(name.strip())
                elif found not in seen:
                    seen.add(found)
                    queue.append(found)
        return sorted(seen - set(files)), missing


# A header supplies code to a member where it defines a function (inline)
# or a macro whose body is a statement (a block or a statement
# expression), such as lowlevellock.h's __lll_lock, that the member's own
# source reaches: it names it, or a macro or inline function that it
# reaches does (lll_lock, from _IO_lock_lock in stdio-lock.h). One that
# only declares, or defines constants and types, supplies none.
SUPPLIES_CODE = re.compile(r"(?:\b|__)inline(?:__)?\b[^;{]*?\)\s*(?:__\w+\s*\([^;{]*\)\s*)*\{"
                           r"|^[ \t]*#[ \t]*define[ \t]+(?P<macro>\w+)(?:\([^)]*\))?(?:[^\n]|\\\n)*?"
                           r"(?:\(\{|\bdo\s*\{)", re.M)


# Words before a parenthesis in a function's head that are not its name:
# attributes and the macros that wrap a name or follow a head.
NOT_A_NAME = re.compile(r"__attribute\w*|__NTH|__THROW\w*|__nonnull|__wur|__attr\w*|__asm\w*|"
                        r"_GLIBCXX\w*|sizeof|decltype|noexcept|alignas|requires|operator|if|while")


MACRO = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)((?:\\\n|[^\n])*)", re.M)


IDENTIFIER = re.compile(r"\b[A-Za-z_]\w*\b")


def block_after(text, at):
    """The text of the braced block that opens at text[at] ("{")."""
    depth = 0
    for end in range(at, min(len(text), at + 20000)):
        if text[end] == "{":
            depth += 1
        elif text[end] == "}":
            depth -= 1
            if depth == 0:
                return text[at:end + 1]
    return text[at:at + 20000]


def definitions(text):
    """What a file defines, for reaching code through it: {name: (names
    its body uses, whether it supplies code)}, for every macro and inline
    function. A name pasted together (internal_syscall##nr) uses every
    name of its stem, written as "stem##"; a stem of under four characters
    (GLRO's _##name) names too much to tell."""
    found = {}
    for name, body in MACRO.findall(text):
        uses = set(IDENTIFIER.findall(body)) | {p + "##" for p in re.findall(r"(\w+)\s*##", body)
                                                if len(p) >= 4}
        was = found.get(name, (set(), False))
        found[name] = (was[0] | uses, was[1])
    for match in SUPPLIES_CODE.finditer(text):
        if match.group("macro"):
            name = match.group("macro")
            found[name] = (found.get(name, (set(), False))[0], True)
            continue
        body = block_after(text, match.end() - 1)
        for name in re.findall(r"\b(\w+)\s*\(", match.group(0)):
            if not NOT_A_NAME.fullmatch(name):
                was = found.get(name, (set(), False))
                found[name] = (was[0] | set(IDENTIFIER.findall(body)), True)
    return found


def reached(start, files_definitions):
    """The names that a member's own source reaches through the macros and
    inline functions of the files its build reads."""
    merged = {}
    for defined in files_definitions:
        for name, (uses, _) in defined.items():
            merged.setdefault(name, set()).update(uses)
    stems = {}
    seen, queue = set(), list(start)
    while queue:
        name = queue.pop()
        if name in seen:
            continue
        seen.add(name)
        for used in merged.get(name, ()):
            if used.endswith("##"):
                if used not in stems:
                    stems[used] = [n for n in merged if n.startswith(used[:-2])]
                queue.extend(stems[used])
            elif used not in seen:
                queue.append(used)
    return seen


class Suppliers:
    """Which of the files that a member's build reads supply code to it,
    each file's words and definitions read once. `path_of` gives a file's
    path from its name as the account has it."""

    def __init__(self, path_of):
        self.path_of, self.words, self.defined = path_of, {}, {}

    def text(self, name):
        return self.path_of(name).read_text(errors="replace")

    def words_of(self, name):
        if name not in self.words:
            self.words[name] = set(IDENTIFIER.findall(self.text(name)))
        return self.words[name]

    def definitions_of(self, name):
        if name not in self.defined:
            self.defined[name] = definitions(self.text(name))
        return self.defined[name]

    def of(self, compiled, everything, candidates):
        """Of `candidates`, those whose macros or inline functions supply
        code that the `compiled` files reach, through the definitions of
        `everything` that the build read."""
        names = reached(set().union(*(self.words_of(f) for f in compiled)),
                        [self.definitions_of(f) for f in everything])
        return [h for h in candidates
                if any(code and name in names for name, (_, code) in self.definitions_of(h).items())]
