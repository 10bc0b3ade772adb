# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""Which files each of libgcc's and libstdc++'s members was compiled
from, by GCC's own lists and Makefiles as configured for the machine.
"""

import os
import re
import shutil
import subprocess
from pathlib import Path

from . import fail
from .make import listed, m4_branch, make_values, shell_values


class Gcc:
    def __init__(self, tree, triplet, bits):
        self.tree = tree
        config_sub = tree / "config.sub"
        host = subprocess.run(["sh", str(config_sub), triplet], capture_output=True, text=True)
        if host.returncode != 0:
            fail(f"{config_sub} does not know {triplet}")
        self.host = host.stdout.strip()
        cpu, vendor, host_os = self.host.split("-", 2)
        given = {"host": self.host, "host_cpu": cpu, "host_vendor": vendor, "host_os": host_os,
                 "target": self.host, "target_cpu": cpu, "target_os": host_os,
                 "host_address": str(bits), "enable_shared": "yes", "srcdir": ".",
                 # What configure finds on a GNU/Linux machine with GNU as.
                 "libgcc_cv_cfi": "yes", "ac_cv_sizeof_long_double": "16"}
        self.configured = {}
        self.read_libgcc(given, bits)
        self.lse = self.lse_objects()
        self.values = self.libstdcxx_values(given)
        self.libstdcxx_links = self.links()
        self.triplet = triplet
        # Where each libstdc++ and libgcc member is compiled, and from what.
        self.compiled = {}
        self.found_in_tree = {}
        self.find_compilers(triplet)

    def read_libgcc(self, given, bits):
        """libgcc's configuration for the target (config.host), and the
        lists, rules and defines of its Makefile with the target's
        fragments, as make reads them."""
        tree = self.tree
        libgcc = shell_values(tree / "libgcc", "config.host", given,
                              ["cpu_type", "tmake_file", "tm_file", "md_unwind_header",
                               "unwind_header"])
        self.libgcc_headers = {name: libgcc[name] for name in
                               ("tm_file", "md_unwind_header", "unwind_header")}
        self.cpu = libgcc["cpu_type"]
        if not self.cpu:
            fail(f"libgcc/config.host gives no cpu_type for {self.host}")
        self.configured["libgcc"] = {"cpu_type": self.cpu,
                                     "tmake_file": " ".join(libgcc["tmake_file"].split())}
        fragments = [f"libgcc/config/{f}" for f in libgcc["tmake_file"].split()]
        missing = [f for f in fragments if not (tree / f).is_file()]
        if missing:
            fail(f"libgcc's fragments for {self.host} are not in the tree: {', '.join(missing)}")
        # libgcc's Makefile.in: its lists before and after it includes the
        # target's fragments, in order, as make reads them.
        makefile = (tree / "libgcc" / "Makefile.in").read_text().replace("\\\n", " ")
        before, after, seen_include = [], [], False
        for line in makefile.splitlines():
            if line.startswith("-include $(tmake_file)"):
                seen_include = True
            elif re.match(r"(LIB2ADD\w*|lib2funcs|LIB2_DIVMOD_FUNCS)\s*[:+]?=", line):
                (after if seen_include else before).append(line)
        lists = make_values(tree, ["srcdir := libgcc", f"cpu_type := {self.cpu}",
                                   "host_address := " + str(bits), *before]
                            + [f"include {f}" for f in fragments] + after,
                            ["LIB2ADD", "LIB2ADD_ST", "LIB2ADDEHSTATIC", "lib2funcs",
                             "LIB2_DIVMOD_FUNCS", "LIB2FUNCS_EXCLUDE"])
        self.libgcc_files = {}
        for name in ("LIB2ADD", "LIB2ADD_ST", "LIB2ADDEHSTATIC"):
            for path in lists[name]:
                path = os.path.normpath(path)
                if (tree / path).is_file():
                    self.libgcc_files.setdefault(os.path.basename(path).rsplit(".", 1)[0],
                                                 (path, f"libgcc's {name}, with the target's "
                                                  "fragments (configured: tmake_file)"))
        self.libgcc2 = set(lists["lib2funcs"] + lists["LIB2_DIVMOD_FUNCS"]) \
            - set(lists["LIB2FUNCS_EXCLUDE"])
        self.libgcc_rules, self.libgcc_defines = {}, {}
        for makefile in [tree / "libgcc" / "Makefile.in", *(tree / f for f in fragments)]:
            text = makefile.read_text()
            for target, source, command in re.findall(
                    r"^([\w.-]+)\$\(objext\):\s*\$\(srcdir\)/(\S+)[^\n]*\n\t([^\n]*)", text, re.M):
                self.libgcc_rules.setdefault(target, f"libgcc/{source}")
                self.libgcc_defines.setdefault(target, re.findall(r"-D\w+(?:=\S+)?", command))

    def find_compilers(self, triplet):
        """The target's compilers, where they find libstdc++'s installed
        headers and their own, and their thread model."""
        self.compiler = {}
        for language, name in (("c", "gcc"), ("c++", "g++")):
            self.compiler[language] = (f"{triplet}-{name}" if shutil.which(f"{triplet}-{name}")
                                       else name)
        said = subprocess.run([self.compiler["c++"], "-v", "-x", "c++", "-E", "/dev/null"],
                              capture_output=True, text=True).stderr
        searched = [os.path.normpath(line.strip()) for line in
                    said.split("search starts here:")[-1].split("End of search list.")[0]
                    .splitlines() if line.startswith(" /")]
        # The installed headers stand for the build's include directory:
        # its host part (c++config.h), then the rest, as GLIBCXX_INCLUDES
        # orders them; the compiler's own after them.
        host = [d for d in searched if os.path.isfile(f"{d}/bits/c++config.h")]
        main = [d for d in searched if os.path.isfile(f"{d}/bits/stl_algo.h")]
        own = [d for d in searched if os.path.isfile(f"{d}/stddef.h") and "/gcc" in d]
        if len(host) != 1 or len(main) != 1 or len(own) != 1:
            fail(f"{self.compiler['c++']} does not say where libstdc++'s headers are installed")
        self.cxx_dirs, self.compiler_dir = host + main, own[0]
        model = re.search(r"^Thread model: (\w+)", said, re.M)
        # libgcc's configure: gthr-default.h is gthr-$(thread model).h.
        self.thread_header = f"gthr-{model.group(1) if model else 'single'}.h"
        self.configured["libstdc++"]["thread_header"] = self.thread_header

    def libstdcxx_values(self, given):
        """What libstdc++'s configure substitutes for the target: the
        directories that configure.host chooses, and the locale, stdio and
        allocator models, as Debian's build configures them or else as
        configure chooses them on GNU/Linux."""
        src = self.tree / "libstdc++-v3"
        chosen = shell_values(src, "configure.host", given, [
            "os_include_dir", "cpu_include_dir", "atomic_word_dir", "atomicity_dir",
            "error_constants_dir", "abi_tweaks_dir", "cpu_defines_dir", "cpu_opt_ext_random",
            "cpu_opt_bits_random"])
        values = {}
        for var, value in re.findall(r"^([A-Z_]+)=config/\$\{(\w+)\}$",
                                     (src / "configure.ac").read_text(), re.M):
            if chosen.get(value):
                values[var] = f"config/{chosen[value]}"
        rules = self.tree.parent / "tree" / "debian" / "rules2"
        debian = rules.read_text() if rules.is_file() else ""
        locale = re.search(r"--enable-clocale=(\w+)", debian)
        acinclude = (src / "acinclude.m4").read_text()
        models = {"GLIBCXX_ENABLE_CLOCALE": locale.group(1) if locale else "gnu",
                  "GLIBCXX_ENABLE_CSTDIO": "stdio", "GLIBCXX_ENABLE_ALLOCATOR": "new"}
        for macro, branch in models.items():
            values.update(m4_branch(acinclude, macro, branch))
        values["COMPATIBILITY_H"] = "config/abi/compatibility.h"
        self.configured["libstdc++"] = {**{k: v for k, v in chosen.items() if v},
                                        "locale": models["GLIBCXX_ENABLE_CLOCALE"]}
        self.os_dir = chosen["os_include_dir"]
        return values

    def substitute(self, text):
        """A Makefile's text with configure's values of its variables."""
        text = text.replace("${glibcxx_srcdir}", "libstdc++-v3").replace(
            "$(toplevel_srcdir)/", "").replace("${host_srcdir}",
                                               f"libstdc++-v3/config/{self.os_dir}")

        def value(match):
            name = match.group(1)
            if name not in self.values:
                fail(f"libstdc++'s configure value of $({name}) is not known to this script")
            return self.values[name]
        return re.sub(r"\$[({]([A-Z_]+)[)}]", value, text)

    def lse_objects(self):
        """aarch64's out-of-line atomics, one object per operation, size and
        memory model, all assembled from lse.S (config/aarch64/t-lse)."""
        t_lse = self.tree / "libgcc" / "config" / self.cpu / "t-lse"
        if not t_lse.is_file():
            return {}
        text = t_lse.read_text()
        names = {}
        for sizes, ops, models in re.findall(
                r"foreach s, ([\d ]+), \$\(addsuffix _\$\(s\), ([\w ]+)\)\)\n"
                r"O\d := \$\(foreach m, ([\d ]+),", text):
            for op in ops.split():
                for size in sizes.split():
                    for model in models.split():
                        names[f"{op}_{size}_{model}"] = f"libgcc/config/{self.cpu}/lse.S"
        return names

    def links(self):
        """{(directory, stem): file}: libstdc++'s files that its Makefiles
        link in under another name ($(LN_S) rules), with configure's values
        for the target."""
        src = self.tree / "libstdc++-v3"
        links = {}
        for makefile in [*sorted(src.glob("src/*/Makefile.am")), src / "libsupc++" / "Makefile.am"]:
            here = str(makefile.parent.relative_to(self.tree))
            for target, source in re.findall(r"^([\w+.-]+)\.cc?:[^\n]*\n(?:\t[^\n]*\n)*?"
                                             r"\t\$\(LN_S\) (\S+)", makefile.read_text(), re.M):
                source = self.substitute(source)
                if source.startswith("../"):
                    source = os.path.normpath(os.path.join(here, source))
                links.setdefault((here, target), source)
        return links

    def convenience_order(self):
        """The directories whose convenience libraries make libstdc++.a, in
        the order that src/Makefile.am gives libtool: where two hold an
        object of one name, libtool keeps the first's name and renames the
        later ones lt1-, lt2-, ..."""
        text = (self.tree / "libstdc++-v3" / "src" / "Makefile.am").read_text()
        block = re.search(r"^libstdc___la_LIBADD\s*=((?:[^\n]*\\\n)*[^\n]*)", text, re.M)
        if block is None:
            fail("libstdc++-v3/src/Makefile.am gives no libstdc___la_LIBADD")
        return [os.path.normpath("libstdc++-v3/" + d.replace("$(top_builddir)/", ""))
                for d in re.findall(r"(\S+)/lib[\w+]+convenience\.la", block.group(1))]

    def by_name(self):
        """libstdc++'s source files by file name, once: not its tests or
        documentation."""
        if not hasattr(self, "_by_name"):
            self._by_name = {}
            base = self.tree / "libstdc++-v3"
            for directory, subdirs, names in os.walk(base):
                subdirs[:] = sorted(d for d in subdirs if d not in ("testsuite", "doc"))
                for file_name in names:
                    path = os.path.relpath(os.path.join(directory, file_name), self.tree)
                    self._by_name.setdefault(file_name, []).append(path)
            for paths in self._by_name.values():
                paths.sort()
        return self._by_name

    def generators(self, files, name):
        # GCC's libraries include no file that their build writes from a
        # source of its own.
        return []

    def build(self, where, triplet, arch):
        """libstdc++'s members are preprocessed with the installed headers,
        which are its build's include directory as installed. libgcc's
        build directory holds the files that its Makefile links in from the
        tree as configure chose them (LIBGCC_LINKS) and libgcc_tm.h, as
        mkheader.sh writes it from config.host's tm_file; GCC's own
        configured headers (tm.h, auto-host.h), which libgcc includes from
        the compiler's build, are the compiler's plugin headers."""
        shutil.rmtree(where, ignore_errors=True)
        where.mkdir(parents=True)
        libgcc = self.tree / "libgcc"
        sfp = f"config/{self.cpu}/sfp-machine.h"
        self.libgcc_links = {
            "unwind.h": f"libgcc/{self.libgcc_headers['unwind_header']}",
            "md-unwind-support.h": f"libgcc/config/{self.libgcc_headers['md_unwind_header']}",
            "sfp-machine.h": f"libgcc/{sfp if (libgcc / sfp).is_file() else 'config/no-sfp-machine.h'}",
            "gthr-default.h": f"libgcc/{self.thread_header}"}
        for name, source in self.libgcc_links.items():
            if not (self.tree / source).is_file():
                fail(f"libgcc's {name} is linked from {source}, which the tree lacks")
            shutil.copyfile(self.tree / source, where / name)
        (where / "libgcc_tm.h").write_text("".join(
            f'#include "{libgcc}/config/{f}"\n' for f in self.libgcc_headers["tm_file"].split()))
        # GCC's build writes tconfig.h (gcc/mkconfig.sh), which the plugin
        # headers lack: for the target, auto-host.h and ansidecl.h.
        (where / "tconfig.h").write_text(
            "#ifndef GCC_TCONFIG_H\n#define GCC_TCONFIG_H\n#ifndef USED_FOR_TARGET\n"
            "# define USED_FOR_TARGET\n#endif\n#include \"auto-host.h\"\n#ifdef IN_GCC\n"
            "# include \"ansidecl.h\"\n#endif\n#endif\n")
        said = subprocess.run([self.compiler["c"], "-print-file-name=plugin"],
                              capture_output=True, text=True).stdout.strip()
        self.plugin_include = os.path.join(said, "include")
        if not os.path.isfile(os.path.join(self.plugin_include, "tm.h")):
            fail(f"{self.compiler['c']} has no plugin headers (tm.h), which libgcc's build "
                 "includes: install its gcc-N-plugin-dev package (tools/packages packages)")
        return where

    def libstdcxx_flags(self, directory, stem, c_source):
        """The flags of a libstdc++ object's compile line that decide what
        it includes: its directory's Makefile.am's language standard, and
        the -D and -I flags of its own rule there, with their variables'
        values."""
        text = (self.tree / directory / "Makefile.am").read_text().replace("\\\n", " ")
        assigned = dict(re.findall(r"^(\w+)\s*=[ \t]*(.*)$", text, re.M))
        installed = self.cxx_dirs[1]

        def expand(words, depth=0):
            if depth > 5:
                fail(f"{directory}/Makefile.am's variables do not end")
            words = words.replace("@glibcxx_cxx98_abi@", "0").replace(
                "$(glibcxx_builddir)/include", installed).replace(
                "$(toplevel_srcdir)", str(self.tree))
            return re.sub(r"\$\((\w+)\)", lambda m: expand(assigned.get(m.group(1), ""), depth + 1)
                          if m.group(1) in assigned else m.group(0), words)
        rule = re.search(rf"^{re.escape(stem)}(?:-lt)?\.(?:lo|s):[^\n]*\n\t\$\(LT(?:CXX)?COMPILE\)"
                         r"([^\n]*)", text, re.M)
        own = expand(rule.group(1)).split() if rule else []
        flags = [f for f in own if f.startswith(("-std=", "-D", "-I"))]
        if c_source:
            # C_INCLUDES: the build directory (its config.h), libiberty's
            # own and GCC's include/.
            flags += ["-DHAVE_CONFIG_H", f"-I{self.tree}/libiberty", f"-I{self.tree}/include"]
        elif not any(f.startswith("-std=") for f in flags):
            standard = re.search(r"-std=\S+", assigned.get("AM_CXXFLAGS", ""))
            if standard:
                flags.insert(0, standard.group(0))
        return flags

    def dependencies(self, build, objects):
        """{(directory, stem): [file]}: what each libgcc object's source
        includes (libgcc_dependencies), and each libstdc++ object's, as the
        compiler that built it lists it with its compile
        line's flags, the installed headers standing for the build's
        include directory: the tree's files relative to the tree (an
        installed header as the tree's file of the same bytes, one that the
        build writes as what it writes it from), others by their absolute
        paths, and what only the build has (config.h) under "build:"."""
        found = {}
        for stem in sorted(objects.pop("libgcc", ())):
            found[("libgcc", stem)] = self.libgcc_dependencies(build, stem)
        for directory, stems in sorted(objects.items()):
            for stem in sorted(stems):
                source = self.compiled[(directory, stem)]
                c_source = source.endswith(".c")
                command = [self.compiler["c" if c_source else "c++"], "-M", "-MG",
                           *([] if c_source else [
                               "-nostdinc++", *(f"-I{d}" for d in self.cxx_dirs),
                               f"-I{self.tree}/libstdc++-v3/libsupc++"]),
                           *self.libstdcxx_flags(directory, stem, c_source),
                           str(self.tree / source)]
                files = [f for path in listed(command, self.tree / directory)
                         for f in self.in_tree(path)]
                found[(directory, stem)] = list(dict.fromkeys(files))
        return found

    def libgcc_dependencies(self, build, stem):
        """What one libgcc object's source includes, as the compiler lists
        it with libgcc's INCLUDES and the defines of its rule: the build
        directory's files as what they are linked from, the tree's relative
        to the tree, the plugin headers and others by their absolute
        paths."""
        source, defines = self.compiled[("libgcc", stem)]
        here = os.path.dirname(source)
        command = [self.compiler["c"], "-M", "-MG", "-DIN_GCC", "-DIN_LIBGCC2",
                   "-fbuilding-libgcc", *defines,
                   f"-I{build}", f"-I{self.plugin_include}", f"-I{self.tree}/libgcc",
                   f"-I{self.tree / here}", f"-I{self.tree}/include", str(self.tree / source)]
        files = []
        for path in listed(command, build):
            if path.startswith(str(build) + "/"):
                name = os.path.relpath(path, build)
                if name in self.libgcc_links:
                    files.append(self.libgcc_links[name])
                continue
            if path.startswith(str(self.tree) + "/"):
                files.append(os.path.relpath(path, self.tree))
            elif os.path.isabs(path):
                files.append(path)
            else:
                files.append(f"build:{path}")
        return list(dict.fromkeys(files))

    def in_tree(self, path):
        """The tree's files for one file that the compiler read: itself, or
        for an installed libstdc++ header, the tree's file of the same
        bytes, or what include/Makefile.am writes it from. Each path is
        found once: every member reads most of them."""
        if path not in self.found_in_tree:
            self.found_in_tree[path] = self.find_in_tree(path)
        return self.found_in_tree[path]

    def find_in_tree(self, path):
        if not os.path.isabs(path):
            return [f"build:{path}"]
        if path.startswith(str(self.tree) + "/"):
            return [os.path.relpath(path, self.tree)]
        roots = [d + "/" for d in (*self.cxx_dirs, self.compiler_dir)]
        if not path.startswith(tuple(roots)):
            return [path]
        data = Path(path).read_bytes()
        same = [c for c in self.headers().get(os.path.basename(path), [])
                if (self.tree / c).read_bytes() == data]
        tail = os.path.relpath(path, next(r for r in roots if path.startswith(r)))
        if same:
            # Of several copies, the one at the same place under include/.
            return [next((c for c in same if c.endswith("/" + tail)), same[0])]
        # Where Debian's patches, which its build applies to GCC's source,
        # change a header, the installed one is the tree's of that place:
        # under include/ or libsupc++/, else in the OS's directory, else in
        # another directory that configure chose.
        named = self.headers().get(os.path.basename(path), [])

        def installed_as(path):
            # include/Makefile.am installs std/ and c_global/ at the top,
            # libsupc++'s at the top or in bits/, the rest as they are.
            for prefix, names in (("libstdc++-v3/include/std/", [""]),
                                  ("libstdc++-v3/include/c_global/", [""]),
                                  ("libstdc++-v3/libsupc++/", ["", "bits/"]),
                                  ("libstdc++-v3/include/", [""])):
                if path.startswith(prefix):
                    return [n + path[len(prefix):] for n in names]
            return []
        for placed in ([c for c in named if tail in installed_as(c)],
                       [c for c in named if os.path.dirname(c) == f"libstdc++-v3/config/{self.os_dir}"],
                       [c for c in named if os.path.dirname(c) in
                        {f"libstdc++-v3/{v}" for v in self.values.values()}]):
            if len(placed) == 1:
                return placed
        made = self.written_headers().get(os.path.basename(path))
        if made is None:
            # The compiler's own headers that are not libgcc's: GCC's
            # compiler sources, which this tree does not hold.
            if path.startswith(self.compiler_dir + "/"):
                return [path]
            fail(f"{path} is none of libstdc++'s files, and include/Makefile.am does not write it")
        return made

    def headers(self):
        """The tree's headers that libstdc++ installs or its build copies,
        by file name."""
        if not hasattr(self, "_headers"):
            self._headers = {}
            for base in ("libstdc++-v3/include", "libstdc++-v3/libsupc++", "libstdc++-v3/config",
                         "libgcc"):
                for directory, subdirs, names in os.walk(self.tree / base):
                    subdirs[:] = sorted(d for d in subdirs if d not in ("testsuite", "doc"))
                    for name in sorted(names):
                        self._headers.setdefault(name, []).append(
                            os.path.relpath(os.path.join(directory, name), self.tree))
        return self._headers

    def written_headers(self):
        """{name: [file]}: the headers that libstdc++'s include/Makefile.am
        writes, or links in under another name, with the tree's files that
        each is written from, as configure chose them."""
        if hasattr(self, "_written"):
            return self._written
        text = (self.tree / "libstdc++-v3" / "include" / "Makefile.am").read_text()
        written = {}
        for source, target in re.findall(r"\$\(LN_S\) \$\{glibcxx_srcdir\}/(\$\(\w+\)) ([\w+.-]+\.h)",
                                         text):
            written[target] = [f"libstdc++-v3/{self.substitute(source)}"]
        text = text.replace("\\\n", " ")
        for target, needs in re.findall(r"^\$\{host_builddir\}/([\w+.-]+):(.*)$", text, re.M):
            files = []
            for need in needs.split():
                need = need.replace("${toplevel_srcdir}/", "").replace(
                    "${glibcxx_srcdir}/", "libstdc++-v3/").replace(
                    "${thread_header}", self.thread_header)
                if need == "${CONFIG_HEADER}":
                    files.append("libstdc++-v3/config.h.in")
                elif (self.tree / need).is_file():
                    files.append(need)
            if files:
                written[target] = files
        self._written = written
        return written

    def sources(self, name, member):
        """(files, alternatives, how, directory): the source files of one
        member, as libgcc's or libstdc++'s build rules choose them."""
        if member is None or name in ("libgcc.a", "libgcc_eh.a"):
            return self.libgcc_sources(name, member)
        return self.libstdcxx_sources(name, member)

    def libgcc_sources(self, name, member):
        """A libgcc member's source, or a start file's (crtbegin.o)."""
        if member is None:
            stem = name.rsplit(".", 1)[0]
            if stem in self.libgcc_rules:
                self.compiled[("libgcc", stem)] = (self.libgcc_rules[stem],
                                                   self.libgcc_defines[stem])
                return [self.libgcc_rules[stem]], [], "libgcc/Makefile.in", "libgcc"
            return [], [], None, None
        stem = re.sub(r"^lt\d+-", "", member.rsplit(".", 1)[0])
        found = None
        if stem in self.lse:
            # t-lse: each operation, size and model of lse.S.
            op, size, model = stem.rsplit("_", 2)
            found = ([self.lse[stem]], f"libgcc/config/{self.cpu}/t-lse",
                     [f"-DL_{op}", f"-DSIZE={size}", f"-DMODEL={model}"])
        elif stem in self.libgcc_files:
            path, how = self.libgcc_files[stem]
            found = ([path], how, [])
        elif stem in self.libgcc2:
            found = (["libgcc/libgcc2.c"], f"libgcc2.c, compiled with -DL{stem}",
                     [f"-DL{stem}"])
        elif stem in self.libgcc_rules:
            found = ([self.libgcc_rules[stem]], "a libgcc Makefile rule",
                     self.libgcc_defines[stem])
        if found is None:
            return [], [], None, None
        files, how, defines = found
        self.compiled[("libgcc", stem)] = (files[0], defines)
        return files, [], how, "libgcc"

    def libstdcxx_sources(self, name, member):
        """A libstdc++ member's source: the first of its stem in the
        convenience libraries' order, or a later one where libtool renamed
        it (lt1-NAME.o)."""
        stem = re.sub(r"^lt\d+-", "", member.rsplit(".", 1)[0])
        renamed = re.match(r"lt\d+-", member) is not None
        candidates, places = [], []
        for directory in self.convenience_order():
            if (directory, stem) in self.libstdcxx_links:
                candidates.append(self.libstdcxx_links[(directory, stem)])
                places.append(directory)
                continue
            for extension in (".cc", ".c"):
                if (self.tree / directory / (stem + extension)).is_file():
                    candidates.append(f"{directory}/{stem}{extension}")
                    places.append(directory)
                    break
        chosen = candidates[1:] if renamed else candidates[:1]
        how = place = None
        if chosen:
            how = ("the first of its name in libstdc++'s convenience libraries"
                   if not renamed else "renamed by libtool, a later one of its name")
            if any(c in self.libstdcxx_links.values() for c in chosen):
                how += ", linked in by a $(LN_S) rule with configure's choices"
            if len(chosen) == 1:
                # The directory it is compiled in, whose rules give its flags.
                place = places[candidates.index(chosen[0])]
                self.compiled[(place, stem)] = chosen[0]
        else:
            chosen = list(dict.fromkeys(self.by_name().get(stem + ".cc", [])
                                        + self.by_name().get(stem + ".c", [])))
        missing = [c for c in chosen if not (self.tree / c).is_file()]
        if missing:
            fail(f"{name}({member}) is linked in from {', '.join(missing)}, which the tree lacks")
        if len(chosen) > 1:
            # Files of one stem in several places: which one a build takes
            # is not recorded, so all are read, and must agree.
            return [], chosen, "one of several files of its stem", None
        return chosen, [], how, place
