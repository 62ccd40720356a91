#!/usr/bin/env python3
"""Holds the production sources' #include graph to the layers of the code.

    tools/check_layers.py [SOURCE_DIR]

Every `#include "folder/file.h"` in platform/, runtime/, the subsystems,
data/ and show/ must point at its own folder or at a folder below it
(ALLOWED), and no module (a file's .h and .cpp together) may reach itself
again through the modules it includes. Prints each arrow that runs the wrong
way and each circle, and exits 1 when there is any; 0 when the graph is clean.
"""
import os
import re
import sys

# What each folder may include besides itself. data/ holds tables that any
# layer may read, and reads nothing above the spine.
SPINE = {"platform", "runtime", "data"}
ALLOWED = {
    "platform": set(),
    "data": {"runtime"},
    "runtime": {"platform", "data"},
    "music": SPINE,
    "textures": SPINE,
    "screen": SPINE,
    "text": SPINE,
    "scenes": SPINE | {"textures"},  # the scenes draw with the generated textures
    "show": SPINE | {"music", "textures", "screen", "text", "scenes"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def modules(root):
    """{module: set of included modules}, a module being a path without its extension."""
    graph = {}
    for folder in ALLOWED:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(base, name), root)
                module = os.path.splitext(path)[0]
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    text = f.read()
                edges = graph.setdefault(module, set())
                for target in INCLUDE.findall(text):
                    if "/" in target:  # generated headers (the version) have no folder
                        edges.add((os.path.splitext(target)[0], path))
    return graph


def folder_of(module):
    return module.split("/", 1)[0]


def wrong_arrows(graph):
    found = []
    for module, edges in sorted(graph.items()):
        for target, path in sorted(edges):
            here, there = folder_of(module), folder_of(target)
            if there != here and there not in ALLOWED[here]:
                found.append(f"{path} includes {target}.h: {here}/ may not include {there}/")
    return found


def circles(graph):
    """Strongly connected components of more than one module (Tarjan's)."""
    succ = {m: sorted({t for t, _ in e if t != m and t in graph}) for m, e in graph.items()}
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in succ[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                out.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(succ):
        if v not in index:
            visit(v)
    return sorted(out)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    graph = modules(root)
    problems = wrong_arrows(graph)
    problems += ["circle: " + " <-> ".join(c) for c in circles(graph)]
    for line in problems:
        print(line)
    if problems:
        return 1
    print(f"{len(graph)} modules, every include runs down the layers, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
