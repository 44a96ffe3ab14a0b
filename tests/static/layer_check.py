#!/usr/bin/env python3
"""Keeps the program's folders in layers. LAYERS below is the order, from the
bottom up: a file may include files of its own folder and of the folders
below it, nothing above. No files may include each other in a circle either;
a header and the .cpp of the same name count as one, since they use each
other's names.

Usage: layer_check.py [SOURCE_DIR]     checks the tree (default: this repository)
       layer_check.py --self-test      checks the check on small trees of its own
"""
import re
import sys
import tempfile
from pathlib import Path

# Bottom up. Each folder may include only itself and the folders before it.
LAYERS = ("res", "keys", "render", "input", "app")
# Top-level folders that are not the program.
NOT_PROGRAM = {"tests", "tools", "cmake", "docs", "dist"}
SOURCE_SUFFIXES = {".h", ".cpp", ".rc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def program_files(root):
    """Every source file of the program, and any C++ file outside the layers."""
    files, strays = [], []
    for top in sorted(p for p in root.iterdir() if p.is_dir()):
        if top.name.startswith(".") or top.name in NOT_PROGRAM or (top / "CMakeCache.txt").exists():
            continue
        for path in sorted(top.rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                (files if top.name in LAYERS else strays).append(path.relative_to(root))
    return files, strays


def resolve(root, includer, quote, name):
    """The repository file an include names, relative to the root; None for a system header."""
    # As the compiler looks: a quoted name first beside the includer, then from the root.
    bases = ([root / includer.parent] if quote == '"' else []) + [root]
    for base in bases:
        path = (base / name).resolve()
        if path.is_file() and path.is_relative_to(root.resolve()):
            return path.relative_to(root.resolve())
    return None


def module(path):
    """A header and its source file are one piece: keys/key_table."""
    return path.with_suffix("").as_posix()


def circles(edges):
    """The strongly connected groups of more than one module (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def check(root):
    """The problems of the tree at root, one line each; none when it keeps its layers."""
    root = Path(root)
    problems = []
    files, strays = program_files(root)
    for stray in strays:
        problems.append(f"{stray.as_posix()}: in {stray.parts[0]}/, which is no layer of {LAYERS}")
    edges, why = {}, {}
    for path in files:
        layer = LAYERS.index(path.parts[0])
        text = (root / path).read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, name = match.groups()
            target = resolve(root, path, quote, name)
            where = f"{path.as_posix()}:{number}"
            if target is None:
                if quote == '"':
                    problems.append(f"{where}: includes {name}, which is no file of the tree")
                continue
            folder = target.parts[0] if len(target.parts) > 1 else ""
            if folder not in LAYERS:
                problems.append(f"{where}: includes {target.as_posix()}, which is in no layer")
                continue
            if LAYERS.index(folder) > layer:
                problems.append(f"{where}: includes {target.as_posix()}: "
                                f"{folder}/ is above {path.parts[0]}/")
            if module(target) != module(path):
                edges.setdefault(module(path), set()).add(module(target))
                why.setdefault((module(path), module(target)), where)
    for group in circles(edges):
        path = shortest_circle(group, edges)
        ties = [f"{why[(a, b)]} includes {b}" for a, b in zip(path, path[1:])]
        problems.append(f"circle of includes between {', '.join(group)}: "
                        f"{' -> '.join(path)} ({'; '.join(ties)})")
    return problems


def shortest_circle(group, edges):
    """One shortest way round a group, from its first module back to it."""
    start, members = group[0], set(group)
    came_from, queue = {}, [start]
    while queue:
        node = queue.pop(0)
        for target in sorted(edges.get(node, ())):
            if target == start:
                path = [node]
                while path[-1] != start:
                    path.append(came_from[path[-1]])
                return path[::-1] + [start]
            if target in members and target not in came_from:
                came_from[target] = node
                queue.append(target)
    return [start]


def self_test():
    """The check on small trees: a clean one passes, each planted fault is named."""
    clean = {
        "res/ids.h": "#define ID 1\n",
        "res/app.rc": '#include "ids.h"\n',
        "keys/table.h": '#include <windows.h>\n#include "res/ids.h"\n',
        "keys/table.cpp": '#include "keys/table.h"\n',
        "render/face.h": '#include "keys/table.h"\n',
        "render/face.cpp": '#include "render/face.h"\n#include "res/ids.h"\n',
        "input/press.h": '#include "render/face.h"\n',
        "input/press.cpp": '#include "input/press.h"\n',
        "app/main.cpp": '#include "input/press.h"\n#include "app/window.h"\n',
        "app/window.h": "#pragma once\n",
        "tests/unit/t.cpp": '#include "app/window.h"\n',
    }
    cases = [
        ("a clean tree", {}, []),
        ("an include one layer up",
         {"input/hook.h": "#pragma once\n", "render/face.cpp": '#include "input/hook.h"\n'},
         ["render/face.cpp:1: includes input/hook.h: input/ is above render/"]),
        ("an include to the top", {"keys/table.cpp": '#include "app/window.h"\n'},
         ["keys/table.cpp:1: includes app/window.h: app/ is above keys/"]),
        ("an include up from a header, by angle brackets",
         {"keys/table.h": "#include <input/press.h>\n"},
         ["keys/table.h:1: includes input/press.h: input/ is above keys/",
          "circle of includes between input/press, keys/table, render/face"]),
        ("an include up through a relative path", {"keys/table.h": '#include "../app/window.h"\n'},
         ["keys/table.h:1: includes app/window.h: app/ is above keys/"]),
        ("resources including code", {"res/app.rc": '#include "keys/table.h"\n'},
         ["res/app.rc:1: includes keys/table.h: keys/ is above res/"]),
        ("a folder outside the layers", {"util/x.h": "#pragma once\n"},
         ["util/x.h: in util/, which is no layer"]),
        ("an include of a missing file", {"app/window.h": '#include "app/gone.h"\n'},
         ["app/window.h:1: includes app/gone.h, which is no file"]),
        ("two files that include each other",
         {"keys/other.h": '#include "keys/table.h"\n', "keys/table.cpp": '#include "keys/other.h"\n'},
         ["circle of includes between keys/other, keys/table: "
          "keys/other -> keys/table -> keys/other"]),
        ("a circle of three through a header and its source",
         {"app/a.h": "", "app/a.cpp": '#include "app/b.h"\n', "app/b.h": '#include "app/c.h"\n',
          "app/c.h": "", "app/c.cpp": '#include "app/a.h"\n'},
         ["circle of includes between app/a, app/b, app/c: app/a -> app/b -> app/c -> app/a"]),
    ]
    failures = 0
    for name, changes, expected in cases:
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            for path, text in {**clean, **changes}.items():
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text(text)
            found = check(root)
        ok = len(found) == len(expected) and all(
            any(line.startswith(want) for line in found) for want in expected)
        print(f"{'ok  ' if ok else 'FAIL'} {name}")
        if not ok:
            failures += 1
            print("     expected:", expected, "\n     found:", found)
    return failures == 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parents[2]
    problems = check(root)
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} break(s) of the layers {' < '.join(LAYERS)}")
        return 1
    print(f"layers kept: {' < '.join(LAYERS)}, no circles")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
