/*
 * Paints a fixed set of pictures from gradients, ellipses and paths and saves them as files.
 * paintPictures first lists file names with deferred paint functions, then runs them one after
 * another and stops at the first failure. Dishes and promotional scenes find their food by name
 * through dishByName, which gives back a function that paints at a given centre and radius; sizes
 * are mostly fractions of that radius, so one function serves large and small pictures. The steps
 * on a Canvas share its painter and its random generator. A helper that sets a pen therefore takes
 * it off again, and an added random draw changes the random details painted after it.
 */
#include "simulator/pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>
#include <functional>

namespace simulator {

namespace {

// Each picture is painted the same on every run: its random numbers come from a fixed seed.
struct Canvas {
    // The image stands before the painter on purpose: members are destroyed in reverse order, so
    // the painter is gone before the pixels it paints on.
    QImage image;
    QPainter painter;
    QRandomGenerator random;

    Canvas(QSize size, quint32 seed, bool transparent = false)
        : image(size, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
        , random(seed) {
        // A new QImage holds uninitialised memory, so it is cleared before anything is drawn. In
        // the format with alpha, the parts left unpainted stay see-through.
        image.fill(Qt::transparent);
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // No outline is the resting state the shape helpers count on. With a pen left on, the
        // ellipses and paths that follow would get a border.
        painter.setPen(Qt::NoPen);
    }
    // The start of the range can come up, the end cannot, because generateDouble stays below 1. A
    // draw of 0.75 in unit(-8, 8) gives -8 + 16 * 0.75 = 4.
    double unit(double from, double to) { return from + (to - from) * random.generateDouble(); }
};

void table(Canvas& c, QColor top, QColor bottom) {
    QLinearGradient ground(0, 0, 0, c.image.height());
    ground.setColorAt(0, top);
    ground.setColorAt(1, bottom);
    c.painter.fillRect(c.image.rect(), ground);
    // Planks of a wooden table.
    c.painter.setPen(QPen(QColor(0, 0, 0, 28), c.image.height() / 120.0));
    // Five lines part the height into six planks: at 480 pixels they start at 80, 160, 240, 320
    // and 400. The right end is shifted by up to 8 pixels, so the planks look slightly uneven.
    for (int i = 1; i < 6; ++i) {
        const double y = c.image.height() * i / 6.0;
        c.painter.drawLine(QPointF(0, y), QPointF(c.image.width(), y + c.unit(-8, 8)));
    }
    c.painter.setPen(Qt::NoPen);
}

// Paints from the bottom up: an offset shadow, the china, then the flat middle. The radii are half
// axes, and the height is squashed to 0.9. At radius 205 the rim reaches 205 by 184.5 and the
// middle about 148 by 133, which is the room the food has.
void plate(Canvas& c, QPointF centre, double radius) {
    c.painter.setBrush(QColor(0, 0, 0, 50));
    c.painter.drawEllipse(centre + QPointF(radius * 0.05, radius * 0.08), radius, radius * 0.92);
    QRadialGradient china(centre, radius);
    china.setColorAt(0, QColor(0xfb, 0xfa, 0xf6));
    china.setColorAt(0.8, QColor(0xef, 0xec, 0xe4));
    china.setColorAt(1, QColor(0xd9, 0xd4, 0xc8));
    c.painter.setBrush(china);
    c.painter.drawEllipse(centre, radius, radius * 0.9);
    c.painter.setBrush(QColor(0xf4, 0xf1, 0xea));
    c.painter.drawEllipse(centre, radius * 0.72, radius * 0.65);
}

// Scatters small ellipses around a centre. The spread bounds their centres, not their edges, so a
// blob can reach past it by its own half axis, at most 1.3 times the size.
void blobs(Canvas& c, QPointF centre, double spread, int count, QColor colour, double size) {
    for (int i = 0; i < count; ++i) {
        // The square root spreads the blobs evenly over the area; a plain random distance would
        // crowd them in the middle. A draw of 0.25 gives half the spread, and the circle of half
        // the radius does hold a quarter of the area.
        const double angle = c.unit(0, 2 * M_PI), distance = spread * std::sqrt(c.unit(0, 1));
        const QPointF at = centre + QPointF(std::cos(angle) * distance, std::sin(angle) * distance * 0.9);
        // A factor under 100 makes lighter() darken instead, so the shades run from a little
        // darker (85) to a little lighter (119) than the given colour.
        c.painter.setBrush(colour.lighter(int(c.unit(85, 120))));
        const double s = size * c.unit(0.7, 1.3);
        c.painter.drawEllipse(at, s, s * c.unit(0.6, 1.0));
    }
}

// --- dishes, seen from above on a plate ---------------------------------------------------------

void soup(Canvas& c, QPointF o, double r, QColor broth) {
    plate(c, o, r);
    QRadialGradient liquid(o, r * 0.6);
    liquid.setColorAt(0, broth.lighter(115));
    liquid.setColorAt(1, broth.darker(120));
    c.painter.setBrush(liquid);
    c.painter.drawEllipse(o, r * 0.6, r * 0.54);
    blobs(c, o, r * 0.4, 14, QColor(0xe9, 0x9a, 0x3c), r * 0.05); // carrot and potato
    c.painter.setBrush(Qt::white);
    c.painter.drawEllipse(o + QPointF(r * 0.08, -r * 0.05), r * 0.14, r * 0.11);                // sour cream
    // Centred on the cream but spread wider (0.2 against 0.14 of the radius), so some of it lands
    // on the broth.
    blobs(c, o + QPointF(r * 0.08, -r * 0.05), r * 0.2, 8, QColor(0x3f, 0x8f, 0x2f), r * 0.02); // dill
}

// The leaves go first with the widest spread, and the toppings are drawn over them within smaller
// ones. The outermost leaf ends at about 0.42 + 0.13 * 1.3 = 0.59 of the radius, still on the flat
// middle of the plate.
void salad(Canvas& c, QPointF o, double r) {
    plate(c, o, r);
    blobs(c, o, r * 0.42, 22, QColor(0x5c, 0xa8, 0x3a), r * 0.13);
    blobs(c, o, r * 0.35, 9, QColor(0xe8, 0xd9, 0xb0), r * 0.07);  // chicken
    blobs(c, o, r * 0.35, 10, QColor(0xd8, 0xa4, 0x4c), r * 0.04); // croutons
    blobs(c, o, r * 0.3, 6, QColor(0xd9, 0x3b, 0x2c), r * 0.05);   // tomatoes
}

// Brings its own board instead of a plate. The layers shrink from board to crust to cheese, so a
// ring of the lower one stays visible around the next.
void pizza(Canvas& c, QPointF o, double r) {
    c.painter.setBrush(QColor(0x8a, 0x5a, 0x2b)); // board
    c.painter.drawEllipse(o, r * 1.05, r);
    c.painter.setBrush(QColor(0xe3, 0xa8, 0x55)); // crust
    c.painter.drawEllipse(o, r * 0.9, r * 0.86);
    c.painter.setBrush(QColor(0xf3, 0xc8, 0x5a)); // cheese
    c.painter.drawEllipse(o, r * 0.78, r * 0.74);
    for (int i = 0; i < 11; ++i) { // pepperoni
        // Turning by 2.4 radians, about 137 degrees, keeps the slices from lining up in rows. The
        // distance cycles with i % 3 through 0.25, 0.475 and 0.7 of the radius, except that the
        // first slice sits in the centre.
        const double angle = i * 2.4, distance = r * (i == 0 ? 0 : 0.25 + 0.45 * (i % 3) / 2.0);
        const QPointF at = o + QPointF(std::cos(angle) * distance, std::sin(angle) * distance);
        c.painter.setBrush(QColor(0xb8, 0x32, 0x24));
        c.painter.drawEllipse(at, r * 0.11, r * 0.11);
    }
    blobs(c, o, r * 0.6, 12, QColor(0x2e, 0x7d, 0x32), r * 0.025); // basil
    c.painter.setPen(QPen(QColor(0x8a, 0x5a, 0x2b), r * 0.015));
    // Four full diameters, 45 degrees apart, cut eight slices. They are drawn after the toppings
    // so that the cuts run across them.
    for (int i = 0; i < 4; ++i) { // slices
        const double angle = i * M_PI / 4;
        c.painter.drawLine(o - QPointF(std::cos(angle), std::sin(angle)) * r * 0.86,
                           o + QPointF(std::cos(angle), std::sin(angle)) * r * 0.86);
    }
    c.painter.setPen(Qt::NoPen);
}

void steak(Canvas& c, QPointF o, double r) {
    plate(c, o, r);
    QPainterPath meat;
    // The meat sits left of the centre, from -0.5 to 0.4 of the radius, and ends 0.26 below it.
    // That leaves room for the potatoes on the right and the greens underneath.
    meat.addRoundedRect(QRectF(o.x() - r * 0.5, o.y() - r * 0.32, r * 0.9, r * 0.58), r * 0.22, r * 0.22);
    c.painter.setBrush(QColor(0x7a, 0x3b, 0x1e));
    c.painter.drawPath(meat);
    c.painter.setPen(QPen(QColor(0x3a, 0x1a, 0x0c), r * 0.03));
    for (int i = 0; i < 4; ++i) { // grill marks
        // The marks start between -0.35 and 0.25 of the radius and lean right by 0.14, so the last
        // one ends at 0.39, just inside the edge of the meat at 0.4.
        const double x = o.x() - r * 0.35 + i * r * 0.2;
        c.painter.drawLine(QPointF(x, o.y() - r * 0.25), QPointF(x + r * 0.14, o.y() + r * 0.2));
    }
    c.painter.setPen(Qt::NoPen);
    blobs(c, o + QPointF(r * 0.48, r * 0.05), r * 0.12, 8, QColor(0xf0, 0xc8, 0x4a), r * 0.06); // potatoes
    blobs(c, o + QPointF(-r * 0.1, r * 0.4), r * 0.14, 6, QColor(0x3f, 0x9a, 0x3a), r * 0.05);  // greens
}

void dumplings(Canvas& c, QPointF o, double r) {
    plate(c, o, r);
    for (int i = 0; i < 9; ++i) {
        // Eight lie on a ring, 45 degrees apart, and the ninth goes in the centre. Its angle would
        // be a full turn, so without the special case it would cover the first one.
        const double angle = i * 2 * M_PI / 8;
        const QPointF at = i == 8 ? o : o + QPointF(std::cos(angle), std::sin(angle)) * r * 0.36;
        c.painter.setBrush(QColor(0xf1, 0xe6, 0xcf));
        c.painter.drawEllipse(at, r * 0.13, r * 0.1);
        c.painter.setBrush(QColor(0xdb, 0xcb, 0xa8));
        c.painter.drawEllipse(at + QPointF(0, r * 0.03), r * 0.09, r * 0.04);
    }
    blobs(c, o, r * 0.45, 10, QColor(0x3f, 0x8f, 0x2f), r * 0.02);
}

// Draws a triangular slice. The y axis points down, so the negative offset is the tip at the top
// and the thick line along the left side is the icing.
void cake(Canvas& c, QPointF o, double r, QColor sponge, QColor top) {
    plate(c, o, r);
    QPainterPath wedge;
    wedge.moveTo(o + QPointF(-r * 0.45, r * 0.3));
    wedge.lineTo(o + QPointF(r * 0.5, r * 0.3));
    wedge.lineTo(o + QPointF(r * 0.05, -r * 0.45));
    wedge.closeSubpath();
    c.painter.setBrush(sponge);
    c.painter.drawPath(wedge);
    c.painter.setPen(QPen(top, r * 0.06, Qt::SolidLine, Qt::RoundCap));
    c.painter.drawLine(o + QPointF(-r * 0.45, r * 0.3), o + QPointF(r * 0.05, -r * 0.45));
    c.painter.setPen(QPen(sponge.darker(130), r * 0.02));
    // Layer lines that follow the sloping sides. Each step up of 0.18 moves the left end in by
    // 0.12 and the right end by 0.11, close to the slopes of the wedge. The third line runs from
    // -0.09 to 0.17 at height -0.24.
    for (int i = 1; i < 4; ++i)
        c.painter.drawLine(o + QPointF(-r * 0.45 + i * r * 0.12, r * 0.3 - i * r * 0.18),
                           o + QPointF(r * 0.5 - i * r * 0.11, r * 0.3 - i * r * 0.18));
    c.painter.setPen(Qt::NoPen);
    blobs(c, o + QPointF(r * 0.45, -r * 0.2), r * 0.08, 3, QColor(0xc6, 0x28, 0x3a), r * 0.06); // berries
}

void glass(Canvas& c, QPointF o, double r, QColor drink) {
    c.painter.setBrush(QColor(0, 0, 0, 40));
    c.painter.drawEllipse(o + QPointF(r * 0.06, r * 0.06), r * 0.5, r * 0.5);
    c.painter.setBrush(QColor(255, 255, 255, 120));
    c.painter.drawEllipse(o, r * 0.5, r * 0.5);
    // The bright spot lies up and to the left of the centre, which makes the drink look lit from
    // that side.
    QRadialGradient liquid(o - QPointF(r * 0.1, r * 0.1), r * 0.45);
    liquid.setColorAt(0, drink.lighter(130));
    liquid.setColorAt(1, drink);
    c.painter.setBrush(liquid);
    c.painter.drawEllipse(o, r * 0.42, r * 0.42);
    blobs(c, o, r * 0.2, 4, QColor(230, 250, 255, 180), r * 0.08); // ice
    c.painter.setBrush(QColor(0x4c, 0xaf, 0x50));
    c.painter.drawEllipse(o + QPointF(r * 0.2, -r * 0.2), r * 0.1, r * 0.05);                // mint
    c.painter.setPen(QPen(QColor(0xf5, 0xf5, 0xf5), r * 0.04, Qt::SolidLine, Qt::RoundCap)); // straw
    // The straw starts near the middle of the drink and ends outside the glass, whose half axis is
    // 0.5. It comes last so that it lies over the ice and the rim.
    c.painter.drawLine(o + QPointF(r * 0.05, 0), o + QPointF(r * 0.7, -r * 0.6));
    c.painter.setPen(Qt::NoPen);
}

void cup(Canvas& c, QPointF o, double r, QColor drink, bool foam) {
    c.painter.setBrush(QColor(0xef, 0xec, 0xe4)); // saucer
    c.painter.drawEllipse(o, r * 0.75, r * 0.7);
    c.painter.setBrush(Qt::white);
    c.painter.drawEllipse(o, r * 0.5, r * 0.48);
    c.painter.setPen(QPen(Qt::white, r * 0.09, Qt::SolidLine, Qt::RoundCap)); // handle
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -90 and sweeping 180 draws the right half of the circle; the left part would lie over the
    // cup.
    c.painter.drawArc(QRectF(o.x() + r * 0.38, o.y() - r * 0.16, r * 0.32, r * 0.32), -90 * 16, 180 * 16);
    c.painter.setPen(Qt::NoPen);
    c.painter.setBrush(drink);
    c.painter.drawEllipse(o, r * 0.42, r * 0.4);
    if (foam) {
        c.painter.setBrush(QColor(0xf3, 0xe3, 0xc8));
        QPainterPath heart; // latte art
        // Two mirrored curves: from the bottom point up the left side to the notch, then down the
        // right side back to the start, which closes the shape.
        heart.moveTo(o + QPointF(0, r * 0.18));
        heart.cubicTo(o + QPointF(-r * 0.35, -r * 0.05), o + QPointF(-r * 0.12, -r * 0.3),
                      o + QPointF(0, -r * 0.1));
        heart.cubicTo(o + QPointF(r * 0.12, -r * 0.3), o + QPointF(r * 0.35, -r * 0.05),
                      o + QPointF(0, r * 0.18));
        c.painter.drawPath(heart);
    } else {
        blobs(c, o, r * 0.2, 5, QColor(0xf5, 0x9e, 0x1b), r * 0.04); // sea buckthorn
    }
}

using Dish = std::function<void(Canvas&, QPointF, double)>;

// Gives all dishes one signature; those that also need colours are wrapped in a lambda that fixes
// them. Names are compared exactly, and an unlisted one is no error: it gets the yellow soup at
// the end.
Dish dishByName(const QString& name) {
    if (name == QLatin1String("borscht"))
        return [](Canvas& c, QPointF o, double r) { soup(c, o, r, QColor(0xa8, 0x1f, 0x2e)); };
    if (name == QLatin1String("salad"))
        return salad;
    if (name == QLatin1String("pizza"))
        return pizza;
    if (name == QLatin1String("steak"))
        return steak;
    if (name == QLatin1String("pelmeni"))
        return dumplings;
    if (name == QLatin1String("medovik"))
        return [](Canvas& c, QPointF o, double r) {
            cake(c, o, r, QColor(0xd9, 0x9b, 0x4e), QColor(0x9c, 0x5b, 0x22));
        };
    if (name == QLatin1String("cheesecake"))
        return [](Canvas& c, QPointF o, double r) {
            cake(c, o, r, QColor(0xf6, 0xe7, 0xc1), QColor(0xc0, 0x8a, 0x4a));
        };
    if (name == QLatin1String("lemonade"))
        return [](Canvas& c, QPointF o, double r) { glass(c, o, r, QColor(0x7c, 0xc5, 0x4a)); };
    if (name == QLatin1String("morse"))
        return [](Canvas& c, QPointF o, double r) { glass(c, o, r, QColor(0xb0, 0x1e, 0x3c)); };
    if (name == QLatin1String("tea"))
        return [](Canvas& c, QPointF o, double r) { cup(c, o, r, QColor(0xe0, 0x7b, 0x12), false); };
    if (name == QLatin1String("cappuccino"))
        return [](Canvas& c, QPointF o, double r) { cup(c, o, r, QColor(0x8b, 0x5a, 0x2b), true); };
    return [](Canvas& c, QPointF o, double r) { soup(c, o, r, QColor(0xe6, 0xb0, 0x3a)); };
}

QImage dish(const QString& name, quint32 seed) {
    Canvas c({640, 480}, seed);
    table(c, QColor(0xb0, 0x7a, 0x4c), QColor(0x7a, 0x4e, 0x2c));
    dishByName(name)(c, QPointF(320, 245), 205);
    // Ending the painter first lets the returned QImage share its pixels. Copying an image that is
    // still being painted on makes a deep copy.
    c.painter.end();
    return c.image;
}

// --- promotions and greeting slides --------------------------------------------------------------

QImage scene(QSize size, quint32 seed, QColor from, QColor to, const QStringList& dishes) {
    // Paints from back to front: a diagonal gradient, the glows, the table band, then the dishes
    // in list order. A later dish covers an earlier one where they overlap.
    Canvas c(size, seed);
    QLinearGradient ground(0, 0, size.width(), size.height());
    ground.setColorAt(0, from);
    ground.setColorAt(1, to);
    c.painter.fillRect(c.image.rect(), ground);
    // Soft light circles behind the food.
    for (int i = 0; i < 7; ++i) {
        QRadialGradient glow(QPointF(c.unit(0, size.width()), c.unit(0, size.height())), size.height() * 0.4);
        glow.setColorAt(0, QColor(255, 255, 255, 50));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        c.painter.setBrush(glow);
        // The whole picture is filled, but the gradient fades to nothing at 0.4 of the height, so
        // just a soft circle shows.
        c.painter.drawRect(c.image.rect());
    }
    // A band of table along the bottom, the dishes on it.
    c.painter.setBrush(QColor(0x5d, 0x3a, 0x22, 150));
    c.painter.drawRect(QRectF(0, size.height() * 0.62, size.width(), size.height() * 0.38));
    const int count = static_cast<int>(dishes.size());
    for (int i = 0; i < count; ++i) {
        // Three or more dishes are drawn smaller to fit side by side: on a picture 540 high the
        // radius is 108 instead of about 140.
        const double r = size.height() * (count > 2 ? 0.2 : 0.26);
        // Puts each dish in the middle of its own equal column, give or take 10 pixels: three
        // dishes on a width of 960 stand near 160, 480 and 800. Odd positions sit lower, which
        // staggers the row. An empty list never gets here, so the division by count holds.
        const QPointF at(size.width() * (0.5 + i) / count + c.unit(-10, 10),
                         size.height() * (i % 2 ? 0.68 : 0.6));
        dishByName(dishes[i])(c, at, r);
    }
    c.painter.end();
    return c.image;
}

// The order makes the portrait: the larger hair ellipse shows around the face drawn over it. The
// shoulders are centred below the bottom edge, so just their upper part, from y = 188, is in the
// picture.
QImage avatar() {
    Canvas c({256, 256}, 7, true);
    QRadialGradient ground(QPointF(128, 100), 180);
    ground.setColorAt(0, QColor(0xff, 0xd1, 0x9a));
    ground.setColorAt(1, QColor(0xe8, 0x8a, 0x5c));
    c.painter.setBrush(ground);
    c.painter.drawEllipse(QRectF(0, 0, 256, 256));
    c.painter.setBrush(QColor(0x5a, 0x35, 0x20)); // hair
    c.painter.drawEllipse(QPointF(128, 112), 70, 76);
    c.painter.setBrush(QColor(0x3c, 0x6e, 0xb4)); // shoulders
    c.painter.drawEllipse(QPointF(128, 262), 100, 74);
    c.painter.setBrush(QColor(0xf6, 0xd2, 0xb4)); // face
    c.painter.drawEllipse(QPointF(128, 120), 50, 58);
    c.painter.setBrush(QColor(0x3a, 0x26, 0x18));
    c.painter.drawEllipse(QPointF(110, 115), 6, 7);
    c.painter.drawEllipse(QPointF(146, 115), 6, 7);
    c.painter.setPen(QPen(QColor(0xc0, 0x50, 0x50), 5, Qt::SolidLine, Qt::RoundCap));
    // A negative sweep runs clockwise: from -20 degrees through the bottom to -160, which curves
    // the mouth into a smile.
    c.painter.drawArc(QRectF(108, 128, 40, 24), -20 * 16, -140 * 16);
    c.painter.end();
    return c.image;
}

QImage logo() {
    Canvas c({400, 400}, 11, true);
    c.painter.setBrush(QColor(0xc8, 0x5a, 0x1e));
    // The lighter disc drawn next is 30 pixels smaller on all sides, and what remains of this one
    // is the ring.
    c.painter.drawEllipse(QRectF(20, 20, 360, 360));
    c.painter.setBrush(QColor(0xfb, 0xf3, 0xe6));
    c.painter.drawEllipse(QRectF(50, 50, 300, 300));
    // A hearth: a flame over a bowl.
    QPainterPath flame;
    flame.moveTo(200, 95);
    // Both halves mirror each other around x = 200 and meet at y = 250, just above the rim of the
    // bowl at 255.
    flame.cubicTo(250, 160, 265, 205, 200, 250);
    flame.cubicTo(135, 205, 150, 160, 200, 95);
    c.painter.setBrush(QColor(0xe8, 0x7a, 0x1e));
    c.painter.drawPath(flame);
    c.painter.setBrush(QColor(0xf6, 0xc2, 0x3a));
    c.painter.drawEllipse(QPointF(200, 215), 22, 32);
    c.painter.setBrush(QColor(0x7a, 0x3b, 0x1e));
    QPainterPath bowl;
    bowl.moveTo(110, 255);
    bowl.lineTo(290, 255);
    bowl.cubicTo(285, 310, 240, 320, 200, 320);
    bowl.cubicTo(160, 320, 115, 310, 110, 255);
    c.painter.drawPath(bowl);
    c.painter.end();
    return c.image;
}

} // namespace

int paintPictures(const QString& dir) {
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot make %s\n", dir.toUtf8().constData());
        return 1;
    }
    // Holds the painting as a function, so a picture is made when its turn to be saved comes and
    // one finished image at a time is in memory.
    struct Picture {
        QString file;
        std::function<QImage()> paint;
    };
    // The names must match those in dishByName, or the file would show the fallback soup. They
    // also become part of the file names.
    const QString dishes[] = {"borscht",    "salad",    "pizza", "steak", "pelmeni",   "medovik",
                              "cheesecake", "lemonade", "morse", "tea",   "cappuccino"};
    std::vector<Picture> pictures;
    quint32 seed = 1;
    // The seed follows the position, from 1 for borscht to 11 for cappuccino. A name inserted in
    // the middle would shift the seeds after it and so change the random details of those
    // pictures.
    for (const QString& name : dishes)
        pictures.push_back(
            {QStringLiteral("dish_%1.jpg").arg(name), [name, s = seed++] { return dish(name, s); }});
    const QSize promo(960, 540), slide(1600, 900);
    pictures.push_back({"promo_dessert.jpg", [=] {
                            return scene(promo, 21, QColor(0xf7, 0xd6, 0xe0), QColor(0xc9, 0x6b, 0x8a),
                                         {"cheesecake", "medovik"});
                        }});
    pictures.push_back({"promo_lunch.jpg", [=] {
                            return scene(promo, 22, QColor(0xff, 0xe0, 0x8a), QColor(0xe0, 0x7b, 0x12),
                                         {"borscht", "salad", "morse"});
                        }});
    pictures.push_back({"promo_coffee.jpg", [=] {
                            return scene(promo, 23, QColor(0xd7, 0xc4, 0xae), QColor(0x6d, 0x4c, 0x35),
                                         {"cappuccino", "cheesecake"});
                        }});
    pictures.push_back({"promo_pizza.jpg", [=] {
                            return scene(promo, 24, QColor(0xff, 0xcc, 0x99), QColor(0xb8, 0x32, 0x24),
                                         {"pizza", "lemonade"});
                        }});
    pictures.push_back({"slide_autumn.jpg", [=] {
                            return scene(slide, 31, QColor(0xf4, 0xa2, 0x3c), QColor(0x8c, 0x2d, 0x19),
                                         {"pelmeni", "borscht", "tea"});
                        }});
    pictures.push_back({"slide_lunch.jpg", [=] {
                            return scene(slide, 32, QColor(0xc5, 0xe1, 0xa5), QColor(0x38, 0x8e, 0x3c),
                                         {"salad", "steak", "lemonade"});
                        }});
    pictures.push_back({"slide_coffee.jpg", [=] {
                            return scene(slide, 33, QColor(0xe6, 0xd5, 0xc3), QColor(0x4e, 0x34, 0x2e),
                                         {"cappuccino", "medovik", "cheesecake"});
                        }});
    pictures.push_back({"avatar_anna.png", avatar});
    pictures.push_back({"logo.png", logo});

    for (const Picture& picture : pictures) {
        const QString path = QDir(dir).filePath(picture.file);
        const QImage image = picture.paint();
        // The file ending picks the format. The two pictures with transparent parts are PNG, since
        // JPEG has no alpha channel.
        const bool jpeg = picture.file.endsWith(QLatin1String(".jpg"));
        // Quality 82 goes to JPEG; -1 leaves PNG at Qt's default. Files written before a failure
        // stay in the folder.
        if (!image.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 82 : -1)) {
            std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
            return 1;
        }
        std::printf("%s %dx%d %lld bytes\n", path.toUtf8().constData(), image.width(), image.height(),
                    static_cast<long long>(QFileInfo(path).size()));
    }
    return 0;
}

} // namespace simulator
