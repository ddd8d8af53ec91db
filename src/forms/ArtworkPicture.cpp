#include "forms/ArtworkPicture.h"

namespace nachtwache {

ArtworkPicture::ArtworkPicture(ArtworkPainter artwork, QWidget *parent)
    : QLabel(parent), artwork_(artwork) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paintArtworkIfStale();
}

void ArtworkPicture::resizeEvent(QResizeEvent *event) {
    paintArtworkIfStale();
    QLabel::resizeEvent(event);
}

// The ratio is known for certain only when painting: the window may have moved to
// another screen meanwhile.
void ArtworkPicture::paintEvent(QPaintEvent *event) {
    paintArtworkIfStale();
    QLabel::paintEvent(event);
}

void ArtworkPicture::paintArtworkIfStale() {
    const qreal ratio = devicePixelRatioF();
    if (size() == paintedSize_ && ratio == paintedRatio_) {
        return;
    }
    paintedSize_ = size();
    paintedRatio_ = ratio;
    setPixmap(artwork_(size(), ratio));
}

}  // namespace nachtwache
