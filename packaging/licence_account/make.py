# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""Reading a package's own build rules: the values that make and the
shell give, and the prerequisites of a rule.
"""

import fnmatch
import os
import re
import subprocess

from . import fail


BISON_SKELETON = "(Bison's skeleton yacc.c)"


# A file of the upstream source, read where the Debian revision read has
# removed it.
UPSTREAM = "upstream:"


def prerequisites(rule):
    """The files that a make rule, as a compiler's -M or a dependency file
    writes it, lists after its target."""
    return rule.replace("\\\n", " ").split("\n", 1)[0].split(":", 1)[1].split()


def listed(command, cwd):
    """What a compiler run with -M lists: the files it reads."""
    done = subprocess.run(command, capture_output=True, text=True, cwd=str(cwd))
    if done.returncode != 0:
        fail(f"{' '.join(command)} fails:\n{done.stderr}")
    return [os.path.normpath(p) if os.path.isabs(p) else p for p in prerequisites(done.stdout)]


def shell_values(directory, script, given, names):
    """What a configure fragment (a shell script that configure sources)
    sets, run as configure runs it, with the values `given`."""
    code = f". ./{script} >/dev/null 2>&1\n" + "".join(
        f'printf "%s\\0" "${{{name}}}"\n' for name in names)
    done = subprocess.run(["sh", "-c", code], cwd=directory, capture_output=True, text=True,
                          env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), **given})
    values = done.stdout.split("\0")[:len(names)]
    if done.returncode != 0 or len(values) != len(names):
        fail(f"{directory / script} could not be run for {given.get('host')}: {done.stderr.strip()}")
    return dict(zip(names, values))


def make_values(tree, lines, names):
    """The values of make variables after `lines` (make text), as make
    evaluates them."""
    text = "".join(line + "\n" for line in lines)
    text += "".join(f"$(info {name}=$({name}))\n" for name in names) + "all: ;\n"
    done = subprocess.run(["make", "-s", "-f", "-", "all"], input=text, cwd=tree,
                          capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"make could not read libgcc's fragments: {done.stderr.strip()}")
    values = dict(line.split("=", 1) for line in done.stdout.splitlines() if "=" in line)
    return {name: values.get(name, "").split() for name in names}


def m4_branch(text, macro, branch):
    """The shell assignments of one `branch)` of the case statement in an
    autoconf macro's definition."""
    body = re.search(r"AC_DEFUN\(\[" + re.escape(macro) + r"\],(.*?)^\]\)", text, re.M | re.S)
    if body is None:
        fail(f"libstdc++'s acinclude.m4 defines no {macro}")
    cases = re.findall(r"^\s*([^\s()#]+)\)\n(.*?);;", body.group(1), re.M | re.S)
    # The macro may first choose a model by host, where a catch-all would
    # take any name: the branch that names it wins, then one whose pattern
    # matches it.
    for matches in (lambda label: label == branch,
                    lambda label: label != "*" and fnmatch.fnmatchcase(branch, label)):
        for labels, case in cases:
            if any(matches(label) for label in labels.split("|")):
                return dict(re.findall(r"^\s*([A-Z_]+)=(\S+)\s*$", case, re.M))
    fail(f"{macro} has no case for {branch}")
