#pragma once

// The program's pictures, drawn here rather than shipped as files, in the sizes the
// forms were designed for; the forms scale them to their controls.

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace nachtwache {

// A brass key lying diagonally, for any square size.
QPixmap KeyPicture(int size);
// The window icon of the main window and the password dialog: the key at 16 and 32 px.
QIcon KeyIcon();

// The file type's icon: a page with the key, for any square size.
QPixmap ContainerPicture(int size);

// Rows of binary digits on a blue ground, 285 x 463.
QPixmap BinaryDigitsPicture();
// The maker's banner with name and slogan: 1020 x 224, and 224 x 1020 reading bottom to top.
QPixmap MakerBannerHorizontal();
QPixmap MakerBannerVertical();
// A two-colour computer mouse, 32 x 32, pointing with its cable.
QCursor MousePointerCursor();
// A speech bubble with the letter i, at 16 and 32 px.
QIcon InformationIcon();

}  // namespace nachtwache
