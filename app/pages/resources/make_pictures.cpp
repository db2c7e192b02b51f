// Draws the page widgets' pictures (scroll-bar parts, the default item picture, the cache mark)
// into the folder given on the command line as palette PNGs with transparency; the build packs
// them into the page library's resources.
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <cstdio>

namespace {

// The fill is needed because a new QImage holds uninitialised pixels; without it the areas a
// painter leaves alone would show random data instead of transparency.
QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage flat(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A filled triangle about 6 pixels across in a 16 x 16 square, pointing towards `direction`
// (0 left, 1 right, 2 up, 3 down).
QImage arrow(int direction, QColor colour) {
    QImage image = blank(16, 16);
    // An invalid colour asks for no triangle at all. main passes QColor() for the "_Normal"
    // arrows, so those files are fully transparent and have the same 16 x 16 size as the "_Hot"
    // and "_Push" ones.
    if (!colour.isValid()) return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPolygonF tri;
    switch (direction) {
        case 0:
            tri << QPointF(5, 8) << QPointF(10, 5) << QPointF(10, 11);
            break;
        case 1:
            tri << QPointF(11, 8) << QPointF(6, 5) << QPointF(6, 11);
            break;
        case 2:
            tri << QPointF(8, 5) << QPointF(5, 10) << QPointF(11, 10);
            break;
        // Every direction other than 0, 1 and 2 lands here and points down, so an out-of-range
        // value still gives a picture.
        default:
            tri << QPointF(8, 11) << QPointF(5, 6) << QPointF(11, 6);
            break;
    }
    p.drawPolygon(tri);
    return image;
}

// A horizontal slider picture, 204 x 16: a thin line when idle, a band with rounded ends else.
QImage slider(bool band, QColor colour) {
    QImage image = blank(204, 16);
    QPainter p(&image);
    if (!band) {
        // Drawn before antialiasing is switched on, so the line covers exactly rows 7 and 8 in one
        // even colour. On the transparent ground a half-transparent colour keeps its own alpha.
        p.fillRect(QRect(0, 7, 204, 2), colour);
        return image;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The band covers rows 5 to 10. The radius of 3 is half its height of 6, which makes each end
    // a full half circle.
    p.drawRoundedRect(QRectF(0, 5, 204, 6), 3, 3);
    return image;
}

// Makes the vertical sliders from the horizontal ones, so both keep the same shape: 204 x 16
// becomes 16 x 204. QImage::transformed shifts the result back into view itself, so the rotation
// needs no translation.
QImage turned(const QImage& image) {
    QTransform quarter;
    quarter.rotate(90);
    return image.transformed(quarter);
}

QImage defaultItem() {
    QImage image = blank(240, 240);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is a sheet whose upper right corner is cut off from (160, 20) to (190, 50). The
    // polyline drawn after it adds the two inner edges of the folded corner, and it must come
    // later because the white fill would cover it.
    QPainterPath page;
    page.moveTo(50, 20);
    page.lineTo(160, 20);
    page.lineTo(190, 50);
    page.lineTo(190, 220);
    page.lineTo(50, 220);
    page.closeSubpath();
    p.setPen(QPen(QColor(170, 170, 170), 3));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(page);
    p.drawPolyline(QPolygonF() << QPointF(160, 20) << QPointF(160, 50) << QPointF(190, 50));
    p.setPen(QPen(QColor(210, 210, 210), 6));
    // y takes the values 80, 102, 124, 146, 168 and 190, which gives six text lines; the last is
    // drawn only because the bound is inclusive.
    for (int y = 80; y <= 190; y += 22) p.drawLine(75, y, 165, y);
    return image;
}

QImage cacheMark() {
    QImage image = blank(20, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 1.5));
    p.setBrush(QColor(230, 120, 20));
    // The disc spans 2 to 18, and half of the 1.5 wide outline reaches 0.75 further, so the edge
    // stays inside the 20 x 20 picture.
    p.drawEllipse(QRectF(2, 2, 16, 16));
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.drawLine(QPointF(10, 5.5), QPointF(10, 10));
    p.drawLine(QPointF(10, 10), QPointF(13.5, 12.5));
    return image;
}

// Written as a palette image, one entry per colour used (exact, unlike a dithered conversion);
// a picture of more than 256 colours stays true-colour.
bool save(const QDir& dir, const char* name, const QImage& image) {
    // Gives every pixel 32 bits, which the casts of the rows to QRgb below rely on, whatever
    // format the caller passes.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QVector<QRgb> table;
    QHash<QRgb, int> index;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (index.contains(row[x])) continue;
            // The size is read before the append, so it is the position the new colour is about to
            // take: the first colour gets 0, the second 1. Swapping the two statements would shift
            // every index by one.
            index.insert(row[x], table.size());
            table.append(row[x]);
        }
    }
    const QString path = dir.filePath(QLatin1String(name));
    // This test must come before the pixels are narrowed to uchar. With 256 colours the highest
    // index is 255 and still fits; a 257th would wrap round to 0 and show the wrong colour.
    if (table.size() > 256) return argb.save(path, "PNG");
    QImage palette(argb.size(), QImage::Format_Indexed8);
    // The entries are full ARGB values, so the partly transparent edge pixels keep their alpha in
    // the palette.
    palette.setColorTable(table);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        // Each row is fetched by scanLine because QImage pads rows to a multiple of four bytes, so
        // the pixels of an 8-bit image need not follow one another without gaps.
        uchar* out = palette.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) out[x] = static_cast<uchar>(index.value(row[x]));
    }
    return palette.save(path, "PNG");
}

// A 240 x 240 button picture of the full-screen view: one triangle (a page step) or two (a file
// step), light gray on a dark round plate, pointing left or right.
QImage stepButton(bool right, bool file) {
    QImage image = blank(240, 240);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40, 200));
    p.drawEllipse(QRectF(10, 10, 220, 220));
    p.setBrush(QColor(230, 230, 230));
    // Draws one triangle from the x of its tip, with the back edge 60 pixels behind it on the side
    // away from the pointing direction, centred on y 120.
    const auto triangle = [&](double tipX) {
        const double back = right ? tipX - 60 : tipX + 60;
        QPolygonF tri;
        tri << QPointF(tipX, 120) << QPointF(back, 70) << QPointF(back, 170);
        p.drawPolygon(tri);
    };
    if (file) {
        // The left-hand tips mirror the right-hand ones about x 120: 140 and 100, 180 and 60, 150
        // and 90. For a file step to the right the triangles cover 80 to 140 and 120 to 180,
        // overlapping by 20 pixels in the same opaque colour.
        triangle(right ? 140 : 100);
        triangle(right ? 180 : 60);
    } else {
        triangle(right ? 150 : 90);
    }
    return image;
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when the folder or a picture cannot be written, and 0
// when everything was saved.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parent folders and succeeds when the folder already exists, so
    // the tool can be run again on the same folder.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "%s: cannot make %s\n", argv[0], argv[1]);
        return 1;
    }
    const QColor gray(240, 240, 240), hot(153, 153, 153), push(102, 102, 102);
    const QColor line(102, 102, 102, 128);
    const char* names[4] = {"left", "right", "top", "bottom"};
    // The saves are chained with &&, so the first failure skips all later pictures, while those
    // already written stay in the folder.
    bool ok = save(dir, "hScrollImage.png", flat(204, 16, gray)) &&
              save(dir, "vScrollImage.png", flat(16, 204, gray)) &&
              save(dir, "nullScrollImage.png", flat(204, 16, gray));
    // d is both the index into names and the direction given to arrow, so the names must stay in
    // the order left, right, top, bottom.
    for (int d = 0; d < 4; ++d) {
        const QString base = QLatin1String(names[d]);
        // The temporary byte arrays behind constData() live until the end of the whole statement,
        // so the name pointers stay valid during each save.
        ok = ok && save(dir, (base + "_Normal.png").toLatin1().constData(), arrow(d, QColor())) &&
             save(dir, (base + "_Hot.png").toLatin1().constData(), arrow(d, hot)) &&
             save(dir, (base + "_Push.png").toLatin1().constData(), arrow(d, push));
    }
    ok = ok && save(dir, "hScrollSlider_Normal.png", slider(false, line)) &&
         save(dir, "hScrollSlider_Hot.png", slider(true, hot)) &&
         save(dir, "hScrollSlider_Push.png", slider(true, push)) &&
         save(dir, "vScrollSlider_Normal.png", turned(slider(false, line))) &&
         save(dir, "vScrollSlider_Hot.png", turned(slider(true, hot))) &&
         save(dir, "vScrollSlider_Push.png", turned(slider(true, push))) &&
         save(dir, "defItemImage.png", defaultItem()) && save(dir, "cache.png", cacheMark()) &&
         save(dir, "previousfile.png", stepButton(false, true)) &&
         save(dir, "previouspage.png", stepButton(false, false)) &&
         save(dir, "nextpage.png", stepButton(true, false)) &&
         save(dir, "nextfile.png", stepButton(true, true));
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write the pictures into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
