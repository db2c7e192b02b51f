#!/usr/bin/env python3
"""The translation completeness check on a small program of its own: the texts that reach
translation through the program's helpers are wanted under the context the program looks them
up in, a test file's texts are not, and a table that lacks one fails the check.

    test_translation_check.py LUPDATE
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                     "translation_check.py")
LUPDATE = None

SOURCES = {
    "settings/setting_dialog.h": """
#include <QDialog>
namespace app {
class lumo_settingdialog : public QDialog {
    Q_OBJECT
public:
    static QString tr_(const char* text);
    void show_prompt(const char* text);
    void changed();
};
}
""",
    "settings/setting_dialog.cpp": """
#include <QCoreApplication>
#include "settings/setting_dialog.h"
namespace app {
QString lumo_settingdialog::tr_(const char* text) {
    return QCoreApplication::translate("lumo_settingdialog", text);
}
void lumo_settingdialog::show_prompt(const char* text) { QMessageBox::information(this, tr_("Prompt"), tr_(text)); }
}
""",
    "settings/option_controls.cpp": """
#include "settings/setting_dialog.h"
namespace app {
void lumo_settingdialog::changed() {
    show_prompt("This function may cause a decrease in the speed of drawing.");
}
}
""",
    "dialogs/source_select.cpp": """
#include <QCoreApplication>
namespace {
void build_form(QDialog* dialog, const char* context) {
    auto tr_ = [context](const char* text) { return QCoreApplication::translate(context, text); };
    dialog->setWindowTitle(tr_("Select source"));
}
}
void twain(QDialog* d) { build_form(d, "Dialog_Twain_Source_Select"); }
void sane(QDialog* d) { build_form(d, "Dialog_Source_Select"); }
""",
    "tests/test_boxes.cpp": """
#include <QCoreApplication>
QString yes() { return QCoreApplication::translate("QPlatformTheme", "&Yes"); }
""",
}

WANTED = [
    ("lumo_settingdialog", "Prompt"),
    ("lumo_settingdialog", "This function may cause a decrease in the speed of drawing."),
    ("Dialog_Twain_Source_Select", "Select source"),
    ("Dialog_Source_Select", "Select source"),
]


def table(entries):
    contexts = {}
    for context, source in entries:
        contexts.setdefault(context, []).append(source)
    body = "".join(
        "<context><name>%s</name>%s</context>" % (
            name, "".join("<message><source>%s</source><translation>x</translation></message>"
                          % s for s in sources))
        for name, sources in contexts.items())
    return '<?xml version="1.0" encoding="utf-8"?><TS version="2.1">%s</TS>' % body


class TranslationCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.program = os.path.join(self.folder.name, "program")
        for path, text in SOURCES.items():
            full = os.path.join(self.program, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)

    def tearDown(self):
        self.folder.cleanup()

    def run_check(self, tables):
        paths = []
        for n, entries in enumerate(tables):
            path = os.path.join(self.folder.name, "table_%d.ts" % n)
            with open(path, "w", encoding="utf-8") as f:
                f.write(table(entries))
            paths.append(path)
        run = subprocess.run([sys.executable, CHECK, "--lupdate", LUPDATE, "--sources",
                              self.program, "--table"] + paths, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, universal_newlines=True)
        return run.returncode, run.stdout

    def test_complete_tables_pass(self):
        code, out = self.run_check([WANTED, WANTED])
        self.assertEqual(code, 0, out)
        self.assertIn("4 texts, 2 tables, 0 faults", out)

    def test_each_text_a_table_lacks_is_named(self):
        for missing in WANTED:
            partial = [w for w in WANTED if w != missing]
            code, out = self.run_check([WANTED, partial])
            self.assertEqual(code, 1, out)
            self.assertIn("table_1.ts: missing [%s] %r" % missing, out)
            self.assertNotIn("table_0.ts", out)


if __name__ == "__main__":
    LUPDATE = sys.argv.pop(1)
    unittest.main()
