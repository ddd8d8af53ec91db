/*
 * Paints the key as a vector path in a 32-unit grid, scaled to each requested square size, so
 * every icon size is drawn rather than resampled.
 */
#include "forms/KeyPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace nachtwache {

namespace {

const QColor Brass(0xD4, 0xA0, 0x17);
const QColor Outline(0x5A, 0x3E, 0x00);

// The key in a 32 x 32 design grid: bow at the upper left, bit at the lower right.
QPainterPath KeyOutline() {
    QPainterPath bow;
    bow.addEllipse(QPointF(10, 10), 8, 8);
    QPainterPath hole;
    hole.addEllipse(QPointF(9, 9), 3, 3);

    QPainterPath blade;
    blade.addRect(QRectF(-2, 0, 4, 20));
    blade.addRect(QRectF(2, 12, 5, 3));
    blade.addRect(QRectF(2, 17, 4, 3));
    QTransform placeAlongDiagonal;
    placeAlongDiagonal.translate(14.5, 14.5);
    placeAlongDiagonal.rotate(-45);

    // The hole is subtracted last, so it also cuts any blade part overlapping it.
    return bow.united(placeAlongDiagonal.map(blade)).subtracted(hole);
}

}  // namespace

QPixmap KeyPicture(int size) {
    QPixmap picture(size, size);
    // A new pixmap's contents are undefined; clearing gives transparent corners.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen scales too: at 16 px, 1.2 units become 0.6 px.
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(QPen(Outline, 1.2));
    painter.setBrush(Brass);
    painter.drawPath(KeyOutline());
    return picture;
}

QIcon KeyIcon() {
    QIcon icon;
    icon.addPixmap(KeyPicture(16));
    icon.addPixmap(KeyPicture(32));
    return icon;
}

}  // namespace nachtwache
