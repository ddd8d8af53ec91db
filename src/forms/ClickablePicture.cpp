/*
 * Turns an artwork picture into a control that behaves like a link. A left-button release inside
 * it, or Space, Return or Enter while it has the focus, emits clicked, and a focus frame is drawn
 * over the artwork. The first construction installs an accessibility factory once. That factory
 * presents each such widget as a link whose press action emits the same signal.
 */
#include "forms/ClickablePicture.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "forms/Artwork.h"
#include "routines/ProductInfo.h"

namespace nachtwache {

namespace {

// What assistive technology sees: a link that can be followed.
class AccessibleLinkPicture : public QAccessibleWidget {
public:
    explicit AccessibleLinkPicture(ClickablePicture *picture)
        : QAccessibleWidget(picture, QAccessible::Link) {}

    // Keeps whatever the base widget reports and adds only the linked flag.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
    // Appends the press action to the base's actions, so assistive tools can offer it.
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << pressAction();
    }
    // Pressing through assistive technology emits the same signal as a click. The cast holds
    // because the factory builds this interface only for ClickablePicture objects, and any other
    // action goes to the base.
    void doAction(const QString &action) override {
        if (action == pressAction()) {
            emit static_cast<ClickablePicture *>(widget())->clicked();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

// Matches the exact class name only, so any other class gets nullptr and Qt falls back to its
// other factories or to the default interface.
QAccessibleInterface *AccessibleClickablePicture(const QString &className, QObject *object) {
    if (className == QLatin1String(ClickablePicture::staticMetaObject.className())) {
        return new AccessibleLinkPicture(static_cast<ClickablePicture *>(object));
    }
    return nullptr;
}

}  // namespace

ClickablePicture::ClickablePicture(ArtworkPainter artwork, QWidget *parent)
    : ArtworkPicture(artwork, parent) {
    // A function-local static is initialised once. The comma expression therefore installs the
    // factory on the first construction only, however many pictures are made.
    static const bool accessibleAsLink =
        (QAccessible::installFactory(AccessibleClickablePicture), true);
    Q_UNUSED(accessibleAsLink);
    // Tab and click must both give the focus, or the key handling and the focus frame below would
    // never come into play.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(MousePointerCursor());
    setToolTip(QCoreApplication::translate(
        "ClickablePicture",
        "Klicken Sie hier, um noch mehr interessante Feldhaus-Programme kennenzulernen ..."));
    setAccessibleName(QCoreApplication::translate("ClickablePicture", "Website von %1 öffnen")
                          .arg(QString::fromLatin1(MakerName)));
    setAccessibleDescription(QCoreApplication::translate("ClickablePicture", "Öffnet %1 im Browser")
                                 .arg(QString::fromLatin1(MakerWebHost)));
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the widget is ignored, so dragging off the picture before letting go opens
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void ClickablePicture::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Holding the key down emits once, not once per repeat.
            if (!event->isAutoRepeat()) {
                emit clicked();
            }
            break;
        default:
            // Every other key goes to the base, where it is handled as for any label.
            ArtworkPicture::keyPressEvent(event);
    }
}

// A frame in the highlight colour, plainly visible on the picture.
void ClickablePicture::paintEvent(QPaintEvent *event) {
    // The base paints the artwork first, repainting it if the size or ratio is stale, so the frame
    // lands on top.
    ArtworkPicture::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    constexpr int FrameWidth = 2;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), FrameWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle's edge, so insetting by half the width keeps the whole
    // stroke inside. For a 105 x 29 widget the rectangle becomes 1,1 with size 103 x 27, and the
    // 2-pixel stroke covers pixels 0 to 104.
    painter.drawRect(QRectF(rect()).adjusted(FrameWidth / 2.0, FrameWidth / 2.0, -FrameWidth / 2.0,
                                             -FrameWidth / 2.0));
}

}  // namespace nachtwache
