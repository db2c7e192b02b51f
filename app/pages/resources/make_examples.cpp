// Draws the automatic crop dialog's example pictures into the folder given on the command line:
// 100 x 100 drawings of a text page inside a dark frame, before and after each option, and a
// 36 x 36 arrow between them. The build packs them into the page library's resources.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cstdio>

namespace {

const QColor kFrame(40, 40, 40);
const QColor kPaper(250, 250, 250);
const QColor kTone(236, 226, 200);  // the page's own tone of the fill-colour example
const QColor kInk(90, 90, 90);

QImage canvas(QColor fill) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Text lines over a page whose outline is `page` (in picture pixels), drawn with `transform`.
void drawPage(QPainter& p, const QPolygonF& page, QColor paper, const QTransform& transform = {}) {
    p.save();
    p.setTransform(transform, true);
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawPolygon(page);
    const QRectF box = page.boundingRect();
    p.setPen(QPen(kInk, 2));
    for (qreal y = box.top() + 10; y < box.bottom() - 6; y += 8)
        p.drawLine(QPointF(box.left() + 7, y), QPointF(box.right() - 7, y));
    p.restore();
}

QPolygonF rect(qreal x, qreal y, qreal w, qreal h) { return QPolygonF(QRectF(x, y, w, h)); }

// A page with a notch cut into its right edge.
QPolygonF notched() {
    return QPolygonF({{18, 14}, {82, 14}, {82, 40}, {66, 50}, {82, 60}, {82, 86}, {18, 86}});
}

QImage framed(const QPolygonF& page, QColor paper, const QTransform& transform = {}) {
    QImage image = canvas(kFrame);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawPage(p, page, paper, transform);
    return image;
}

QImage cropped() {
    QImage image = canvas(kPaper);
    QPainter p(&image);
    drawPage(p, rect(0, 0, 100, 100), kPaper);
    return image;
}

QImage filledConvex() {
    // The convex outline bridges the notch, which stays dark.
    QImage image = canvas(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kFrame);
    p.drawPolygon(QPolygonF({{82, 40}, {66, 50}, {82, 60}}));
    drawPage(p, notched(), kPaper);
    return image;
}

QImage filledConcave() {
    QImage image = canvas(Qt::white);
    QPainter p(&image);
    drawPage(p, notched(), kPaper);
    return image;
}

QImage filledWith(QColor fill, QColor paper) {
    QImage image = canvas(fill);
    QPainter p(&image);
    drawPage(p, rect(18, 14, 64, 72), paper);
    return image;
}

QImage arrow() {
    QImage image(36, 36, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 130, 200));
    p.drawPolygon(QPolygonF({{4, 14}, {20, 14}, {20, 6}, {32, 18}, {20, 30}, {20, 22}, {4, 22}}));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "%s: cannot make %s\n", argv[0], argv[1]);
        return 1;
    }
    QTransform skew;
    skew.translate(50, 50).rotate(-12).translate(-50, -50);
    const struct {
        const char* name;
        QImage image;
    } pictures[] = {
        {"example_black_before", framed(rect(18, 14, 64, 72), kPaper)},
        {"example_crop_after", cropped()},
        {"example_deskew_before", framed(rect(22, 16, 56, 68), kPaper, skew)},
        {"example_deskew_after", framed(rect(22, 16, 56, 68), kPaper)},
        {"example_black_after", filledWith(Qt::white, kPaper)},
        {"example_fillblack_before", framed(notched(), kPaper)},
        {"example_fillblack_convex", filledConvex()},
        {"example_fillblack_concave", filledConcave()},
        {"example_fillcolor_before", framed(rect(18, 14, 64, 72), kTone)},
        {"example_fillcolor_auto", filledWith(kTone, kTone)},
        {"example_fillcolor_default", filledWith(Qt::white, kTone)},
        {"example_arrow", arrow()},
    };
    for (const auto& picture : pictures) {
        const QString file = dir.filePath(QLatin1String(picture.name) + ".png");
        if (!picture.image.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
