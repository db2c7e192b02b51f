/*
 * Sorts a firmware version text into an upgrade line by the characters at fixed positions, then by
 * comparing its tail with build ranges. The tests run in a fixed order and the first that applies
 * decides.
 */
#include "firmware_class.h"

#include <QStringList>

namespace qarn::fwtool {

namespace {

struct Range {
    const char* low;
    const char* high;  // empty: no upper bound
    const char* name;
};

// The first range holding `part`; empty when none does.
QString rangeOf(const QString& part, std::initializer_list<Range> ranges) {
    for (const Range& r : ranges) {
        const QString high = QString::fromLatin1(r.high);
        // Compared character by character, which follows the builds' order only while part and
        // bounds have equal length.
        if (part >= QLatin1String(r.low) && (high.isEmpty() || part <= high))
            return QString::fromLatin1(r.name);
    }
    return QString();
}

}  // namespace

QString FwToolParseFwVersion(const QString& v) {
    if (v.size() > 4 && v.at(4) == QLatin1Char('L')) return QStringLiteral("DV");
    // Ten characters guarantee the positions used below.
    if (v.size() != 10) return QString();
    const QString family = v.mid(0, 2);
    static const QStringList models = {"40", "50", "60", "70", "80", "90"};
    if (models.contains(v.mid(2, 2))) {
        if (family != QLatin1String("T8")) return QString();
        // "T870221001" has model "70" and tail "221001", which gives "T8x0/220424-230105".
        const QString range = rangeOf(v.mid(4, 6), {{"220424", "230105", "220424-230105"},
                                                    {"230106", "230305", "230106-230305"},
                                                    {"230306", "", "230306-"}});
        return range.isEmpty() ? QString() : family + "x0/" + range;
    }
    if (v.at(3) == QLatin1Char('Z') || QStringLiteral("ZDC").contains(v.at(4)))
        return QStringLiteral("t86");
    const QString product = v.mid(2, 3);
    const QString build = v.mid(5, 5);
    if ((family == QLatin1String("T6") || family == QLatin1String("T7")) &&
        product == QLatin1String("T83")) {
        // "T6T83B0330" gives "T6T83/B0326-B0334"; a build between two ranges, such as B0400, gives
        // an empty text.
        const QString range = rangeOf(build, {{"A1220", "A1230", "A1220-A1230"},
                                              {"B0326", "B0334", "B0326-B0334"},
                                              {"B0429", "", "B0429-"}});
        return range.isEmpty() ? QString() : family + product + "/" + range;
    }
    if (family == QLatin1String("T9") && product == QLatin1String("T83"))
        return family + product + "/";
    return QString();
}

}  // namespace qarn::fwtool
