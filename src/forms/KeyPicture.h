#pragma once

#include <QIcon>
#include <QPixmap>

namespace nachtwache {

// A brass key lying diagonally, drawn for any square size.
QPixmap KeyPicture(int size);
// The window icon: the key at 16 and 32 pixels.
QIcon KeyIcon();

}  // namespace nachtwache
