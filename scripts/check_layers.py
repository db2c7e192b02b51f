#!/usr/bin/env python3
"""Checks that the project's #include arrows point one way.

    scripts/check_layers.py [BUILD_DIR]

Every source file of the tree is read; each #include is resolved the way the compiler resolves
it, with the include paths of the build's compile_commands.json (BUILD_DIR defaults to build/).
A file may include its own folder's files and those of the folders its folder may use (the
table LAYERS below, read transitively). The check fails, naming the file and line, on an
include that points up or sideways, on library code that includes test code, and on a cycle
between folders. Exit status 0 when the tree keeps to the layers, 1 when it does not.
"""

import json
import os
import re
import shlex
import sys
from collections import defaultdict

# Folder -> the folders it may use directly; a folder may also use everything those may use.
# A file belongs to the longest folder that prefixes its path. Lower layers come first.
LAYERS = {
    # Libraries, bottom up.
    "base/core": [],  # the base library's lowest piece, linked by the log service too
    "log": ["base/core"],
    "base": ["log"],
    "lang": ["base"],  # the public header uses the base library's types
    "imgfmt": ["base", "log"],
    "platform/usbsim": [],
    "platform/twain": ["base", "log"],  # TWAIN types, container kit, memory entry points
    # The TWAIN manager, with its fake source and probe program, on the TWAIN kit.
    "platform/twain_dsm": ["platform/twain", "base", "log"],
    "platform/winmsg": ["base", "log"],  # the window-message layer
    "platform/smb": [],  # the thin layer over Samba's client library
    # Whether the platform Qt would start can show windows, asked before a library makes an
    # application object of its own.
    "platform/qtdisplay": ["log"],
    # The dialog kit on the window-message layer (its Qt back end a plug-in beside it).
    "platform/dialogkit": ["platform/winmsg", "platform/qtdisplay"],
    # The OCR manager and its engine adapters, below the driver, whose pipeline asks it for the
    # text direction of pages.
    "ocr": ["imgfmt", "base", "log", "lang"],
    # The driver's public header and the product constants the simulator shares.
    "driver/include": [],
    "driver/products": [],
    # Inside the driver.
    "driver/api/status": ["driver/include", "lang"],
    "driver/api/util": ["driver/api/status", "imgfmt", "log", "base/core"],  # and those below
    "driver/api/usb": ["driver/api/util", "platform/usbsim"],
    "driver/imgproc": ["driver/api/util"],  # the pipeline's call table and parameter records
    "driver/imgproc/decode": ["driver/api/util"],
    "driver/imgproc/steps": ["driver/api/util"],
    "driver/imgproc/steps/geometry": ["driver/imgproc/steps"],
    "driver/imgproc/pipeline": [
        "driver/imgproc",
        "driver/imgproc/decode",
        "driver/imgproc/steps/geometry",
        "driver/products",
        "ocr",
    ],
    "driver/scanner/options": ["driver/api/util", "driver/products"],
    "driver/scanner": [
        "driver/scanner/options", "driver/imgproc", "driver/imgproc/decode", "driver/api/usb",
    ],
    "driver/families": ["driver/scanner"],
    "driver/families/t72": ["driver/families"],
    "driver/families/t74": ["driver/families"],
    "driver/families/t81": ["driver/families"],
    "driver/families/t86": ["driver/families"],
    "driver/api/manager": [
        "driver/families/t72", "driver/families/t74", "driver/families/t81", "driver/families/t86",
    ],
    # The simulator: its device framework, the device families it plays (which know only the
    # driver's product constants), the model table over them, and the program.
    "devsim/pages": [],
    "devsim/include": ["platform/usbsim"],
    "devsim/t72": ["devsim/include", "devsim/pages", "driver/products"],
    "devsim/t74": ["devsim/include", "devsim/pages", "driver/products"],
    "devsim/t81": ["devsim/include", "driver/products"],
    "devsim/t86": ["devsim/include", "devsim/pages", "driver/products"],
    "devsim/src": ["devsim/t72", "devsim/t74", "devsim/t81", "devsim/t86"],
    "devsim": ["devsim/src"],
    # The access layer's public headers, which the data source uses too.
    "access/include": [],
    # The access layer sees the driver only through its public header, and the product
    # constants for matching the devices the driver lists against a requested device; it pumps
    # its callers' window messages through the message layer.
    "access": [
        "access/include", "driver/include", "driver/products", "base", "log", "lang",
        "platform/winmsg", "platform/dialogkit",
    ],
    # The TWAIN data source, on the TWAIN kit and the window messages, with the dialog kit's
    # boxes; it sees the access layer only through the layer's public headers (and loads the
    # layer itself at run time).
    "twainds": [
        "platform/twain", "platform/winmsg", "platform/dialogkit", "base", "log", "lang",
        "access/include",
    ],
    # The settings user interface library: the access layer's public headers give the records
    # and callbacks at its boundary; it mirrors its windows in the message layer.
    "settingsui": ["access/include", "base", "log", "lang", "platform/winmsg", "platform/twain",
                   "platform/qtdisplay"],
    # The TWAIN client bridge: the TWAIN kit and the manager's messages through the message
    # layer; the images it hands out are the base library's.
    "twainbridge": ["platform/twain", "platform/winmsg", "imgfmt", "base", "log", "lang"],
    # The OCR host program over the kit's interface, and the kit's stand-in over the base library
    # (and the image formats, whose OFD writer makes its searchable OFD packages).
    "ocrhost/kit/include": [],
    "ocrhost/kit": ["ocrhost/kit/include", "imgfmt", "base"],
    "ocrhost": ["ocrhost/kit/include"],
    # The network client: transfers (SMB through the platform's thin layer), reports, MES.
    "netclient": ["base", "log", "platform/smb"],
    # The scanning application's page widgets: the page list and the viewer, on the image
    # formats and the base library; exports recognise pages through the OCR engines. The page
    # operations also use the OCR manager (text direction), the network client (uploads) and the
    # driver's image steps (the blank-page test).
    "app/pages": ["imgfmt", "base", "log", "lang", "ocr", "netclient", "driver/include"],
    # The scanning application's shell: the page widgets, the TWAIN client bridge and the
    # window-message queue its owner window lives on.
    # The administrator password's record, the main window's placement and the help option,
    # which the maintenance tool compiles in as they are.
    "app/shell/admin_password.h": [],
    "app/shell/admin_password.cpp": ["app/shell/admin_password.h"],
    "app/shell/window_placement.h": [],
    "app/shell/window_placement.cpp": ["app/shell/window_placement.h"],
    "app/shell/help_option.h": [],
    "app/shell/help_option.cpp": ["app/shell/help_option.h"],
    "app/shell": ["app/pages", "twainbridge", "platform/winmsg", "imgfmt", "base", "log", "lang",
                  "app/shell/admin_password.cpp", "app/shell/window_placement.cpp",
                  "app/shell/help_option.cpp",
                  "driver/include", "ocr"],  # the blank check and the OCR manager
    # The maintenance tool: the access layer's C header, the product table (header only) for the
    # products that take no calibration, and of the application only the password record, the
    # main window's placement and the help option.
    "fwtool": ["access/include", "app/shell/admin_password.cpp", "app/shell/window_placement.cpp",
               "app/shell/help_option.cpp", "driver/products", "base", "log", "lang"],
    # Installing: the udev rule is made from the driver's device table.
    "packaging": ["driver/products"],
    # Benchmarks measure any layer.
    "bench": [
        "imgfmt", "driver/api/manager", "driver/imgproc/pipeline", "devsim/src", "ocr", "app/pages",
    ],
    # Helpers shared by the tests of several driver folders (the fake family over the scanner
    # core among them): test code over the whole driver.
    "driver/test_support": ["driver/api/manager", "driver/imgproc/pipeline", "lang"],
    # Helpers the tests of every program with windows share (the layout checker), on Qt only.
    "test_support": [],
    # The simulator starter and private folders of the access layer's client tests, which the
    # host tests and the settings dialog's device test share (system calls only).
    "access/tests/client/support": [],
}

# Folders whose files any test may use beside its own layers: shared test helpers, the
# simulator the tests scan from, and the helpers that start it in folders of a test's own.
TEST_HELPERS = ["driver/test_support", "devsim/src", "test_support", "access/tests/client/support"]

# Build-tree include folders of generated sources -> the source folder their files belong to.
GENERATED = {"driver/generated": "driver"}

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def is_test_path(rel):
    # Fuzz harnesses are test programs: they may drive a layer through its test fakes.
    parts = rel.split("/")
    return "tests" in parts or "test_support" in parts or "fuzz" in parts


def layer_of(rel):
    best = None
    for folder in LAYERS:
        if rel == folder or rel.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def closure():
    reach = {}

    def visit(folder, stack):
        if folder in reach:
            return reach[folder]
        if folder in stack:
            raise SystemExit("check_layers: the layer table has a cycle through " + folder)
        below = set()
        for lower in LAYERS[folder]:
            below.add(lower)
            below |= visit(lower, stack | {folder})
        reach[folder] = below
        return below

    for folder in LAYERS:
        visit(folder, frozenset())
    return reach


def search_paths(entry):
    """(quote dirs, angle dirs) of one compile command, as absolute paths, in the compiler's
    order: -iquote folders serve quoted includes only, then -I, then -isystem."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    found = {"-iquote": [], "-I": [], "-isystem": []}
    i = 0
    while i < len(args):
        arg = args[i]
        for flag in ("-iquote", "-isystem", "-I"):
            if arg == flag and i + 1 < len(args):
                i += 1
                path = args[i]
            elif arg.startswith(flag) and len(arg) > len(flag):
                path = arg[len(flag):]
            else:
                continue
            found[flag].append(os.path.normpath(os.path.join(entry["directory"], path)))
            break
        i += 1
    angle = found["-I"] + found["-isystem"]
    return tuple(found["-iquote"] + angle), tuple(angle)


class Scanner:
    def __init__(self, root, build):
        self.root = root
        self.build = build
        self.edges = {}  # (file, line) -> (included file, text)
        self.seen = set()

    def project_file(self, path):
        return path.startswith(self.root + "/") and not path.startswith(self.build + "/")

    def resolve(self, including, kind, name, paths):
        quote, angle = paths
        dirs = ([os.path.dirname(including)] + list(quote)) if kind == '"' else list(angle)
        for d in dirs:
            candidate = os.path.normpath(os.path.join(d, name))
            if os.path.isfile(candidate):
                return candidate, d
        return None, None

    def source_place(self, target, found_in):
        """The tree path a generated file stands for, or None for a file outside the project."""
        if self.project_file(target):
            return target
        if not target.startswith(self.build + "/"):
            return None
        folder = os.path.relpath(found_in, self.build)
        if folder in GENERATED:
            return os.path.join(self.root, GENERATED[folder], os.path.relpath(target, found_in))
        return None

    def scan(self, path, paths):
        key = (path, paths)
        if key in self.seen:
            return
        self.seen.add(key)
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError:
            return
        for number, text in enumerate(lines, 1):
            m = INCLUDE.match(text)
            if not m:
                continue
            target, found_in = self.resolve(path, m.group(1), m.group(2), paths)
            if target is None:
                continue
            place = self.source_place(target, found_in)
            if place is None:
                continue
            self.edges[(path, number)] = (place, text.strip())
            if place == target:
                self.scan(target, paths)


def main():
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    build = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
    database = os.path.join(build, "compile_commands.json")
    try:
        with open(database) as f:
            commands = json.load(f)
    except OSError as e:
        print(f"check_layers: cannot read {database}: {e.strerror}", file=sys.stderr)
        return 2

    scanner = Scanner(root, build)
    paths_by_folder = {}
    for entry in commands:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not scanner.project_file(path):
            continue
        paths = search_paths(entry)
        folder = os.path.dirname(path)
        while folder.startswith(root) and folder not in paths_by_folder:
            paths_by_folder[folder] = paths
            folder = os.path.dirname(folder)
        scanner.scan(path, paths)

    # Files no compile command reaches are read with the include paths of a compile command in
    # their folder or the nearest folder above, so that no include of the tree goes unread.
    reached = {p for p, _ in scanner.seen}
    for folder, dirs, files in os.walk(root):
        # Hidden folders and the build trees (build*/ at the top) hold no sources of the tree.
        dirs[:] = [d for d in dirs if not d.startswith(".") and os.path.join(folder, d) != build
                   and not (folder == root and d.startswith("build"))]
        for name in files:
            path = os.path.join(folder, name)
            if not name.endswith(SOURCE_SUFFIXES) or path in reached:
                continue
            near = folder
            while near.startswith(root) and near not in paths_by_folder:
                near = os.path.dirname(near)
            scanner.scan(path, paths_by_folder.get(near, ((), ())))

    reach = closure()
    problems = []
    folder_edges = defaultdict(dict)  # folder -> {included folder: (file, line)}
    for (path, number), (target, text) in sorted(scanner.edges.items()):
        rel = os.path.relpath(path, root)
        rel_target = os.path.relpath(target, root)
        where = f"{rel}:{number}"
        src_folder = os.path.dirname(rel)
        dst_folder = os.path.dirname(rel_target)
        if src_folder != dst_folder:
            folder_edges[src_folder].setdefault(dst_folder, where)
        src, dst = layer_of(rel), layer_of(rel_target)
        if src is None or dst is None:
            missing = rel if src is None else rel_target
            problems.append(f"{where}: {text}: {missing} lies in no folder of the layer table")
            continue
        src_test, dst_test = is_test_path(rel), is_test_path(rel_target)
        if dst_test and not src_test:
            problems.append(f"{where}: {text}: library code includes test code ({rel_target})")
            continue
        allowed = {src} | reach[src]
        if src_test:
            for helper in TEST_HELPERS:
                allowed |= {helper} | reach[helper]
        if dst not in allowed:
            problems.append(f"{where}: {text}: {src} may not use {dst}")

    problems += cycles(folder_edges)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} problem(s): the includes break the layers")
        return 1
    print(f"check_layers: {len(scanner.edges)} includes keep to the layers")
    return 0


def cycles(graph):
    """One line per cycle between folders (Tarjan's strongly connected components)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def connect(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph.get(v, {}):
            if w not in index:
                connect(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            connect(v)
    lines = []
    for group in found:
        members = set(group)
        arcs = [f"{a} -> {b} ({where})" for a in group
                for b, where in sorted(graph.get(a, {}).items()) if b in members]
        lines.append("cycle between folders: " + "; ".join(arcs))
    return lines


if __name__ == "__main__":
    sys.exit(main())
