#!/usr/bin/env python3
"""Prints the include cycles among the modules of one folder of the tree.

A module is a header and its source taken as a pair (kit/input.h and
kit/input.cpp are the module kit/input); tests (*_test.cpp) and test
fixtures (*_test_*.h, *_fixture.h) are left out, since nothing includes them
but other tests. An edge a -> b means a's header or source includes b's
header. Sub-folders count as part of the folder (kit/drop/door_sys is a
module of kit).

Usage: tools/include_graph.py [FOLDER ...]      (default: kit)
       tools/include_graph.py --edges FOLDER    (also lists every edge)

Prints each strongly connected group of more than one module with one
shortest cycle through its members, and "no cycle" when there is none.
Exits 1 when a cycle is found, so a check can call it.
"""

import os
import re
import sys
from collections import deque

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def is_test(path):
    name = os.path.basename(path)
    return (name.endswith("_test.cpp") or "_test_" in name
            or name.endswith("_fixture.h") or name == "main.cpp")


def modules(root, folder):
    """Returns {module: [files]} for the headers and sources under folder."""
    found = {}
    for dirpath, _, names in os.walk(os.path.join(root, folder)):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(dirpath, name), root)
            if is_test(path):
                continue
            found.setdefault(os.path.splitext(path)[0], []).append(path)
    return found


def edges(root, mods):
    graph = {m: set() for m in mods}
    for mod, files in mods.items():
        for path in files:
            with open(os.path.join(root, path), encoding="utf-8",
                      errors="replace") as f:
                for inc in INCLUDE.findall(f.read()):
                    target = os.path.splitext(inc)[0]
                    if target in mods and target != mod:
                        graph[mod].add(target)
    return graph


def strong_groups(graph):
    """Tarjan's strongly connected components, iteratively."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = [0]
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return groups


def shortest_cycle(graph, group):
    """One shortest cycle through the group's first member, inside the group."""
    members = set(group)
    start = group[0]
    came_from = {start: None}
    queue = deque([start])
    while queue:
        node = queue.popleft()
        for child in sorted(graph[node]):
            if child not in members:
                continue
            if child == start:
                path = [node]
                while came_from[path[-1]] is not None:
                    path.append(came_from[path[-1]])
                return list(reversed(path)) + [start]
            if child not in came_from:
                came_from[child] = node
                queue.append(child)
    return [start]


def main(argv):
    show_edges = "--edges" in argv
    folders = [a for a in argv if not a.startswith("--")] or ["kit"]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found_cycle = False
    for folder in folders:
        mods = modules(root, folder.rstrip("/"))
        graph = edges(root, mods)
        if show_edges:
            for mod in sorted(graph):
                for target in sorted(graph[mod]):
                    print(f"{mod} -> {target}")
        groups = strong_groups(graph)
        if not groups:
            print(f"{folder}: {len(mods)} modules, no cycle")
            continue
        found_cycle = True
        print(f"{folder}: {len(mods)} modules, {len(groups)} cyclic group(s)")
        for group in sorted(groups, key=len, reverse=True):
            print(f"  group of {len(group)}: {' '.join(group)}")
            print(f"    e.g. {' -> '.join(shortest_cycle(graph, group))}")
    return 1 if found_cycle else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
