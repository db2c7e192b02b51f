// Draws the tool-bar and menu icons of the main window at build time: one 32 x 32 PNG per
// picture, simple shapes only (no text, so no fonts are needed), into the folder given.
//   shell_icon_painter OUTPUT_FOLDER
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The palette shared by the pictures; several outlines are derived from it with darker() and
// lighter(), so a change here carries over to them.
const QColor kInk(40, 60, 90);
const QColor kPaper(250, 250, 250);
const QColor kAccent(30, 120, 210);
const QColor kGood(40, 160, 70);
const QColor kWarn(210, 50, 40);
const QColor kFolder(235, 180, 60);

QPen pen(const QColor& c, double width = 2.0) {
    QPen p(c, width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// A sheet with a folded corner.
void page(QPainter& p, const QRectF& r) {
    // The fold takes 30 percent of the width. For a sheet at (4, 3) of 20 x 26 it is 6, so the
    // outline cuts the corner from (18, 3) to (24, 9).
    const double fold = r.width() * 0.3;
    QPolygonF outline;
    outline << r.topLeft() << QPointF(r.right() - fold, r.top())
            << QPointF(r.right(), r.top() + fold) << r.bottomRight() << r.bottomLeft();
    p.setPen(pen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawPolygon(outline);
    // The two inner edges of the flap; in the same example they meet at (18, 9). Like most helpers
    // here, this one leaves its pen and brush set, so later steps have to choose their own.
    p.drawPolyline(QPolygonF() << QPointF(r.right() - fold, r.top())
                               << QPointF(r.right() - fold, r.top() + fold)
                               << QPointF(r.right(), r.top() + fold));
}

void lines(QPainter& p, const QRectF& r, int count) {
    p.setPen(pen(kInk.lighter(160), 1.2));
    for (int i = 0; i < count; ++i) {
        // Dividing by count + 1 leaves an equal gap above the first and below the last line. A box
        // with top 8 and height 18 and three lines gives y = 12.5, 17 and 21.5.
        const double y = r.top() + r.height() * (i + 1) / (count + 1);
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

// A straight arrow from a to b with a filled head.
void arrow(QPainter& p, QPointF a, QPointF b, const QColor& c, double width = 2.5) {
    p.setPen(pen(c, width));
    const QPointF d = b - a;
    // The length is divided by below, so a and b must be different points.
    const double len = std::hypot(d.x(), d.y());
    // u points along the arrow and n at a right angle to it; both have length 1, so the head's
    // measures below are in pixels.
    const QPointF u = d / len, n(-u.y(), u.x());
    // The head grows with the stroke: width 2.5 gives a head 6.5 long, width 1.6 one of 5.24.
    const double head = 3.0 + width * 1.4;
    // The shaft ends inside the head, 3.9 before the tip at width 2.5. Drawn up to b, its round
    // cap would stick out past the point.
    p.drawLine(a, b - u * head * 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF() << b << b - u * head + n * head * 0.6
                              << b - u * head - n * head * 0.6);
}

// An arc of a circle with an arrow head at its end (angles in degrees, counter-clockwise
// positive as QPainter counts them).
void arcArrow(QPainter& p, QPointF centre, double radius, double start, double span,
              const QColor& c) {
    // The square around the full circle, which is how drawArc wants its arc described.
    QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.setPen(pen(c, 2.5));
    p.setBrush(Qt::NoBrush);
    // QPainter takes angles in sixteenths of a degree, counted from three o'clock: a start of -20
    // becomes -320 and a span of 200 becomes 3200.
    p.drawArc(box, int(start * 16), int(span * 16));
    const double end = (start + span) * M_PI / 180.0;
    // The sine is subtracted because y grows downwards on the image. For centre (16, 16), radius
    // 12, start -20 and span 200 the end is at 180 degrees, so the arc stops at (4, 16).
    const QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
    // The tangent at the end, in the direction of travel.
    const double sign = span > 0 ? 1.0 : -1.0;
    // The derivative of the point above, turned round for a clockwise span. In that example it is
    // (0, 1), straight down, as a counter-clockwise move over the top must end on the left side.
    const QPointF t(-std::sin(end) * sign, -std::cos(end) * sign);
    const QPointF n(-t.y(), t.x());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The arc runs into the middle of the head's base, 9 wide, and the point lies 5 further along
    // the tangent; in the example it is at (4, 21).
    p.drawPolygon(QPolygonF() << tip + t * 5 << tip - n * 4.5 << tip + n * 4.5);
}

void magnifier(QPainter& p, const std::function<void(QPainter&, QPointF)>& inside) {
    const QPointF centre(13, 13);
    p.setPen(pen(kInk, 3.5));
    // The handle goes first: it starts 9.9 from the lens centre, and the round cap reaches inside
    // the lens radius of 9. The lens painted afterwards covers that part.
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.setPen(pen(kInk, 2.2));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(centre, 9, 9);
    // The callback draws on top of the lens and inherits its pen and brush, so it sets its own;
    // marks should stay within the radius of 9 round the centre.
    inside(p, centre);
}

void folder(QPainter& p, const QRectF& r) {
    QPainterPath path;
    // The back of the folder, with its upper edge 3 lower on the left and rising between 35 and 45
    // percent of the width. For a width of 26 from x = 2 the slope runs from 11.1 to 13.7.
    path.moveTo(r.left(), r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.35, r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.45, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kFolder.darker(150), 1.5));
    p.setBrush(kFolder);
    p.drawPath(path);
    p.setBrush(kFolder.lighter(125));
    // The lighter front covers the back from 6 below the top, so a folder must be higher than 6;
    // the smallest one here, 11 high, keeps a front of 5.
    p.drawRect(QRectF(r.left(), r.top() + 6, r.width(), r.height() - 6));
}

void floppy(QPainter& p, const QRectF& r) {
    p.setPen(pen(kAccent.darker(160), 1.5));
    p.setBrush(kAccent);
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(kPaper);
    // The label starts at 55 percent of the height and stops 1.5 above the lower edge. For a disk
    // at (4, 4) of 24 x 24 it spans y = 17.2 to 26.5.
    p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55, r.width() * 0.6,
                      r.height() * 0.45 - 1.5));
    p.setBrush(QColor(200, 210, 220));
    p.drawRect(
        QRectF(r.left() + r.width() * 0.3, r.top() + 1.5, r.width() * 0.4, r.height() * 0.3));
}

void scanner(QPainter& p) {
    p.setPen(pen(kInk, 1.5));
    p.setBrush(QColor(190, 200, 215));
    p.drawRoundedRect(QRectF(3, 17, 26, 11), 2, 2);
    p.setPen(pen(kGood, 2.5));
    p.drawLine(QPointF(7, 21.5), QPointF(25, 21.5));
    // Drawn last so that the sheet lies over the housing: it ends at y = 18, one pixel below the
    // housing's top edge at 17.
    page(p, QRectF(9, 3, 14, 15));
}

void pencil(QPainter& p, QPointF tip, double length) {
    // The shift and rotation must not reach what the caller draws next, hence the matching
    // restore().
    p.save();
    p.translate(tip);
    // After this turn the local x axis points up and to the right, so the pencil can be drawn
    // lying flat from its tip at the origin. Length 16 from (16, 29) ends near (27.3, 17.7).
    p.rotate(-45);
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kFolder);
    // The first 4 units belong to the sharpened point, so the length has to be more than 4.
    p.drawRect(QRectF(4, -2.5, length - 4, 5));
    p.setBrush(QColor(240, 210, 170));
    p.drawPolygon(QPolygonF() << QPointF(0, 0) << QPointF(4, -2.5) << QPointF(4, 2.5));
    p.restore();
}

struct Icon {
    const char* file;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    void (*draw)(QPainter&);
};

// Each entry names a file relative to the output folder, sub-folder included, and the function
// that paints it. Within a function the order of calls is the stacking order: what is drawn later
// covers what came before.
const Icon kIcons[] = {
    {"actions/open.png",
     [](QPainter& p) {
         folder(p, QRectF(2, 7, 26, 20));
         arrow(p, QPointF(21, 22), QPointF(21, 4), kGood);
     }},
    {"actions/save.png", [](QPainter& p) { floppy(p, QRectF(4, 4, 24, 24)); }},
    {"actions/saveAs.png",
     [](QPainter& p) {
         floppy(p, QRectF(2, 2, 22, 22));
         pencil(p, QPointF(16, 29), 16);
     }},
    {"actions/export.png",
     [](QPainter& p) {
         page(p, QRectF(3, 3, 18, 25));
         lines(p, QRectF(3, 8, 14, 18), 3);
         arrow(p, QPointF(13, 18), QPointF(30, 18), kGood);
     }},
    {"actions/close.png",
     [](QPainter& p) {
         page(p, QRectF(4, 3, 20, 26));
         p.setPen(pen(kWarn, 3.0));
         p.drawLine(QPointF(17, 17), QPointF(28, 28));
         p.drawLine(QPointF(28, 17), QPointF(17, 28));
     }},
    {"actions/settings.png",
     [](QPainter& p) {
         // Moves the origin to the middle so that the rotations below turn about the wheel's
         // centre. It need not be undone, since main gives each picture a painter of its own.
         p.translate(16, 16);
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         for (int i = 0; i < 8; ++i) {
             // A tooth reaches from 14 to 6 away from the centre. The disc of radius 10 drawn
             // after the loop hides the inner part, so 4 pixels stand out.
             p.drawRect(QRectF(-2.5, -14, 5, 8));
             p.rotate(45);
         }
         p.drawEllipse(QPointF(0, 0), 10, 10);
         p.setBrush(kPaper);
         p.drawEllipse(QPointF(0, 0), 4, 4);
     }},
    {"actions/scan.png", [](QPainter& p) { scanner(p); }},
    {"actions/scanInto.png",
     [](QPainter& p) {
         scanner(p);
         folder(p, QRectF(17, 1, 14, 11));
     }},
    {"actions/scanInsert.png",
     [](QPainter& p) {
         scanner(p);
         p.setPen(pen(kGood, 3.0));
         p.drawLine(QPointF(25, 2), QPointF(25, 12));
         p.drawLine(QPointF(20, 7), QPointF(30, 7));
     }},
    {"actions/fullscreen.png",
     [](QPainter& p) {
         p.setPen(pen(kInk, 2.5));
         // Four open corners, each with arms 7 long, drawn as polylines so that no closing
         // diagonal appears.
         p.drawPolyline(QPolygonF() << QPointF(4, 11) << QPointF(4, 4) << QPointF(11, 4));
         p.drawPolyline(QPolygonF() << QPointF(21, 4) << QPointF(28, 4) << QPointF(28, 11));
         p.drawPolyline(QPolygonF() << QPointF(28, 21) << QPointF(28, 28) << QPointF(21, 28));
         p.drawPolyline(QPolygonF() << QPointF(11, 28) << QPointF(4, 28) << QPointF(4, 21));
         p.setPen(pen(kAccent, 1.5));
         p.setBrush(QColor(220, 235, 250));
         p.drawRect(QRectF(9, 9, 14, 14));
     }},
    {"actions/zoom-fitscreen.png",
     [](QPainter& p) {
         magnifier(p, [](QPainter& q, QPointF c) {
             q.setPen(pen(kAccent, 1.8));
             q.setBrush(Qt::NoBrush);
             // Half a side is 4.5, so the square's corners lie about 6.4 from the centre, well
             // inside the lens.
             q.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
         });
     }},
    {"actions/zoom-fitwidth.png",
     [](QPainter& p) {
         magnifier(p, [](QPainter& q, QPointF c) {
             // At width 1.6 the head is 5.24 long, so of the 6 pixels to each side little more
             // than the head is seen.
             arrow(q, c, c + QPointF(6, 0), kAccent, 1.6);
             arrow(q, c, c - QPointF(6, 0), kAccent, 1.6);
         });
     }},
    {"actions/zoom-origin.png",
     [](QPainter& p) {
         magnifier(p, [](QPainter& q, QPointF c) {
             q.setPen(pen(kAccent, 1.8));
             // Two upright bars with two dots between them read as 1:1, made from shapes alone.
             q.drawLine(c + QPointF(-4, -4), c + QPointF(-4, 4));
             q.drawLine(c + QPointF(4, -4), c + QPointF(4, 4));
             q.setPen(Qt::NoPen);
             q.setBrush(kAccent);
             q.drawEllipse(c + QPointF(0, -2), 1.2, 1.2);
             q.drawEllipse(c + QPointF(0, 2), 1.2, 1.2);
         });
     }},
    {"actions/zoom-in.png",
     [](QPainter& p) {
         magnifier(p, [](QPainter& q, QPointF c) {
             q.setPen(pen(kAccent, 2.2));
             q.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
             q.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
         });
     }},
    {"actions/zoom-out.png",
     [](QPainter& p) {
         magnifier(p, [](QPainter& q, QPointF c) {
             q.setPen(pen(kAccent, 2.2));
             q.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
         });
     }},
    {"actions/previousfile.png",
     [](QPainter& p) {
         p.setPen(pen(kAccent.darker(130), 1.5));
         p.setBrush(kAccent);
         p.drawPolygon(QPolygonF() << QPointF(6, 16) << QPointF(24, 5) << QPointF(24, 27));
     }},
    {"actions/nextfile.png",
     [](QPainter& p) {
         p.setPen(pen(kAccent.darker(130), 1.5));
         p.setBrush(kAccent);
         // The mirror image of the previous-file triangle about x = 16: its 6 and 24 become 26 and
         // 8. Change the two together.
         p.drawPolygon(QPolygonF() << QPointF(26, 16) << QPointF(8, 5) << QPointF(8, 27));
     }},
    {"actions/sortpages.png",
     [](QPainter& p) {
         // The rearmost sheet comes first; each further one is 4 to the left and 4 lower and
         // covers part of the one behind.
         page(p, QRectF(10, 2, 16, 20));
         page(p, QRectF(6, 6, 16, 20));
         page(p, QRectF(2, 10, 16, 20));
         arrow(p, QPointF(26, 14), QPointF(26, 30), kGood, 2.2);
     }},
    {"actions/contrast.png",
     [](QPainter& p) {
         const QRectF r(4, 4, 24, 24);
         p.setPen(pen(kInk, 2.0));
         p.setBrush(kPaper);
         p.drawEllipse(r);
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         // Starts at twelve o'clock and goes half a turn counter-clockwise, which fills the left
         // half.
         p.drawPie(r, 90 * 16, 180 * 16);
     }},
    {"actions/rotate-anticlockwise.png",
     [](QPainter& p) {
         page(p, QRectF(10, 10, 14, 18));
         arcArrow(p, QPointF(16, 16), 12, -20, 200, kAccent);
     }},
    {"actions/rotate-clockwise.png",
     [](QPainter& p) {
         page(p, QRectF(8, 10, 14, 18));
         // Mirrors the anticlockwise picture about x = 16: the start -20 becomes 200, the span
         // changes sign, and the sheet's left edge moves from 10 to 8.
         arcArrow(p, QPointF(16, 16), 12, 200, -200, kAccent);
     }},
    {"actions/auto_rotate.png",
     [](QPainter& p) {
         page(p, QRectF(9, 8, 14, 17));
         // Two arcs of 150 degrees starting half a turn apart: 100 to 250 and 280 to 430, that is
         // 70. The gaps of 30 degrees leave room for the arrow heads.
         arcArrow(p, QPointF(16, 16), 13, 100, 150, kGood);
         arcArrow(p, QPointF(16, 16), 13, 280, 150, kGood);
     }},
    {"actions/cut.png",
     [](QPainter& p) {
         p.setPen(pen(kInk, 2.2));
         // The blades cross at x = 16, so each runs from one upper side to the ring on the other;
         // their lower ends lie 3.6 from the ring centres, inside the radius of 4.5.
         p.drawLine(QPointF(8, 3), QPointF(22, 22));
         p.drawLine(QPointF(24, 3), QPointF(10, 22));
         p.setBrush(Qt::NoBrush);
         p.setPen(pen(kWarn, 2.2));
         p.drawEllipse(QPointF(8, 25), 4.5, 4.5);
         p.drawEllipse(QPointF(24, 25), 4.5, 4.5);
     }},
    {"actions/imageEdit.png",
     [](QPainter& p) {
         p.setPen(pen(kInk, 1.5));
         p.setBrush(QColor(215, 235, 250));
         p.drawRect(QRectF(2, 4, 24, 20));
         p.setPen(Qt::NoPen);
         p.setBrush(kGood);
         p.drawPolygon(QPolygonF() << QPointF(3, 23) << QPointF(11, 12) << QPointF(17, 19)
                                   << QPointF(20, 16) << QPointF(25, 23));
         p.setBrush(kFolder);
         p.drawEllipse(QPointF(20, 9), 2.5, 2.5);
         // Length 17 from the tip at (17, 30) carries the pencil up to about (29, 18), over the
         // lower right corner of the picture.
         pencil(p, QPointF(17, 30), 17);
     }},
    {"actions/discard_blank.png",
     [](QPainter& p) {
         page(p, QRectF(5, 3, 20, 26));
         p.setPen(pen(kWarn, 2.5));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QPointF(21, 21), 7, 7);
         // The stroke passes through the ring's centre (21, 21), and its ends are 7.07 away, so it
         // stops on the ring of radius 7.
         p.drawLine(QPointF(16, 26), QPointF(26, 16));
     }},
    {"actions/split_image_h.png",
     [](QPainter& p) {
         page(p, QRectF(5, 3, 22, 26));
         // A copy of the pen, so the dash style stays with this line. The cut runs 3 past the
         // sheet on both sides to be seen against the background.
         QPen cut = pen(kWarn, 2.0);
         cut.setStyle(Qt::DashLine);
         p.setPen(cut);
         p.drawLine(QPointF(2, 16), QPointF(30, 16));
     }},
    {"actions/split_image.png",
     [](QPainter& p) {
         page(p, QRectF(5, 3, 22, 26));
         QPen cut = pen(kWarn, 2.0);
         cut.setStyle(Qt::DashLine);
         p.setPen(cut);
         // Here the cut is upright; the entry with "_h" in its name has the level one.
         p.drawLine(QPointF(16, 1), QPointF(16, 31));
     }},
    {"actions/admin.png",
     [](QPainter& p) {
         p.setPen(pen(kInk, 1.5));
         p.setBrush(kAccent);
         p.drawEllipse(QPointF(16, 10), 6, 6);
         QPainterPath body;
         body.moveTo(4, 30);
         // A curve does not reach its control points: with ends at y = 30 and controls at 18 the
         // shoulders peak at y = 21, below the head, whose outline ends at 16.
         body.cubicTo(4, 18, 28, 18, 28, 30);
         body.closeSubpath();
         p.drawPath(body);
     }},
    {"action/btnHelp.png",
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(kAccent);
         p.drawEllipse(QRectF(2, 2, 28, 28));
         p.setPen(pen(Qt::white, 3.0));
         p.setBrush(Qt::NoBrush);
         QPainterPath mark;
         mark.moveTo(11, 12);
         mark.cubicTo(11, 5, 22, 5, 21, 12);
         // The hook ends at y = 20, and its round cap at 21.5; the dot starts at 23, which leaves
         // a gap of 1.5 between them.
         mark.cubicTo(20.5, 16, 16, 16, 16, 20);
         p.drawPath(mark);
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         p.drawEllipse(QPointF(16, 25), 2, 2);
     }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        // The exit code tells the cases apart: 2 for a wrong call, 1 when a picture could not be
        // written, 0 when all were.
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    for (const Icon& icon : kIcons) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it must be cleared before painting; the parts
        // left undrawn stay transparent.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is saved; an image must not be
            // written while a painter is still active on it.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            icon.draw(painter);
        }
        const QString path = out.filePath(QString::fromLatin1(icon.file));
        // mkpath creates the output folder and the sub-folder in the entry's name, and succeeds
        // when they exist already. After a failure the loop goes on, so one run reports each
        // picture that could not be written.
        if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
