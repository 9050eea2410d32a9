#!/usr/bin/env python3
"""Fails when a source folder includes a header of a folder above it in the layering.

The layers live in scripts/layers.txt (lowest first, folders of one layer on one line). A folder
may include its own layer and the layers below it; within a layer the includes between folders
must not form a cycle. Edges we know about and mean to remove are listed, each with its reason, in
scripts/layering-allow.txt; an allowed edge that no longer exists is reported too, so the list
only ever shrinks.

Usage: check-layering.py [--root DIR] [--layers FILE] [--allow FILE]
(defaults: the repository holding this script, its scripts/layers.txt and
scripts/layering-allow.txt). Exit status 0 when clean, 1 on any problem.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def read_layers(path):
    """Returns {folder: layer index} and the layers as lists, lowest first."""
    layers, rank = [], {}
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            folders = line.split()
            for folder in folders:
                if folder in rank:
                    sys.exit(f"{path}:{n}: '{folder}' is placed twice")
                rank[folder] = len(layers)
            layers.append(folders)
    return rank, layers


def read_allow(path):
    """Returns {(from, to): (line number, reason)}."""
    allowed = {}
    if not os.path.exists(path):
        return allowed
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            m = re.match(r"^(\S+)\s*->\s*(\S+)\s*(?::\s*(.*))?$", line)
            if not m or not (m.group(3) or "").strip():
                sys.exit(f'{path}:{n}: expected "from -> to: reason", got: {line}')
            allowed[(m.group(1), m.group(2))] = (n, m.group(3).strip())
    return allowed


def scan(src):
    """Yields (file, line number, from folder, to folder) for each include between folders."""
    folders = set(os.listdir(src))
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, name)
            owner = os.path.relpath(path, src).split(os.sep)[0]
            with open(path, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1).split("/")[0]
                    if "/" in m.group(1) and target in folders and target != owner:
                        yield path, n, owner, target


def find_cycle(edges, nodes):
    """A cycle (list of folders, first repeated last) in the graph restricted to nodes, or None."""
    state = {}

    def visit(node, stack):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if nxt not in nodes:
                continue
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, stack)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(nodes):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--layers", default=None)
    parser.add_argument("--allow", default=None)
    args = parser.parse_args()
    layers_file = args.layers or os.path.join(args.root, "scripts", "layers.txt")
    allow_file = args.allow or os.path.join(args.root, "scripts", "layering-allow.txt")
    src = os.path.join(args.root, "src")
    # Reported paths are relative to the root, as a developer types them.
    show = lambda path: os.path.relpath(path, args.root)

    rank, layers = read_layers(layers_file)
    allowed = read_allow(allow_file)
    problems = []

    unplaced = sorted(d for d in os.listdir(src)
                      if os.path.isdir(os.path.join(src, d)) and d not in rank)
    for d in unplaced:
        problems.append(f"src/{d}: folder has no layer: add it to {show(layers_file)}")

    edges, seen = {}, set()
    for path, n, frm, to in scan(src):
        if frm not in rank or to not in rank:
            continue
        seen.add((frm, to))
        if (frm, to) in allowed:
            continue
        if rank[to] > rank[frm]:
            problems.append(f"{show(path)}:{n}: back-edge {frm} -> {to} "
                            f"({frm} is below {to} in {show(layers_file)})")
        elif rank[to] == rank[frm]:
            edges.setdefault(frm, {}).setdefault(to, (path, n))

    for layer in layers:
        cycle = find_cycle(edges, set(layer))
        if cycle:
            where = "; ".join(f"{show(edges[a][b][0])}:{edges[a][b][1]} ({a} -> {b})"
                              for a, b in zip(cycle, cycle[1:]))
            problems.append(f"cycle in layer '{' '.join(layer)}': "
                            f"{' -> '.join(cycle)}: {where}")

    for (frm, to), (n, _) in sorted(allowed.items(), key=lambda kv: kv[1][0]):
        if (frm, to) not in seen:
            problems.append(f"{show(allow_file)}:{n}: allowed edge {frm} -> {to} no longer exists: "
                            f"delete its line")

    for p in problems:
        print(p)
    if problems:
        print(f"layering: {len(problems)} problem(s)")
        return 1
    print(f"layering: clean ({len(allowed)} allowed edge(s) in {show(allow_file)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
