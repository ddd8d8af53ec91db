#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace nachtwache {

// Half the difference, truncated toward zero: a window larger than the screen gets a
// negative position.
int CenteredOffset(int screenExtent, int windowExtent);

// Moves the window, border and title bar included, to the middle of its screen.
void CenterForm(QWidget &window);

// Small screens (640 x 480 and less in either direction) get the window at the top-left
// corner; larger ones get it centred.
bool IsSmallScreen(QSize screenPixels);

}  // namespace nachtwache
