/*
 * Places top-level windows. CenterForm takes the window's screen, or the primary screen when it
 * has none, and moves the window to half the leftover room on each axis. IsSmallScreen flags
 * screens at most 640 wide or 480 high.
 */
#include "forms/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace nachtwache {

namespace {

QRect ScreenArea(const QWidget &window) {
    const QScreen *screen =
        window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    // The full screen geometry is used, so panels and taskbars count as room.
    return screen->geometry();
}

}  // namespace

int CenteredOffset(int screenExtent, int windowExtent) {
    // For example, a 1920-pixel screen and an 800-pixel window give 560; a 2000-pixel window gives
    // -40.
    return (screenExtent - windowExtent) / 2;
}

void CenterForm(QWidget &window) {
    const QRect screen = ScreenArea(window);
    const QSize outer = window.frameGeometry().size();
    window.move(screen.left() + CenteredOffset(screen.width(), outer.width()),
                screen.top() + CenteredOffset(screen.height(), outer.height()));
}

bool IsSmallScreen(QSize screenPixels) {
    return screenPixels.height() <= 480 || screenPixels.width() <= 640;
}

}  // namespace nachtwache
