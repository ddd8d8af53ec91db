#pragma once

// The program's pictures, drawn here rather than shipped as files. Each is painted for a size
// in device-independent pixels at a device pixel ratio, so that it is sharp on every screen.

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace nachtwache {

using ArtworkPainter = QPixmap (*)(QSize size, qreal ratio);

// The device pixels a picture of that size needs at that ratio, rounded up.
QSize DevicePixels(QSize size, qreal ratio);

// A brass key lying diagonally, whole inside its square with a margin.
QPixmap KeyPicture(QSize size, qreal ratio);
QPixmap KeyPicture(int size);
// The window icon of the main window and the password dialog: the key at 16, 32 and 64 px.
QIcon KeyIcon();

// The file type's icon: a page with the key, for any square size.
QPixmap ContainerPicture(int size);

// Rows of binary digits on a blue ground, designed at 285 x 463 and stretched to the size.
QPixmap BinaryDigitsPicture(QSize size, qreal ratio);
// The maker's banner with name and slogan, designed at 1020 x 224 (or 224 x 1020 reading
// bottom to top) and stretched to the size.
QPixmap MakerBannerHorizontal(QSize size, qreal ratio);
QPixmap MakerBannerVertical(QSize size, qreal ratio);
// A two-colour computer mouse, 32 x 32, pointing with its cable.
QCursor MousePointerCursor();
// A speech bubble with the letter i, at 16, 32 and 64 px.
QIcon InformationIcon();

}  // namespace nachtwache
