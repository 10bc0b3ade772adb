# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""Which files each of glibc's members was compiled from: glibc built as
Debian configures it, with a compiler that only preprocesses, so that
each member's dependency file names its sources and headers.
"""

import os
import re
import shutil
import subprocess

from . import fail
from .headers import Includes
from .make import BISON_SKELETON, UPSTREAM, prerequisites


class Glibc:
    EXTENSIONS = (".c", ".S", ".s")

    def __init__(self, tree, build=None, upstream=None, like=None):
        """The reader of `tree`, configured by glibc's own configure in the
        directory `build`, a (where, triplet, Debian architecture); or, for
        `like`'s older revision, with `like`'s configuration."""
        self.tree = tree
        self.upstream = upstream
        self.makefiles = {}
        self.built = None
        if like is not None:
            self.sysdirs, self.subdirs = like.sysdirs, like.subdirs
        else:
            self.sysdirs, self.subdirs = self.configured_dirs(self.build(*build))
        self.configured = {"glibc": {"sysdeps": self.sysdirs, "subdirs": self.subdirs}}
        # Makeconfig's +includes: include/, each sysdeps directory's include/
        # and itself, the top, libio; then the subdirectory (-I.).
        path = ["include"]
        for directory in self.sysdirs:
            if (tree / directory / "include").is_dir():
                path.append(directory + "/include")
            path.append(directory)
        self.includes = Includes(tree, path + [".", "libio"])

    def configured_dirs(self, build):
        """The sysdeps directories in the order that glibc's configure chose
        (config.make's config-sysdirs), and the subdirectories that its
        build makes, as its make sorts them (sysd-sorted)."""
        found = re.search(r"^config-sysdirs\s*=(.*)$", (build / "config.make").read_text(), re.M)
        if found is None or not found.group(1).split():
            fail(f"glibc's configure wrote no config-sysdirs into {build / 'config.make'}")
        done = subprocess.run(["make", "-r", "-C", str(self.tree), f"objdir={build}",
                               f"CC={build / 'preprocess-cc'}", str(build / "sysd-sorted")],
                              capture_output=True, text=True)
        sorted_dirs = build / "sysd-sorted"
        subdirs = re.search(r"^sorted-subdirs\s*:=(.*)$",
                            sorted_dirs.read_text() if sorted_dirs.is_file() else "", re.M)
        if done.returncode != 0 or subdirs is None or not subdirs.group(1).split():
            fail(f"glibc's build wrote no sorted-subdirs into {sorted_dirs}:\n"
                 + "\n".join(done.stderr.splitlines()[-10:]))
        return found.group(1).split(), subdirs.group(1).split()

    def makefile(self, subdir):
        if subdir not in self.makefiles:
            path = self.tree / subdir / "Makefile"
            self.makefiles[subdir] = (path.read_text().replace("\\\n", " ")
                                      if path.is_file() else "")
        return self.makefiles[subdir]

    def subdir_of(self, stem):
        """The subdirectory whose Makefile builds a routine of this stem, or
        to whose build a sysdeps Makefile adds it, in an
        `ifeq ($(subdir),SUBDIR)` block."""
        word = re.compile(r"(?<![\w.-])" + re.escape(stem) + r"(?![\w-])")
        found = next((d for d in self.subdirs if word.search(self.makefile(d))), None)
        if found:
            return found
        for directory in self.sysdirs:
            path = self.tree / directory / "Makefile"
            if not path.is_file():
                continue
            blocks = []
            for line in path.read_text().replace("\\\n", " ").splitlines():
                block = re.match(r"\s*ifeq\s*\(\$\(subdir\),\s*([\w-]+)\)", line)
                if block:
                    blocks.append(block.group(1))
                elif re.match(r"\s*if(n?eq|n?def)\b", line):
                    blocks.append(None)
                elif re.match(r"\s*endif\b", line) and blocks:
                    blocks.pop()
                elif re.match(r"\s*[\w-]*routines\s*[+:]?=", line) and word.search(
                        line.split("=", 1)[1]):
                    subdir = next((b for b in reversed(blocks) if b), None)
                    if subdir in self.subdirs:
                        return subdir
        return None

    def build(self, where, triplet, arch):
        """A build directory of this tree for the target, configured as
        Debian's build configures glibc (debian/rules.d/build.mk, and
        debian/sysdeps/ARCH.mk's extra options), with a compiler that only
        preprocesses where make asks for an object: what the build includes
        is what its dependency files then list."""
        if self.built:
            return self.built
        native = subprocess.run(["dpkg-architecture", "-qDEB_BUILD_GNU_TYPE"],
                                capture_output=True, text=True).stdout.strip()
        compiler = shutil.which(f"{triplet}-gcc")
        if compiler is None:
            fail(f"{triplet}-gcc, which compiles glibc for {triplet}, is not installed")
        extra = self.tree / "debian" / "sysdeps" / f"{arch}.mk"
        found = re.search(r"^extra_config_options\s*=\s*(.*)$",
                          extra.read_text() if extra.is_file() else "", re.M)
        options = ["--without-selinux", "--disable-crypt", "--enable-stackguard-randomization",
                   "--enable-stack-protector=strong", "--disable-sanity-checks",
                   *(found.group(1).split() if found else [])]
        if triplet != native:
            options.append(f"--with-headers=/usr/{triplet}/include")
        shutil.rmtree(where, ignore_errors=True)
        where.mkdir(parents=True)
        wrapper = where / "preprocess-cc"
        wrapper.write_text(PREPROCESSING_COMPILER.replace("@COMPILER@", compiler))
        wrapper.chmod(0o755)
        done = subprocess.run([str(self.tree / "configure"), f"--host={triplet}",
                               f"--build={native}", "--prefix=/usr", *options],
                              cwd=where, capture_output=True, text=True,
                              env={**os.environ, "CC": compiler, "CXX": ":",
                                   "AUTOCONF": "false", "MAKEINFO": ":"})
        if done.returncode != 0:
            fail(f"glibc's configure for {triplet} failed in {where}: "
                 + "\n".join(done.stdout.splitlines()[-5:] + done.stderr.splitlines()[-5:]))
        self.built = where
        return where

    def dependencies(self, build, objects):
        """{(subdir, stem): [file]}: every file that the build's compiler
        reads for each object, as its dependency file lists it: the tree's
        files relative to the tree, the build's own under "build:", the
        system's by their absolute paths."""
        found = {}
        wrapper = build / "preprocess-cc"
        for subdir, stems in sorted(objects.items()):
            targets = [str(build / subdir / f"{stem}.o") for stem in sorted(stems)]
            done = subprocess.run(["make", "-r", f"-j{os.cpu_count() or 1}", "-k", "-C",
                                   str(self.tree / subdir), f"objdir={build}", f"CC={wrapper}",
                                   *targets], capture_output=True, text=True)
            for stem in sorted(stems):
                listing = next((p for p in (build / subdir / f"{stem}.o.dt",
                                            build / subdir / f"{stem}.o.d") if p.is_file()), None)
                if listing is None:
                    fail(f"glibc's build wrote no dependency file for {subdir}/{stem}.o:\n"
                         + "\n".join(done.stderr.splitlines()[-10:]))
                files = []
                for path in prerequisites(listing.read_text()):
                    if path.startswith(str(build) + "/"):
                        files.append("build:" + os.path.relpath(path, build))
                    elif os.path.isabs(path):
                        files.append(path)
                    else:
                        files.append(os.path.normpath(os.path.join(subdir, path)))
                found[(subdir, stem)] = files
        return found

    def stem(self, stem):
        """([file], how): the file a member of this stem is compiled from.
        The sysdeps directories are searched in order, and in each, up to
        sysdeps/unix, a syscalls.list entry for the stem comes first, as
        sysdeps/unix/make-syscalls.sh writes an explicit rule for it unless
        an earlier directory holds a source file; then glibc's
        subdirectories, where a routine that two of them hold is the one
        whose Makefile lists it."""
        lists = True
        for directory in self.sysdirs:
            listing = self.tree / directory / "syscalls.list"
            if lists and listing.is_file() and any(
                    line.split()[:1] == [stem] for line in listing.read_text().splitlines()):
                template = next(f"{d}/syscall-template.S" for d in self.sysdirs
                                if (self.tree / d / "syscall-template.S").is_file())
                return [template], (f"a system call wrapper: {directory}/syscalls.list's entry, "
                                    f"by sysdeps/unix/make-syscalls.sh, from {template}")
            for extension in self.EXTENSIONS:
                if (self.tree / directory / (stem + extension)).is_file():
                    return [f"{directory}/{stem}{extension}"], None
            if directory == "sysdeps/unix":
                lists = False
        found = [f"{d}/{stem}{e}" for d in self.subdirs for e in self.EXTENSIONS
                 if (self.tree / d / (stem + e)).is_file()]
        if len(found) > 1:
            word = re.compile(r"(?<![\w.-])" + re.escape(stem) + r"(?![\w-])")
            listed = [f for f in found if word.search(self.makefile(f.split("/")[0]))]
            found = listed or found
        return found[:1], None

    def generated(self, subdir, name):
        """The generator of a file that the build writes and a source
        includes: the source files that the subdirectory's Makefile rule
        for it depends on."""
        rule = re.search(r"^\$\(objpfx\)" + re.escape(name) + r"\s*:([^=\n][^\n]*)",
                         self.makefile(subdir), re.M)
        if rule is None:
            return []
        # $(..) is the top of the tree; the Makefile itself is no input.
        found = [os.path.normpath(f"{subdir}/{p.replace('$(..)', '../')}")
                 for p in rule.group(1).split() if p != "Makefile"]
        return [p for p in found if "$" not in p and (self.tree / p).is_file()]

    def generators(self, files, subdir):
        """The generators of the files that `files` include, however deeply,
        which the subdirectory's build writes."""
        if not subdir:
            return []
        _, missing = self.includes.closure(files, [subdir])
        return sorted({g for name in missing for g in self.generated(subdir, name)})

    def sources(self, name, member):
        """(files, alternatives, how, subdir): the source files of one member."""
        if member is None and name.endswith("crt1.o"):
            rules = self.makefile("csu")
            prefix = name[:-len("crt1.o")]
            match = re.search(r"^\$\(objpfx\)" + re.escape(prefix)
                              + r"\$\(start-installed-name\):([^\n]*)", rules, re.M)
            if not match:
                fail(f"csu/Makefile has no rule for {name}")
            parts = [os.path.basename(p).rsplit(".", 1)[0]
                     for p in re.findall(r"\$\(objpfx\)(\S+)", match.group(1))]
            files = []
            for part in parts:
                found, _ = self.stem(part)
                if not found:
                    fail(f"no source file of {part}, a part of {name}, is in glibc's tree")
                files.append(found[0])
            return files, [], "csu/Makefile: " + " ".join(p + ".o" for p in parts), "csu"
        stem = (member or name).rsplit(".", 1)[0]
        if stem == "plural":
            # intl/plural.c is written by Bison from intl/plural.y when
            # glibc is built: the grammar's code and Bison's skeleton.
            return ["intl/plural.y", BISON_SKELETON], [], "Bison, from intl/plural.y", "intl"
        found, how = self.stem(stem)
        if not found and self.upstream is not None:
            # The revision read removed it; an older one, the one linked,
            # had it from the upstream source.
            found, how = self.upstream.stem(stem)
            if found:
                return [UPSTREAM + found[0]], [], "removed by the Debian revision read", None
        if not found:
            return [], [], None, None
        subdir = found[0].split("/")[0]
        if subdir == "sysdeps":
            subdir = self.subdir_of(stem)
        return found, [], how, subdir


# The compiler that glibc's build is given for the dependency lists: where
# make asks for an object, it preprocesses, writing the dependency file,
# and leaves an empty object; anything else it compiles.
PREPROCESSING_COMPILER = """#!/usr/bin/python3
import os, sys
arguments = sys.argv[1:]
if "-c" in arguments and "-o" in arguments and arguments[arguments.index("-o") + 1].endswith(".o"):
    target = arguments[arguments.index("-o") + 1]
    arguments = ["-E" if a == "-c" else a for a in arguments]
    arguments[arguments.index("-o") + 1] = os.devnull
    status = os.spawnv(os.P_WAIT, "@COMPILER@", ["@COMPILER@", *arguments])
    if status == 0:
        open(target, "w").close()
    sys.exit(status)
os.execv("@COMPILER@", ["@COMPILER@", *arguments])
"""
