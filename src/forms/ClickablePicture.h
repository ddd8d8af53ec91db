#pragma once

#include <QLabel>

namespace nachtwache {

// A picture that reacts to a click, like a link.
class ClickablePicture : public QLabel {
    Q_OBJECT

public:
    ClickablePicture(const QPixmap &picture, QWidget *parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

}  // namespace nachtwache
