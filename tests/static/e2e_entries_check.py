"""Checks that the end-to-end entries registered with ctest run every test
case of tests/e2e exactly once: a long suite is split into entries by case or
by class (tests/e2e/CMakeLists.txt), and a filter that misses a case, or two
that both take it, would go unnoticed in a green run.

Usage: e2e_entries_check.py BUILD_DIR E2E_DIR   or   e2e_entries_check.py --self-test
"""

import ast
import fnmatch
import json
import subprocess
import sys
from pathlib import Path


def suite_cases(module, source):
    """The full names (module.Class.test) that unittest loads from a suite's source:
    every class with test methods, its own or those of a class of the same file it derives from."""
    classes = {}
    for node in ast.parse(source).body:
        if isinstance(node, ast.ClassDef):
            methods = [item.name for item in node.body
                       if isinstance(item, ast.FunctionDef) and item.name.startswith("test")]
            bases = [base.id for base in node.bases if isinstance(base, ast.Name)]
            classes[node.name] = (methods, bases)

    def methods_of(name):
        methods, bases = classes[name]
        inherited = [m for base in bases if base in classes for m in methods_of(base)]
        return sorted(set(methods + inherited))

    return {f"{module}.{name}.{method}" for name in classes for method in methods_of(name)}


def entry_filter(command):
    """The module and the -k patterns of an entry's command line: ... -m unittest -v [-k P]... MODULE."""
    args = command[command.index("unittest") + 1:]
    patterns, module = [], None
    i = 0
    while i < len(args):
        if args[i] == "-k":
            patterns.append(args[i + 1])
            i += 2
            continue
        if not args[i].startswith("-"):
            module = args[i]
        i += 1
    return module, patterns


def selected(names, patterns):
    """What unittest's -k takes: a pattern without a wildcard matches as a substring."""
    if not patterns:
        return set(names)
    globs = [p if "*" in p else f"*{p}*" for p in patterns]
    return {name for name in names if any(fnmatch.fnmatchcase(name, g) for g in globs)}


def problems(entries, suites):
    """entries: {entry name: (module, patterns)}; suites: {module: set of full case names}."""
    found = []
    taken = {}
    for entry, (module, patterns) in sorted(entries.items()):
        if module not in suites:
            found.append(f"{entry}: runs {module!r}, which is no suite of tests/e2e")
            continue
        cases = selected(suites[module], patterns)
        if not cases:
            found.append(f"{entry}: its filter {patterns} takes no case of {module}")
        for case in cases:
            taken.setdefault(case, []).append(entry)
    for module, cases in sorted(suites.items()):
        for case in sorted(cases):
            owners = taken.get(case, [])
            if not owners:
                found.append(f"{case}: no entry runs it")
            elif len(owners) > 1:
                found.append(f"{case}: run by {len(owners)} entries, {', '.join(sorted(owners))}")
    return found


def registered_entries(build_dir):
    # Asked in the end-to-end folder: ctest writes a log of its own wherever it
    # runs, and at the top it would replace the log of the run this check is in.
    listing = subprocess.run(["ctest", "--test-dir", str(Path(build_dir) / "tests" / "e2e"),
                              "--show-only=json-v1", "-L", "^e2e$"],
                             capture_output=True, text=True, check=True).stdout
    return {test["name"]: entry_filter(test["command"]) for test in json.loads(listing)["tests"]}


def e2e_suites(e2e_dir):
    return {path.stem: suite_cases(path.stem, path.read_text())
            for path in sorted(Path(e2e_dir).glob("test_*.py"))}


SELF_TEST_SUITE = '''
class SetUpOnlyTestCase(Base):
    def helper(self): pass
class First(SetUpOnlyTestCase):
    def test_one(self): pass
    def test_two(self): pass
class Second(SetUpOnlyTestCase):
    def test_one(self): pass
'''


def self_test():
    suites = {"test_s": suite_cases("test_s", SELF_TEST_SUITE),
              "test_t": {"test_t.T.test_x"}}
    assert suites["test_s"] == {"test_s.First.test_one", "test_s.First.test_two",
                                "test_s.Second.test_one"}, suites["test_s"]
    whole = {"e2e.s": ("test_s", []), "e2e.t": ("test_t", [])}
    by_class = {"e2e.s.First": ("test_s", ["*.First.*"]), "e2e.s.Second": ("test_s", ["*.Second.*"]),
                "e2e.t": ("test_t", [])}
    assert problems(whole, suites) == [], problems(whole, suites)
    assert problems(by_class, suites) == [], problems(by_class, suites)
    # Planted faults, each of which must be named.
    faults = {
        "a case that no entry runs": ({"e2e.s.two": ("test_s", ["*.test_two"]), "e2e.t": ("test_t", [])},
                                      "test_s.First.test_one: no entry runs it"),
        "a case run twice": ({"e2e.s": ("test_s", []), "e2e.s.one": ("test_s", ["*.test_one"]),
                              "e2e.t": ("test_t", [])}, "run by 2 entries"),
        "an entry of a base class": ({**by_class, "e2e.s.SetUpOnlyTestCase":
                                      ("test_s", ["*.SetUpOnlyTestCase.*"])}, "takes no case"),
        "a suite that is gone": ({**whole, "e2e.u": ("test_u", [])}, "no suite of tests/e2e"),
    }
    for what, (entries, expected) in faults.items():
        found = problems(entries, suites)
        assert any(expected in line for line in found), f"{what} went unnoticed: {found}"
    # -k without a wildcard is a substring, as unittest takes it.
    assert selected(suites["test_s"], ["Second"]) == {"test_s.Second.test_one"}
    assert entry_filter(["sh", "b", "python3", "-m", "unittest", "-v", "-k", "*.X.*", "test_m"]) == \
        ("test_m", ["*.X.*"])
    print("the entry check finds each planted fault")


def main():
    if sys.argv[1:] == ["--self-test"]:
        self_test()
        return 0
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    found = problems(registered_entries(sys.argv[1]), e2e_suites(sys.argv[2]))
    for line in found:
        print(line)
    if found:
        return 1
    print("every end-to-end case runs in exactly one entry")
    return 0


if __name__ == "__main__":
    sys.exit(main())
