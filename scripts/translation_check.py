#!/usr/bin/env python3
"""Checks that a program's translation tables hold a finished translation of every text its
sources give to translation.

    translation_check.py --lupdate PATH --sources DIR... --table FILE.ts... [--list OUT.ts]

The sources are copied into a temporary folder, where the program's own translation helpers
(functions such as `QString trMain(const char* key) { return QCoreApplication::translate(
"MainWindow", key); }`) and named context constants are written out as the
QCoreApplication::translate calls they stand for, so that lupdate sees the context each text is
looked up in. lupdate then collects every text; a table that lacks one, or holds it unfinished
or empty, is named with the text. Exit status 0 when every table is complete, 1 otherwise, 2 on
a usage or tool fault.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SOURCE_SUFFIXES = (".cpp", ".h")
SKIPPED_FOLDERS = {"tests", "fuzz"}

# `QString name(const char* text) { return QCoreApplication::translate("Context", text); }`,
# also as a static member defined outside its class (`QString Class::name(...)`).
WRAPPER = re.compile(
    r'QString\s+(?:\w+::)*(\w+)\s*\(\s*const\s+char\s*\*\s*\w+\s*\)\s*(?:const\s*)?\{\s*'
    r'return\s+QCoreApplication::translate\(\s*"([^"]+)"\s*,\s*\w+\s*\)\s*;\s*\}')
# `const char kName[] = "text";` (constexpr, static, split literals allowed).
CONSTANT = re.compile(
    r'(?:static\s+)?(?:constexpr|const)\s+char\s+(\w+)\s*\[\s*\]\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);')


def program_sources(folders):
    """(folder number, path) of every source file."""
    for number, folder in enumerate(folders):
        for root, dirs, files in os.walk(folder):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield number, os.path.join(root, name)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def rewrite(text, wrappers, constants):
    """The file's text with its helpers' calls written as translate calls."""
    for name, literal in constants.items():
        # A named context or text handed to translate or a helper.
        text = re.sub(r'(QCoreApplication::translate\(\s*)' + name + r'\b', r'\g<1>' + literal,
                      text)
    for name, context in wrappers.items():
        call = re.compile(r'(?<![\w:.>])' + name + r'\(\s*(?=")')
        text = call.sub('QCoreApplication::translate("%s", ' % context, text)
        for cname, literal in constants.items():
            text = re.sub(r'(?<![\w:.>])' + name + r'\(\s*' + cname + r'\s*\)',
                          'QCoreApplication::translate("%s", %s)' % (context, literal), text)
    if len(set(wrappers.values())) == 1:
        # Marked texts of a file that looks them up through its one helper.
        context = next(iter(wrappers.values()))
        text = re.sub(r'\bQT_TR_NOOP\(', 'QT_TRANSLATE_NOOP("%s", ' % context, text)
    return text


def collect(lupdate, folders, out_ts):
    numbered = list(program_sources(folders))
    files = [path for _, path in numbered]
    texts = {path: read(path) for path in files}
    # Helpers by file, and by folder for files that use a helper defined beside them.
    own = {path: dict(WRAPPER.findall(text)) for path, text in texts.items()}
    by_folder = {}
    for path, found in own.items():
        by_folder.setdefault(os.path.dirname(path), {}).update(found)
    with tempfile.TemporaryDirectory() as work:
        copies = []
        # The copies keep their places, so that lupdate follows the includes to the classes.
        roots = [os.path.join(work, str(n)) for n in range(len(folders))]
        for number, path in numbered:
            wrappers = dict(by_folder.get(os.path.dirname(path), {}))
            wrappers.update(own[path])
            constants = {name: " ".join(re.findall(r'"(?:[^"\\]|\\.)*"', value))
                         for name, value in CONSTANT.findall(texts[path])}
            copy = os.path.join(roots[number], os.path.relpath(path, folders[number]))
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            with open(copy, "w", encoding="utf-8") as f:
                f.write(rewrite(texts[path], wrappers, constants))
            copies.append(copy)
        ts = os.path.join(work, "collected.ts")
        includes = [arg for root in roots for arg in ("-I", root)]
        run = subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none"] +
                             includes + copies + ["-ts", ts], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             universal_newlines=True)
        if run.returncode != 0 or not os.path.exists(ts):
            sys.stderr.write(run.stdout)
            raise SystemExit(2)
        if out_ts:
            shutil.copyfile(ts, out_ts)
        return messages(ts)


def messages(ts_path):
    """(context, source) -> (translation, finished) of a table."""
    table = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            source = message.findtext("source", "")
            element = message.find("translation")
            kind = element.get("type", "") if element is not None else "unfinished"
            text = "".join(element.itertext()) if element is not None else ""
            table[(name, source)] = (text, kind == "" and text.strip() != "")
    return table


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--sources", nargs="+", required=True)
    parser.add_argument("--table", nargs="+", required=True)
    parser.add_argument("--list", help="also writes the collected texts as a table")
    args = parser.parse_args()
    wanted = collect(args.lupdate, args.sources, args.list)
    if not wanted:
        print("no translatable text found in " + " ".join(args.sources))
        return 2
    faults = 0
    for table_path in args.table:
        table = messages(table_path)
        for key in sorted(wanted):
            text, finished = table.get(key, ("", False))
            if not finished:
                faults += 1
                state = "unfinished" if key in table else "missing"
                print("%s: %s [%s] %r" % (os.path.basename(table_path), state, key[0], key[1]))
    print("%d texts, %d tables, %d faults" % (len(wanted), len(args.table), faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
