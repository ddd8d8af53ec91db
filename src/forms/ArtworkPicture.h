#pragma once

#include <QLabel>

#include "forms/Artwork.h"

namespace nachtwache {

// A picture painted for its own size at its screen's device pixel ratio, and painted again
// when either changes: sharp on every screen, never a stretched bitmap. Its colours are its
// own whatever the palette.
class ArtworkPicture : public QLabel {
    Q_OBJECT

public:
    ArtworkPicture(ArtworkPainter artwork, QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintArtworkIfStale();

    ArtworkPainter artwork_;
    QSize paintedSize_;
    qreal paintedRatio_ = 0;
};

}  // namespace nachtwache
