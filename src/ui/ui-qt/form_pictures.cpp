/*
 * Draws named pictures for forms into a transparent pixmap at the exact size asked for, using Qt's
 * painter. form_picture looks the name up in a table built on first use. Each table entry adapts
 * the shared signature (painter, size, caption, font) to one of a few drawing helpers: gradient
 * backgrounds, captioned button faces, and three round or square marks. An unknown name, or a
 * width or height of zero or less, gives a null pixmap, and nothing is drawn.
 */
#include "ui/ui-qt/form_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>
#include <map>

namespace ui::qt {
namespace {

// A background: a soft vertical gradient under a thin frame, since a
// borderless form has no frame of its own.
void background(QPainter& p, QSize size, QColor top, QColor bottom, QColor frame) {
    // The gradient spans from y 0 to the full height, so the top colour sits on the top edge and
    // the bottom colour on the bottom edge whatever the size.
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillRect(QRect(QPoint(0, 0), size), fill);
    p.setPen(QPen(frame, 2));
    p.setBrush(Qt::NoBrush);
    // A 2-pixel pen centred on a rectangle inset by 1 keeps the whole stroke inside the pixmap.
    // For a 100×40 size the rectangle is (1,1,98,38), so the frame covers x 0..2 and 98..100.
    p.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
}

// A rounded button face with its caption centred in white.
void button_face(QPainter& p, QSize size, QColor light, QColor dark, const QString& caption,
                 const QFont& font) {
    // The half-pixel inset puts the 1-pixel outline on whole pixels. It also keeps the right and
    // bottom edges from being clipped.
    const QRectF face(0.5, 0.5, size.width() - 1, size.height() - 1);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(120), 1));
    p.setBrush(fill);
    // The corner radius is a quarter of the shorter side of the face. A 120×32 button has a 119×31
    // face, so its radius is 31/4 = 7.75.
    const qreal radius = std::min(face.height(), face.width()) / 4;
    p.drawRoundedRect(face, radius, radius);
    // A copy is made, so the caller's font keeps its own weight.
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    p.drawText(face, Qt::AlignCenter, caption);
}

// A round close mark: a red disc with a white cross.
void close_mark(QPainter& p, QSize size) {
    // The disc is the largest centred square that fits, less 2 pixels. For a 24×20 size the side
    // is 18 and the disc starts at (3,1).
    const qreal side = std::min(size.width(), size.height()) - 2;
    const QRectF disc((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    p.setPen(QPen(QColor(0xa0, 0x20, 0x20), 1));
    p.setBrush(QColor(0xd9, 0x3a, 0x3a));
    p.drawEllipse(disc);
    // The stroke width scales with the disc but never goes below 2. A side of 18 gives 2; a side
    // of 45 gives 5.
    p.setPen(QPen(Qt::white, std::max<qreal>(2, side / 9), Qt::SolidLine, Qt::RoundCap));
    // The cross spans the middle 40% of the disc, leaving 30% of the side clear on each end.
    const qreal inset = side * 0.3;
    const QRectF cross = disc.adjusted(inset, inset, -inset, -inset);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
}

// A green disc with a white tick: the payment went through.
void success_mark(QPainter& p, QSize size) {
    // The disc is centred the same way as in close_mark.
    const qreal side = std::min(size.width(), size.height()) - 2;
    const QRectF disc((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0xa0, 0x4f));
    p.drawEllipse(disc);
    p.setPen(
        QPen(Qt::white, std::max<qreal>(2, side / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    // The tick's three points are fractions of the side, measured from the disc's top-left corner,
    // so the tick scales with any size.
    tick.moveTo(disc.left() + side * 0.27, disc.top() + side * 0.52);
    tick.lineTo(disc.left() + side * 0.44, disc.top() + side * 0.68);
    tick.lineTo(disc.left() + side * 0.74, disc.top() + side * 0.35);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// A scan mark for the pay code: the three finder squares of a matrix code
// around a few modules, in the frame of a scanner's window.
void scan_mark(QPainter& p, QSize size) {
    // The picture lies on a 21×21 grid of units inside the largest centred square. For a 42×50
    // size the unit is 2 and the origin is (0,4).
    const int side = std::min(size.width(), size.height());
    const qreal unit = side / 21.0;
    const QPointF origin((size.width() - side) / 2.0, (size.height() - side) / 2.0);
    // Fills a block of w×h grid units whose top-left corner is grid cell (x,y).
    auto cell = [&](int x, int y, int w, int h, QColor c) {
        p.fillRect(QRectF(origin.x() + x * unit, origin.y() + y * unit, w * unit, h * unit), c);
    };
    const QColor ink(0x1f, 0x4e, 0x8c);
    // Finder squares sit in three corners (not bottom-right). Each is a 7-unit ink square holding
    // a 5-unit white square holding a 3-unit ink square.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{14, 0}, std::pair{0, 14}}) {
        cell(x, y, 7, 7, ink);
        cell(x + 1, y + 1, 5, 5, Qt::white);
        cell(x + 2, y + 2, 3, 3, ink);
    }
    // Fixed modules: the same picture every time.
    static constexpr int kModules[][2] = {
        {8, 1},   {10, 2},  {9, 4},   {11, 5},  {8, 8},   {10, 9},  {12, 8},  {14, 9}, {16, 10},
        {18, 8},  {9, 11},  {11, 12}, {13, 12}, {15, 13}, {17, 12}, {19, 14}, {8, 15}, {10, 17},
        {12, 16}, {14, 18}, {16, 16}, {18, 18}, {9, 19},  {13, 20}, {17, 20}};
    // Each module fills exactly one unit.
    for (const auto& m : kModules) cell(m[0], m[1], 1, 1, ink);
}

using Painter = std::function<void(QPainter&, QSize, const QString&, const QFont&)>;

// A function-local static, built once on first call. Its keys are the only names form_picture
// draws.
const std::map<std::string, Painter>& painters() {
    static const std::map<std::string, Painter> table = {
        {"pay_background",
         [](QPainter& p, QSize s, const QString&, const QFont&) {
             background(p, s, QColor(0xe6, 0xf1, 0xfc), Qt::white, QColor(0x2d, 0x7d, 0xd2));
         }},
        {"success_background",
         [](QPainter& p, QSize s, const QString&, const QFont&) {
             background(p, s, QColor(0xe7, 0xf6, 0xea), Qt::white, QColor(0x2e, 0xa0, 0x4f));
         }},
        {"button_confirm",
         [](QPainter& p, QSize s, const QString& caption, const QFont& font) {
             button_face(p, s, QColor(0x4c, 0xb8, 0x6a), QColor(0x2a, 0x8a, 0x45), caption, font);
         }},
        {"button_plain",
         [](QPainter& p, QSize s, const QString& caption, const QFont& font) {
             button_face(p, s, QColor(0x5a, 0x9b, 0xe0), QColor(0x2d, 0x6c, 0xb5), caption, font);
         }},
        {"button_close",
         [](QPainter& p, QSize s, const QString&, const QFont&) { close_mark(p, s); }},
        {"mark_success",
         [](QPainter& p, QSize s, const QString&, const QFont&) { success_mark(p, s); }},
        {"mark_scan", [](QPainter& p, QSize s, const QString&, const QFont&) { scan_mark(p, s); }},
    };
    return table;
}

}  // namespace

QPixmap form_picture(const std::string& name, QSize size, const QString& caption,
                     const QFont& font) {
    const auto it = painters().find(name);
    // A size with a side of zero or less gets the same null result as an unknown name, before any
    // pixmap is allocated.
    if (it == painters().end() || size.width() <= 0 || size.height() <= 0) return {};
    QPixmap pixmap(size);
    // The transparent fill lets the control's own background show around rounded corners and
    // discs.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Antialiasing smooths the curved edges, the strokes and the caption text.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    it->second(painter, size, caption, font);
    return pixmap;
}

}  // namespace ui::qt
