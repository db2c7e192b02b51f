#!/usr/bin/env python3
"""Checks that a program's translation tables hold a finished translation of every text its
sources give to translation.

    translation_check.py --lupdate PATH --sources DIR... --table FILE.ts... [--list OUT.ts]

The sources are copied into a temporary folder, where the program's own translation helpers
(functions such as `QString trMain(const char* key) { return QCoreApplication::translate(
"MainWindow", key); }`) and named context constants are written out as the
QCoreApplication::translate calls they stand for, so that lupdate sees the context each text is
looked up in. lupdate then collects every text. Texts lupdate cannot see are collected beside
it: literals handed to a function that passes its text parameter on to translation
(`show_prompt("...")` where `show_prompt(const char* text)` shows `tr_(text)`), and the texts a
function translates under a context its callers name (`build_form(this, "Dialog_X", ...)` where
`build_form(..., const char* context, ...)` looks its texts up with
`QCoreApplication::translate(context, ...)`). A table that lacks a text, or holds it unfinished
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


STRING = r'"(?:[^"\\]|\\.)*"'
LITERALS = re.compile(r'^\s*((?:' + STRING + r'\s*)+)$')
# A function's (or lambda's) parameter list followed by its body.
DEFINITION = re.compile(r'(?:(?<![\w:.>])((?:\w+::)*)(\w+)|auto\s+(\w+)\s*=\s*\[[^\]]*\])'
                        r'\s*\(([^()]*)\)\s*(?:const\s*)?(?:->\s*[\w:<>]+\s*)?\{')
TEXT_PARAMETER = re.compile(r'const\s+char\s*\*\s*(\w+)\s*$')
KEYWORDS = {"if", "for", "while", "switch", "return", "catch", "sizeof"}


def strip_comments(text):
    """The text with its comments blanked, string and character literals kept."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|' + STRING + r"|'(?:[^'\\]|\\.)*'", re.S)
    return pattern.sub(lambda m: m.group(0) if m.group(0)[0] in "\"'" else " ", text)


def closing(text, start, opening, close):
    """Index of the bracket that closes the one at `start`."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c == '"' or c == "'":
            m = re.compile(STRING if c == '"' else r"'(?:[^'\\]|\\.)*'").match(text, i)
            i = m.end() if m else i + 1
            continue
        if c == opening:
            depth += 1
        elif c == close:
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return len(text) - 1


def arguments(text, open_paren):
    """The arguments of the call whose '(' is at `open_paren`, split at its top-level commas."""
    end = closing(text, open_paren, "(", ")")
    inner = text[open_paren + 1:end]
    parts, depth, start, i = [], 0, 0, 0
    while i < len(inner):
        c = inner[i]
        if c == '"' or c == "'":
            m = re.compile(STRING if c == '"' else r"'(?:[^'\\]|\\.)*'").match(inner, i)
            i = m.end() if m else i + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(inner[start:i])
            start = i + 1
        i += 1
    parts.append(inner[start:])
    return parts


def literal_text(argument):
    """The text of an argument that is one string literal (or adjacent ones), else None."""
    m = LITERALS.match(argument)
    if not m:
        return None
    pieces = re.findall(STRING, m.group(1))
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}
    return "".join(re.sub(r'\\(.)', lambda e: escapes.get(e.group(1), e.group(1)), p[1:-1])
                   for p in pieces)


def definitions(text):
    """(name, parameter names, body, member) of the functions and lambdas defined in the text."""
    for m in DEFINITION.finditer(text):
        name = m.group(2) or m.group(3)
        if name in KEYWORDS:
            continue
        params = [p.strip() for p in m.group(4).split(",")] if m.group(4).strip() else []
        names = []
        for p in params:
            t = TEXT_PARAMETER.search(p)
            names.append(t.group(1) if t else None)
        body_start = m.end() - 1
        # A member defined outside its class is called from the other files of its folder too.
        member = bool(m.group(1))
        yield name, names, text[body_start:closing(text, body_start, "{", "}") + 1], member


def calls(text, name):
    """The argument lists of every call of `name` in the text."""
    for m in re.finditer(r'(?<![\w:.>])' + name + r'\s*\(', text):
        yield arguments(text, m.end() - 1)


def translated_parameter(body, parameter, wrappers):
    """The context under which the body translates its parameter, or None."""
    for wrapper, context in wrappers.items():
        if re.search(r'(?<![\w:.>])' + wrapper + r'\(\s*' + parameter + r'\s*\)', body):
            return context
    m = re.search(r'QCoreApplication::translate\(\s*(' + STRING + r')\s*,\s*' + parameter +
                  r'\s*\)', body)
    return literal_text(m.group(1)) if m else None


def unseen_texts(texts, wrappers_of):
    """(context, text) pairs that reach translation through parameters, by file groups."""
    found = set()
    groups = {}
    for path, text in texts.items():
        groups.setdefault(os.path.dirname(path), []).append(path)
    for folder, paths in groups.items():
        code = {path: strip_comments(texts[path]) for path in paths}
        # name -> (parameter position, context), and (name, context position, texts), for the
        # folder (members) and for each file (its own helpers).
        forwarders = {None: {}}
        context_users = {None: []}
        for path in paths:
            wrappers = wrappers_of(path)
            forwarders[path] = {}
            context_users[path] = []
            for name, params, body, member in definitions(code[path]):
                scope = None if member else path
                for position, parameter in enumerate(params):
                    if not parameter:
                        continue
                    context = translated_parameter(body, parameter, wrappers)
                    if context:
                        forwarders[scope][name] = (position, context)
                    uses = re.search(r'QCoreApplication::translate\(\s*' + parameter + r'\s*,', body)
                    if uses:
                        own = set()
                        for arg in re.findall(r'QCoreApplication::translate\(\s*' + parameter +
                                              r'\s*,\s*((?:' + STRING + r'\s*)+)\)', body):
                            own.add(literal_text(arg))
                        # A helper inside that translates its own parameter under the context.
                        for inner, inner_params, inner_body, _ in definitions(body[1:]):
                            for q in inner_params:
                                if q and re.search(r'translate\(\s*' + parameter + r'\s*,\s*' + q +
                                                   r'\s*\)', inner_body):
                                    for args in calls(body, inner):
                                        t = literal_text(args[0]) if args else None
                                        if t is not None:
                                            own.add(t)
                        context_users[scope].append((name, position, own))
        for path in paths:
            local = dict(forwarders[None])
            local.update(forwarders[path])
            for name, (position, context) in local.items():
                for args in calls(code[path], name):
                    t = literal_text(args[position]) if position < len(args) else None
                    if t is not None:
                        found.add((context, t))
            for name, position, own in context_users[None] + context_users[path]:
                for args in calls(code[path], name):
                    context = literal_text(args[position]) if position < len(args) else None
                    if context is not None:
                        found.update((context, t) for t in own)
    return found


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
        found = messages(ts)

    def wrappers_of(path):
        w = dict(by_folder.get(os.path.dirname(path), {}))
        w.update(own[path])
        return w

    for key in unseen_texts(texts, wrappers_of):
        found.setdefault(key, ("", False))
    return found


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
