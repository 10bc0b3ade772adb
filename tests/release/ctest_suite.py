# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT
"""The tests that ctest lists for a build directory, and their verdicts.

ctest is the one place that knows the suite: which tests there are, their
commands and the properties that decide a verdict. This reads them off
`ctest --show-only=json-v1`, so that a check can run the same tests without
ctest in between: under conditions that ctest itself does not survive, or
on another machine. A property that would change a verdict and that this
does not know stops it, rather than being passed over.
"""

import json
import re
import subprocess
from dataclasses import dataclass, field

# Properties that decide nothing about a verdict, or that only ctest's own
# scheduling reads.
_IGNORED = {"LABELS", "PROCESSORS", "RUN_SERIAL", "COST", "_BACKTRACE_TRIPLES", "DEPENDS",
            "RESOURCE_LOCK"}


@dataclass
class Test:
    name: str
    command: list
    directory: str
    environment: dict = field(default_factory=dict)
    timeout: float = 1500.0
    skip_code: int = None
    skip_patterns: list = field(default_factory=list)
    pass_patterns: list = field(default_factory=list)
    fail_patterns: list = field(default_factory=list)
    will_fail: bool = False

    def verdict(self, status, output):
        """passed, failed or skipped, as ctest would judge this test's run
        that ended with `status` (None: timed out) and printed `output`."""
        if status is None:
            return "failed"
        if self.skip_code is not None and status == self.skip_code:
            return "skipped"
        if any(re.search(p, output) for p in self.skip_patterns):
            return "skipped"
        if self.pass_patterns:
            passed = any(re.search(p, output) for p in self.pass_patterns)
        else:
            passed = status == 0
        if any(re.search(p, output) for p in self.fail_patterns):
            passed = False
        if self.will_fail:
            passed = not passed
        return "passed" if passed else "failed"


def _listed(value):
    return value if isinstance(value, list) else [value]


def tests(build):
    """Every test ctest lists for `build`, in ctest's order."""
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    found = []
    for entry in json.loads(listing)["tests"]:
        if "command" not in entry:
            raise SystemExit(f"ctest_suite: {entry['name']} has no command: it was not built")
        test = Test(entry["name"], entry["command"], build)
        for prop in entry.get("properties", []):
            name, value = prop["name"], prop["value"]
            if name == "WORKING_DIRECTORY":
                test.directory = value
            elif name == "TIMEOUT":
                test.timeout = float(value)
            elif name == "ENVIRONMENT":
                test.environment = dict(v.split("=", 1) for v in _listed(value))
            elif name == "SKIP_RETURN_CODE":
                test.skip_code = int(value)
            elif name == "SKIP_REGULAR_EXPRESSION":
                test.skip_patterns = _listed(value)
            elif name == "PASS_REGULAR_EXPRESSION":
                test.pass_patterns = _listed(value)
            elif name == "FAIL_REGULAR_EXPRESSION":
                test.fail_patterns = _listed(value)
            elif name == "WILL_FAIL":
                test.will_fail = bool(value)
            elif name not in _IGNORED:
                raise SystemExit(f"ctest_suite: {test.name} has property {name}, "
                                 "which this reader does not know how to honour")
        found.append(test)
    if not found:
        raise SystemExit(f"ctest_suite: ctest lists no test in {build}")
    return found
