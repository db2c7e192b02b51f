// Writes the user manual as a PDF from its Markdown source, set in the font file given (a CJK
// font, so that one program sets the Chinese manual and the English one) with Qt's PDF writer,
// which embeds the glyphs it uses and their text, so that the PDF's words can be searched and
// copied:
//
//   make_manual SOURCE FONT OUTPUT
//
// Runs at build time on Qt's offscreen platform. The PDF appears under OUTPUT only when whole.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>

namespace {

int fail(const QString& what) {
    std::fprintf(stderr, "make_manual: %s\n", qPrintable(what));
    return 1;
}

}  // namespace

// What Qt, its offscreen platform and the font libraries keep until the process ends (they are
// built without the sanitizers): a sanitizer build runs this at build time too.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libQt5Core.so\nleak:libQt5Gui.so\nleak:qoffscreen\nleak:libfontconfig.so\n"
           "leak:libfreetype.so\nleak:libglib-2.0.so\n";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder and makes one in /tmp when the caller has none: a
    // build leaves nothing there.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        if (!runtime.isValid()) return fail("cannot make a temporary folder");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    QGuiApplication app(argc, argv);
    if (argc != 4) return fail("usage: make_manual SOURCE FONT OUTPUT");
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString fontFile = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return fail("cannot read " + source);
    const QString text = QString::fromUtf8(in.readAll());
    if (text.trimmed().isEmpty()) return fail(source + " holds no text");

    const int fontId = QFontDatabase::addApplicationFont(fontFile);
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    if (fontId < 0 || families.isEmpty()) return fail("cannot load the font " + fontFile);

    // The first heading is the document's title.
    QString title;
    for (const QString& line : text.split('\n'))
        if (line.startsWith("# ")) {
            title = line.mid(2).trimmed();
            break;
        }

    QTextDocument document;
    QFont font(families.first());
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setMarkdown(text);

    // Whole or not at all: a temporary beside the target, renamed when written.
    const QString temporary = output + ".part";
    QFile::remove(temporary);
    {
        QPdfWriter writer(temporary);
        writer.setTitle(title);
        writer.setCreator("Tervana Scan");
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
        document.print(&writer);
    }
    if (QFileInfo(temporary).size() == 0) {
        QFile::remove(temporary);
        return fail("cannot write " + output);
    }
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(output).constData()) != 0) {
        QFile::remove(temporary);
        return fail("cannot write " + output);
    }
    return 0;
}
