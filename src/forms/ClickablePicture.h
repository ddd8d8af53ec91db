#pragma once

#include "forms/ArtworkPicture.h"

namespace nachtwache {

// The maker's banner: a picture that acts as a link to the maker's site. It reacts to a
// click, and, having the keyboard focus, to Space and Enter; screen readers see a link.
class ClickablePicture : public ArtworkPicture {
    Q_OBJECT

public:
    ClickablePicture(ArtworkPainter artwork, QWidget *parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace nachtwache
