/*
 * Runs the identify tool on an image and reads one "width height" line per frame, giving tests a
 * reading of the files independent of the page code.
 */
#include "support/identify.h"

#include <QProcess>
#include <QStringList>

namespace pages_test {

namespace {

QStringList identifyLines(const QString& path) {
    QProcess p;
    p.start("/usr/bin/identify", {"-format", "%w %h\n", path});
    // Failing to start, exceeding 20 seconds, crashing or a non-zero exit all give no lines, hence
    // an invalid size and 0 frames.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

QSize identifySize(const QString& path) {
    const QStringList lines = identifyLines(path);
    if (lines.isEmpty()) return {};
    const QStringList wh = lines.first().split(' ');
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
}

int identifyFrames(const QString& path) { return identifyLines(path).size(); }

}  // namespace pages_test
