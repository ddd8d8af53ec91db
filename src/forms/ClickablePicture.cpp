#include "forms/ClickablePicture.h"

#include <QMouseEvent>

#include "forms/Artwork.h"

namespace nachtwache {

ClickablePicture::ClickablePicture(const QPixmap &picture, QWidget *parent) : QLabel(parent) {
    setPixmap(picture);
    setScaledContents(true);
    setCursor(MousePointerCursor());
    setToolTip(QStringLiteral(
        "Klicken Sie hier, um noch mehr interessante Feldhaus-Programme kennenzulernen ..."));
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

}  // namespace nachtwache
