/*
 * Paints the program's pictures in code: a key, a document page with a small key, a key icon, a
 * field of binary digits, a maker banner in two orientations, a mouse cursor and an information
 * icon. Most are drawn in a fixed design grid that the painter scales to the requested size.
 * PaintedPicture does this for pictures with a device pixel ratio: it sizes the pixmap by
 * DevicePixels, sets the ratio so painting stays in logical units, and scales the design onto that
 * logical size.
 */
#include "forms/Artwork.h"

#include <algorithm>
#include <functional>

#include <QBitmap>
#include <QCoreApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "routines/ProductInfo.h"

namespace nachtwache {

namespace {

const QColor Brass(0xD4, 0xA0, 0x17);
const QColor BrassOutline(0x5A, 0x3E, 0x00);
const QColor NightBlue(0x0B, 0x1E, 0x4A);
const QColor DigitBlue(0x6F, 0xB6, 0xFF);
const QColor BannerGreen(0x1D, 0x5C, 0x4A);
const QColor BannerLight(0xF2, 0xE6, 0xC8);

// A new QPixmap's contents are undefined, so the fill leaves every pixel that nothing paints
// transparent.
QPixmap TransparentPixmap(int width, int height) {
    QPixmap picture(width, height);
    picture.fill(Qt::transparent);
    return picture;
}

// The key in a 32 x 32 design grid: bow at the upper left, bit at the lower right.
const QRectF KeyBow(2, 2, 16, 16);
const QRectF KeyHole(6, 6, 6, 6);

// The blade is laid out pointing down from its top end at the origin, with teeth reaching to x 7
// and x 6; the transform rotates it by 45 degrees and moves that end to 14.5, 14.5 inside the bow.
// The tooth corner 6, 20 lands near 32.9, 24.4.
QPainterPath KeyBlade() {
    QPainterPath blade;
    blade.moveTo(-2, 0);
    for (const QPointF corner :
         {QPointF(2, 0), QPointF(2, 12), QPointF(7, 12), QPointF(7, 15), QPointF(2, 15),
          QPointF(2, 17), QPointF(6, 17), QPointF(6, 20), QPointF(-2, 20)}) {
        blade.lineTo(corner);
    }
    blade.closeSubpath();
    return QTransform().translate(14.5, 14.5).rotate(-45).map(blade);
}

// The bit reaches past the grid's right edge; pictures of the key alone fit this instead.
QRectF KeyExtent(double outlineWidth) {
    // A pen straddles the path, so half its width lies outside the fill; widening by half keeps
    // the stroke inside the extent.
    const double half = outlineWidth / 2;
    return KeyBlade().boundingRect().united(KeyBow).adjusted(-half, -half, half, half);
}

// Drawn shape by shape rather than as one united path, which would turn the circles into
// polygons.
void PaintKey(QPainter &painter, double outlineWidth) {
    const QPen outline(BrassOutline, outlineWidth);
    painter.setPen(outline);
    painter.setBrush(Brass);
    painter.drawPath(KeyBlade());
    painter.drawEllipse(KeyBow);
    // Clear mode makes the hole transparent through the blade and bow already drawn; the hole's
    // own outline is then stroked on top in normal mode.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(KeyHole);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(KeyHole);
}

// A transparent picture of that size at that ratio, its painter mapping the design onto it.
QPixmap PaintedPicture(QSize size, qreal ratio, QSizeF design,
                       const std::function<void(QPainter &)> &paint) {
    // The pixmap holds device pixels, and the ratio lets the painter work in logical units: size
    // 32 x 32 at ratio 1.5 gives 48 x 48 pixels, still painted as 32 x 32.
    QPixmap picture(DevicePixels(size, ratio));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size.width() / design.width(), size.height() / design.height());
    paint(painter);
    return picture;
}

QFont SizedFont(const char *family, int pixelSize, int weight) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The banner's content in its horizontal layout, 1020 x 224.
void PaintMakerBanner(QPainter &painter) {
    QLinearGradient ground(0, 0, 1020, 224);
    ground.setColorAt(0, BannerGreen);
    ground.setColorAt(1, BannerGreen.darker(160));
    painter.fillRect(QRect(0, 0, 1020, 224), ground);
    painter.setPen(QPen(BannerLight, 6));
    painter.drawRect(QRect(12, 12, 996, 200));
    // The name fills the band from 10 to 160 and the slogan the band from 150 to 206 beneath it.
    painter.setFont(SizedFont("DejaVu Sans", 118, QFont::Black));
    painter.drawText(QRect(40, 10, 940, 150), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromLatin1(MakerName));
    painter.setFont(SizedFont("DejaVu Serif", 40, QFont::Normal));
    painter.drawText(QRect(44, 150, 940, 56), Qt::AlignLeft | Qt::AlignVCenter,
                     QCoreApplication::translate("ProductInfo", MakerSlogan));
}

// The banner laid out horizontally, then placed by the transform into the design.
QPixmap MakerBanner(QSize size, qreal ratio, const QTransform &placement) {
    // The design size is the layout's rectangle after placement: 1020 x 224 unchanged, or 224 x
    // 1020 for the vertical banner.
    const QRect layout(0, 0, 1020, 224);
    return PaintedPicture(size, ratio, placement.mapRect(layout).size(),
                          [&placement](QPainter &painter) {
                              // Combined with the scale PaintedPicture already set, the placement
                              // applies first in design units and the scale after it, so the
                              // placed layout fills the picture.
                              painter.setTransform(placement, true);
                              PaintMakerBanner(painter);
                          });
}

}  // namespace

// Rounds up, so a fractional pixel is kept: 33 at ratio 1.5 is 49.5 and gives 50.
QSize DevicePixels(QSize size, qreal ratio) {
    // A hair below each whole number, so that 100 x 1.1 stays 110 despite rounding.
    const auto scaled = [ratio](int extent) { return qCeil(extent * ratio - 1e-6); };
    return {scaled(size.width()), scaled(size.height())};
}

QPixmap KeyPicture(QSize size, qreal ratio) {
    return PaintedPicture(size, ratio, QSizeF(32, 32), [](QPainter &painter) {
        constexpr double Outline = 1.2;
        constexpr double Margin = 2.5;
        const QRectF extent = KeyExtent(Outline);
        // The smaller of the two fill ratios keeps the key's proportions inside 27 design units,
        // 32 less a 2.5 margin on each side; the extent's centre is then moved to 16, 16.
        const double scale =
            std::min((32 - 2 * Margin) / extent.width(), (32 - 2 * Margin) / extent.height());
        painter.translate(16, 16);
        painter.scale(scale, scale);
        painter.translate(-extent.center());
        PaintKey(painter, Outline);
    });
}

QPixmap KeyPicture(int size) {
    return KeyPicture(QSize(size, size), 1);
}

QPixmap ContainerPicture(int size) {
    QPixmap picture = TransparentPixmap(size, size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    // A page with its top right corner folded: the path cuts the corner from 20, 1.5 to 27, 8.5,
    // and the triangle drawn next shades the fold.
    QPainterPath page;
    page.moveTo(5, 1.5);
    page.lineTo(20, 1.5);
    page.lineTo(27, 8.5);
    page.lineTo(27, 30.5);
    page.lineTo(5, 30.5);
    page.closeSubpath();
    painter.setPen(QPen(QColor(0x5B, 0x64, 0x70), 1));
    painter.setBrush(QColor(0xF4, 0xF6, 0xF8));
    painter.drawPath(page);
    painter.setBrush(QColor(0xD7, 0xDD, 0xE3));
    painter.drawPolygon(QPolygonF({QPointF(20, 1.5), QPointF(20, 8.5), QPointF(27, 8.5)}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9A, 0xA4, 0xAE));
    for (const double top : {6.0, 10.0, 14.0}) {
        painter.drawRect(QRectF(8, top, top == 6.0 ? 9 : 15, 1.4));
    }
    // The key is drawn at 0.6 scale from 9, 13; its outline of 1.6 key units becomes 0.96 page
    // units, close to the page's pen of 1.
    painter.translate(9, 13);
    painter.scale(0.6, 0.6);
    PaintKey(painter, 1.6);
    return picture;
}

QIcon KeyIcon() {
    QIcon icon;
    // Three sizes let QIcon pick the nearest pixmap instead of scaling one picture.
    for (const int size : {16, 32, 64}) {
        icon.addPixmap(KeyPicture(size));
    }
    return icon;
}

QPixmap BinaryDigitsPicture(QSize size, qreal ratio) {
    constexpr int Width = 285;
    constexpr int Height = 463;
    constexpr int RowHeight = 18;
    constexpr int DigitWidth = 12;
    return PaintedPicture(size, ratio, QSizeF(Width, Height), [](QPainter &painter) {
        QLinearGradient ground(0, 0, 0, Height);
        ground.setColorAt(0, NightBlue);
        ground.setColorAt(1, NightBlue.lighter(190));
        painter.fillRect(QRect(0, 0, Width, Height), ground);
        painter.setFont(SizedFont("DejaVu Sans Mono", 16, QFont::Bold));
        std::uint32_t seed = 0x6242'7724;  // a fixed seed: the same picture on every start
        for (int top = 0; top < Height; top += RowHeight) {
            for (int left = 2; left < Width; left += DigitWidth) {
                // A linear congruential step, wrapping modulo 2^32 in the unsigned type; its high
                // bits pick each digit's opacity and value.
                seed = seed * 1664525u + 1013904223u;
                QColor digitColour = DigitBlue;
                digitColour.setAlpha(90 + static_cast<int>(seed >> 25));
                painter.setPen(digitColour);
                painter.drawText(QRect(left, top, DigitWidth, RowHeight), Qt::AlignCenter,
                                 (seed >> 16 & 1) != 0 ? QStringLiteral("1") : QStringLiteral("0"));
            }
        }
    });
}

QPixmap MakerBannerHorizontal(QSize size, qreal ratio) {
    return MakerBanner(size, ratio, QTransform());
}

QPixmap MakerBannerVertical(QSize size, qreal ratio) {
    // Rotating by -90 and moving down by 1020 maps a layout point x, y to y, 1020 - x: the
    // layout's left end lies at the bottom and its text reads upward.
    return MakerBanner(size, ratio, QTransform().translate(0, 1020).rotate(-90));
}

QCursor MousePointerCursor() {
    constexpr int Size = 32;
    QBitmap shape(Size, Size);
    QBitmap mask(Size, Size);
    shape.fill(Qt::color0);
    mask.fill(Qt::color0);
    QPainterPath body;
    body.addRoundedRect(QRectF(9, 10, 14, 20), 7, 7);
    QPainterPath cable;
    cable.moveTo(16, 10);
    cable.cubicTo(16, 5, 10, 6, 10, 1);

    QPainter maskPainter(&mask);  // what the cursor covers: body and cable, with a rim
    maskPainter.setPen(QPen(Qt::color1, 3));
    maskPainter.setBrush(Qt::color1);
    maskPainter.drawPath(body);
    maskPainter.drawPath(cable);
    maskPainter.end();

    QPainter shapePainter(&shape);  // black lines; the rest of the mask shows white
    shapePainter.setPen(QPen(Qt::color1, 1));
    shapePainter.setBrush(Qt::NoBrush);
    shapePainter.drawPath(body);
    shapePainter.drawPath(cable);
    // These lines cut the body at y 18 and split its upper part at x 16, below where the cable
    // leaves it.
    shapePainter.drawLine(9, 18, 23, 18);
    shapePainter.drawLine(16, 10, 16, 18);
    shapePainter.end();
    // The hot spot 10, 1 is the cable's far end.
    return QCursor(shape, mask, 10, 1);
}

QIcon InformationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 64}) {
        QPixmap picture = TransparentPixmap(size, size);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        QPainterPath bubble;
        bubble.addEllipse(QRectF(2, 1, 28, 24));
        QPainterPath tail;
        tail.moveTo(8, 20);
        tail.lineTo(5, 31);
        tail.lineTo(15, 23);
        painter.setPen(QPen(QColor(0x10, 0x3C, 0x8C), 1.2));
        painter.setBrush(QColor(0x2F, 0x6F, 0xD6));
        // Uniting bubble and tail gives one outline around both, with no stroke where the tail
        // joins the ellipse.
        painter.drawPath(bubble.united(tail));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(14, 4.5, 4, 4));
        painter.drawRoundedRect(QRectF(14, 10.5, 4, 11), 1, 1);
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace nachtwache
