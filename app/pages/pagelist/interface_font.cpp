/*
 * Builds fonts of one fixed family, with substitutes registered for it.
 */
#include "pagelist/interface_font.h"

#include <QStringList>

QString interfaceFontFamily() { return QString::fromUtf8("微软雅黑"); }

QFont interfaceFont(int pointSize, int weight) {
    // A static initialiser runs once, so repeated calls do not append the substitutes again.
    static const bool substituted = [] {
        QFont::insertSubstitutions(interfaceFontFamily(), {QStringLiteral("Noto Sans CJK SC"),
                                                           QStringLiteral("WenQuanYi Micro Hei"),
                                                           QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)substituted;
    QFont font(interfaceFontFamily());
    // Qt rejects point sizes of 0 or less.
    font.setPointSize(pointSize > 0 ? pointSize : 1);
    font.setWeight(weight);
    return font;
}
