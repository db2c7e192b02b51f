/*
 * Calls Qt functions for what they create inside Qt on first use and throws their results away.
 * The first function works without an application object; the second needs one, and gives up at
 * the first false from its callback.
 */
#include "qarn_qtdisplay/early_objects.h"

#include <QBrush>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QTextCharFormat>
#include <QVariant>

namespace qarn::qtdisplay {

void make_objects_before_the_application() {
    QCoreApplication::libraryPaths();
    QStyleFactory::keys();
    QPalette palette;
    QPen pen(palette.brush(QPalette::Text), 1);
    QPen default_pen;
    QPen no_pen(Qt::NoPen);
    QBrush no_brush;
    QTextCharFormat format;
    // Both getters read properties that were never set; the calls matter, not the values.
    format.textOutline();
    format.foreground();
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QLocale::system();
    QVariant colour(QStringLiteral("red"));
    colour.convert(QMetaType::QColor);
}

bool make_first_use_objects(const std::function<bool()>& between) {
    // No font has the id -1, so the answer is empty, but the font database has been reached;
    // listing the families then fills it.
    QFontDatabase::applicationFontFamilies(-1);
    if (!between()) return false;
    QFontDatabase().families();
    if (!between()) return false;
    // The font engine first, then the shaping of a text in it.
    const QFontMetrics metrics(QGuiApplication::font());
    metrics.height();
    if (!between()) return false;
    metrics.horizontalAdvance(QStringLiteral("M"));
    if (!between()) return false;
    metrics.horizontalAdvance(QString::fromUtf8("扫描"));
    if (!between()) return false;
    QIcon::themeSearchPaths();
    QIcon::fallbackSearchPaths();
    if (!between()) return false;
    QPixmap pixmap;
    // A miss is expected and harmless: looking up the key is enough to bring the cache into being.
    QPixmapCache::find(QStringLiteral("qarn"), &pixmap);
    return between();
}

}  // namespace qarn::qtdisplay
