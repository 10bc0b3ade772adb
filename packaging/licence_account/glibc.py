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

    def __init__(self, tree, build, upstream=None):
        """The reader of `tree`, configured by glibc's own configure in the
        directory `build`, a (where, triplet, Debian architecture).
        `upstream`, called, gives the reader of the upstream tree, for a
        member that the Debian revision read has removed."""
        self.tree = tree
        self.upstream = upstream
        self.makefiles, self.listed = {}, {}
        self.built = self.objects = self.wrappers = None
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

    def routines(self):
        """{stem: subdirectory}: the objects that each subdirectory's build
        puts into libc.a, as its make lists them (Makerules' o-objects,
        which its stamp.o records); and {file: subdirectory}: the files
        that it installs as they are built (install-lib), the start files
        among them."""
        if self.objects is None:
            self.objects, self.installed = {}, {}
            lister = self.built / "list-objects.mk"
            lister.write_text("hi-there-list-objects:\n"
                              "\t@echo 'objects:' $(foreach o,.o,$(o-objects))\n"
                              "\t@echo 'installed:' $(install-lib)\n")
            # A subdirectory without a Makefile (Debian's tarball has no
            # manual/) builds nothing.
            for subdir in (d for d in self.subdirs if (self.tree / d / "Makefile").is_file()):
                done = subprocess.run(
                    ["make", "-r", "-s", "--no-print-directory", "-C", str(self.tree / subdir),
                     f"objdir={self.built}", f"CC={self.built / 'preprocess-cc'}",
                     "-f", "Makefile", "-f", str(lister), "hi-there-list-objects"],
                    capture_output=True, text=True)
                lines = dict(line.split(":", 1) for line in done.stdout.splitlines()
                             if line.startswith(("objects:", "installed:")))
                if done.returncode != 0 or len(lines) != 2:
                    fail(f"glibc's make listed no objects of {subdir}:\n"
                         + "\n".join(done.stderr.splitlines()[-10:]))
                for path in lines["objects"].split():
                    stem = os.path.basename(path)[:-len(".o")]
                    if self.objects.setdefault(stem, subdir) != subdir:
                        fail(f"glibc's make puts {stem}.o into libc.a from both "
                             f"{self.objects[stem]} and {subdir}")
                for name in lines["installed"].split():
                    self.installed.setdefault(name, subdir)
        return self.objects

    def syscall_wrappers(self):
        """{stem: directory}: the system call wrappers that the build's
        sysd-syscalls (sysdeps/unix/make-syscalls.sh's rules) writes, each
        with the directory whose syscalls.list entry it is; the first entry
        of a name is the one that its rule builds."""
        if self.wrappers is None:
            path = self.built / "sysd-syscalls"
            if not path.is_file():
                fail(f"glibc's build wrote no {path}")
            self.wrappers, directory = {}, None
            for line in path.read_text().splitlines():
                found = re.match(r"#### DIRECTORY = (\S+)$", line)
                if found:
                    directory = found.group(1)
                found = re.match(r"#### CALL=(\S+) .*SOURCE=-$", line)
                if found:
                    self.wrappers.setdefault(found.group(1), directory)
        return self.wrappers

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
        wrapper = build / "preprocess-cc"
        for subdir, stems in sorted(objects.items()):
            stems = sorted(s for s in stems if (subdir, s) not in self.listed)
            if not stems:
                continue
            targets = [str(build / subdir / f"{stem}.o") for stem in stems]
            done = subprocess.run(["make", "-r", f"-j{os.cpu_count() or 1}", "-k", "-C",
                                   str(self.tree / subdir), f"objdir={build}", f"CC={wrapper}",
                                   *targets], capture_output=True, text=True)
            for stem in stems:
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
                self.listed[(subdir, stem)] = files
        return {(subdir, stem): self.listed[(subdir, stem)]
                for subdir, stems in objects.items() for stem in stems}

    def compiled(self, subdir, stem):
        """([file], how): the file that the build compiled an object from,
        the first its dependency file lists; a system call wrapper, which
        its rule compiles from what it writes on the compiler's standard
        input, from the template that that includes."""
        files = self.dependencies(self.built, {subdir: [stem]})[(subdir, stem)]
        directory = self.syscall_wrappers().get(stem)
        if directory is not None:
            template = next((f for f in files if f.endswith("/syscall-template.S")), None)
            if template is None:
                fail(f"glibc's rule for the system call wrapper {subdir}/{stem}.o read no "
                     "syscall-template.S")
            return [template], (f"a system call wrapper: {directory}/syscalls.list's entry, "
                                f"by sysdeps/unix/make-syscalls.sh, from {template}")
        if not files or not files[0].endswith(self.EXTENSIONS) or files[0].startswith("build:"):
            fail(f"glibc's build compiled {subdir}/{stem}.o from no file of its tree "
                 f"(it lists first: {files[:1]})")
        return files[:1], None

    def prepare(self, names):
        """Reads at once the dependency files of the members `names`, each
        (name, member): a start file, or a member of libc.a; make builds
        them in parallel."""
        wanted = {}
        for name in names:
            for subdir, stem in self.objects_of(*name):
                wanted.setdefault(subdir, set()).add(stem)
        self.dependencies(self.built, wanted)

    def objects_of(self, name, member=None):
        """[(subdir, stem)]: the objects that a start file, `name`, is
        linked from, or that a member of libc.a is; none for one that the
        build has not."""
        if member is not None:
            stem = member.rsplit(".", 1)[0]
            subdir = self.routines().get(stem)
            return [(subdir, stem)] if subdir else []
        self.routines()
        subdir = self.installed.get(name)
        if subdir is None:
            return []
        if not name.endswith("crt1.o"):
            return [(subdir, name.rsplit(".", 1)[0])]
        # A composite start file: the parts that its rule links.
        match = re.search(r"^\$\(objpfx\)" + re.escape(name[:-len("crt1.o")])
                          + r"\$\(start-installed-name\):([^\n]*)", self.makefile(subdir), re.M)
        if not match:
            fail(f"{subdir}/Makefile has no rule for {name}")
        return [(subdir, os.path.basename(p).rsplit(".", 1)[0])
                for p in re.findall(r"\$\(objpfx\)(\S+)", match.group(1))]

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
        if member is not None and member.rsplit(".", 1)[0] == "plural":
            # intl/plural.c is written by Bison from intl/plural.y when
            # glibc is built: the grammar's code and Bison's skeleton.
            return ["intl/plural.y", BISON_SKELETON], [], "Bison, from intl/plural.y", "intl"
        objects = self.objects_of(name, member)
        if len(objects) > 1:
            files = [self.compiled(*part)[0][0] for part in objects]
            return (files, [], f"{objects[0][0]}/Makefile: "
                    + " ".join(s + ".o" for _, s in objects), objects[0][0])
        if objects:
            found, how = self.compiled(*objects[0])
            return found, [], how, objects[0][0]
        if self.upstream is not None:
            # The revision read removed it; an older one, the one linked,
            # had it from the upstream source, configured once.
            if callable(self.upstream):
                self.upstream = self.upstream()
            upstream = self.upstream
            objects = upstream.objects_of(name, member)
            if objects:
                found, _ = upstream.compiled(*objects[0])
                return [UPSTREAM + found[0]], [], "removed by the Debian revision read", None
        return [], [], None, None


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
