# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""Debian's source packages: fetched with apt at the version linked (or the
newest revision of its upstream version), checked against their .dsc,
unpacked once and kept in a cache, refused where a file has changed.
"""

import hashlib
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

from debian import deb822
from debian.debian_support import Version

from . import ROOT, fail
from .record import without_epoch


# --- the sources ------------------------------------------------------------

def upstream_of(version):
    return without_epoch(version).rsplit("-", 1)[0]


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def check_dsc_files(downloads, dsc):
    """Fails unless every file that the .dsc lists matches its checksum."""
    try:
        with open(downloads / dsc, encoding="utf-8") as file:
            listed = deb822.Dsc(file).get("Checksums-Sha256")
    except (OSError, ValueError) as error:
        fail(f"{downloads / dsc} cannot be read: {error}")
    if not listed:
        fail(f"{downloads / dsc} lists no Checksums-Sha256")
    for entry in listed:
        path = downloads / entry["name"]
        if not path.is_file() or sha256(path) != entry["sha256"]:
            fail(f"{path} is not the file that {dsc} lists (SHA-256 {entry['sha256']}); "
                 f"remove it to fetch it again")


def unpack(downloads, dsc, where, *options):
    """Unpacks a source package once dpkg-source's own check of the files
    that its .dsc lists passes. apt checked the .dsc against the archive's
    signed index, so the .dsc's own signature, whose key only
    debian-keyring holds, is not what is asked of it."""
    done = subprocess.run(["dpkg-source", *options, "-x", dsc, str(where)], cwd=downloads,
                          capture_output=True, text=True)
    if done.returncode != 0:
        said = [line for line in done.stderr.splitlines() if "error" in line] or done.stderr.splitlines()
        fail(f"dpkg-source does not unpack {downloads / dsc}: {said[-1] if said else 'it failed'}; "
             f"remove its files to fetch them again")


def tree_state(where):
    """Every file and link under `where`, with its SHA-256 or its target."""
    state = {}
    for top, dirs, files in os.walk(where):
        dirs.sort()
        for name in sorted(files) + [d for d in dirs if os.path.islink(os.path.join(top, d))]:
            path = os.path.join(top, name)
            relative = os.path.relpath(path, where)
            if relative == MANIFEST:
                continue
            state[relative] = ("-> " + os.readlink(path)) if os.path.islink(path) else sha256(path)
    return state


# What a tree held when it was unpacked, written last, so that a tree
# without it is unpacked again.
MANIFEST = ".unpacked"


# The parts of GCC's upstream tarball that are read: the libraries, and
# config.sub, which names the target as GCC's configure does.
GCC_PARTS = ["*/libgcc/*", "*/libstdc++-v3/*", "*/libiberty/*", "*/include/*",
             "*/COPYING.RUNTIME", "*/config.sub"]


class Sources:
    """Debian source packages, fetched once into a cache and unpacked."""

    def __init__(self, cache):
        self.cache = Path(cache)
        self.apt = self.cache / "apt"
        self.options = None
        self.trees = {}

    def apt_options(self):
        if self.options is None:
            script = ROOT / "packaging" / "fetch-debian-sources.py"
            subprocess.run([sys.executable, str(script), "--update-only", str(self.apt), "-"],
                           check=True)
            self.options = json.loads((self.apt / "options.json").read_text())
        return self.options

    def versions(self, name):
        shown = subprocess.run(["apt-cache", *self.apt_options(), "showsrc", name],
                               capture_output=True, text=True)
        return sorted({line.split(":", 1)[1].strip() for line in shown.stdout.splitlines()
                       if line.startswith("Version:")})

    def candidates(self, name, version):
        """The version linked, then the other revisions of its upstream
        version that the archive lists, newest first."""
        same = [v for v in self.versions(name)
                if upstream_of(v) == upstream_of(version) and v != version]
        return [version] + sorted(same, key=Version, reverse=True)

    def fetch(self, name, version):
        """The version read, and its tree: the one linked, or where the
        archive cannot give it, the newest revision of the same upstream
        version that it gives."""
        tried = []
        for candidate in self.candidates(name, version):
            tree = self.tree(name, candidate, tried)
            if tree is not None:
                return candidate, tree
        fail(f"the archive gives no source package {name} of upstream version "
             f"{upstream_of(version)}: " + "; ".join(tried))

    def unpatched(self, name, version):
        return self.trees[(name, version)].parent / "unpatched"

    def tree(self, name, version, tried):
        """The unpacked source, Debian's patches applied; None where the
        archive does not give it, and why in `tried`."""
        key = (name, version)
        if key in self.trees:
            return self.trees[key]
        plain = without_epoch(version)
        where = self.cache / f"{name}_{plain}"
        dsc = f"{name}_{plain}.dsc"
        try:
            unpacked = json.loads((where / MANIFEST).read_text())
        except (OSError, ValueError):
            unpacked = None
        if (not isinstance(unpacked, dict) or "files" not in unpacked
                or unpacked.get("parts") != GCC_PARTS):
            if not self.unpack_anew(name, version, where, tried):
                return None
        else:
            self.check_cached(where, unpacked, dsc)
        self.trees[key] = where / "upstream"
        return self.trees[key]

    def unpack_anew(self, name, version, where, tried):
        """Downloads the source package and unpacks it into `where`, after
        dpkg-source's check; False where the archive does not give it."""
        plain = without_epoch(version)
        downloads = self.cache / "downloads"
        dsc = f"{name}_{plain}.dsc"
        shutil.rmtree(where, ignore_errors=True)
        downloads.mkdir(parents=True, exist_ok=True)
        got = subprocess.run(["apt-get", *self.apt_options(), "source", "--download-only",
                              "--only-source", "-qq", f"{name}={version}"], cwd=downloads,
                             capture_output=True, text=True)
        if got.returncode == 0 and not (downloads / f"{name}_{plain}.dsc").is_file():
            got.returncode, got.stderr = 1, f"E: apt-get gave no {name}_{plain}.dsc"
        if got.returncode != 0:
            said = [line for line in got.stderr.splitlines() if line.startswith("E:")]
            tried.append(f"{version}: {said[0] if said else 'apt-get failed'}")
            return False
        where.mkdir(parents=True)
        unpack(downloads, dsc, where / "tree")
        # GCC's upstream source is a tarball inside Debian's.
        nested = sorted((where / "tree").glob("gcc-*-dfsg.tar.*"))
        if nested:
            subprocess.run(["tar", "-xf", str(nested[0]), "-C", str(where),
                            "--wildcards", *GCC_PARTS], check=True)
            upstream = sorted(p for p in where.iterdir() if p.name.startswith("gcc-")
                              and p.is_dir())
            os.symlink(upstream[0].name, where / "upstream")
            os.symlink(upstream[0].name, where / "unpatched")
        else:
            os.symlink("tree", where / "upstream")
            # Where Debian's changes remove a file that an older
            # revision still had, the upstream source has it.
            unpack(downloads, dsc, where / "unpatched", "--skip-patches")
        (where / MANIFEST).write_text(json.dumps(
            {"dsc": dsc, "parts": GCC_PARTS, "files": tree_state(where)}, indent=0) + "\n")
        return True

    def check_cached(self, where, unpacked, dsc):
        """Fails where a cached tree is not as it was unpacked, or its
        downloads no longer match their .dsc."""
        downloads = self.cache / "downloads"
        # What was read before is read again only as it was unpacked.
        check_dsc_files(downloads, unpacked.get("dsc", dsc))
        now = tree_state(where)
        was = unpacked["files"]
        changed = sorted(set(now) ^ set(was) | {f for f in set(now) & set(was) if now[f] != was[f]})
        if changed:
            fail(f"the cached source {where} is not as it was unpacked from {dsc}: "
                 + ", ".join(changed[:10]) + (f" and {len(changed) - 10} more" if len(changed) > 10 else "")
                 + f"; remove {where} to unpack it again")
