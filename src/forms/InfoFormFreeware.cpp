// InfoFormFreeware: the info dialog with the maker's links.
#include "forms/InfoFormFreeware.h"

#include <QCoreApplication>
#include <QDate>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <array>

#include "forms/AccessibleRole.h"
#include "forms/Artwork.h"
#include "forms/ClickablePicture.h"
#include "forms/FormMetrics.h"
#include "forms/InfoTexts.h"
#include "forms/Placement.h"
#include "routines/HelpAndLinks.h"
#include "routines/TextRoutines.h"

namespace nachtwache {

namespace {

// Match the object names Btn0, Btn1 and Btn3 and the cases in Btn_Click; load gives Btn1, the
// update button, the first focus.
constexpr std::int16_t MailButton = 0;
constexpr std::int16_t UpdateButton = 1;
constexpr std::int16_t CloseButton = 3;

// QPointer turns null when the window is deleted on close, so ShowInfo builds a fresh one next
// time.
QPointer<InfoFormFreeware> TheInfoForm;

struct ButtonLayout {
    std::int16_t index;
    const char *caption;
    QRect geometry;
};

// Push buttons do not wrap their captions; the long ones get line breaks between words.
QString WrappedCaption(const QString &caption, const QFontMetrics &metrics, int width) {
    // Greedy filling: a word goes on the current line while the line still fits the width. A
    // single word wider than the width stays whole on its own line, and an empty caption yields an
    // empty string.
    QString wrapped;
    QString line;
    for (const QString &word : caption.split(u' ')) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            wrapped += line + u'\n';
            line = word;
        } else {
            line = longer;
        }
    }
    return wrapped + line;
}

// Where the style draws the caption in a button of that size, less a margin on each side,
// so that no line touches the frame.
QSize CaptionRoom(const QPushButton &button, QSize size) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = QRect(QPoint(), size);
    // The margin is taken once from the width and once from the height.
    const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).size() -
           QSize(margin, margin);
}

// Gives the button its caption, wrapped, and the narrowest width from the designed one on
// (up to twice that) at which the lines fit its designed height.
void FitCaption(QPushButton &button, const QString &caption, QSize designed) {
    const QFontMetrics metrics = button.fontMetrics();
    QSize size = designed;
    // Widens one pixel at a time, keeping the designed height. A designed 177 x 37 px button tries
    // widths from 177 to 353. If none fits, the loop ends at 354 and that width is used anyway.
    for (; size.width() < 2 * designed.width(); size.rwidth()++) {
        const QSize room = CaptionRoom(button, size);
        const QSize needed =
            metrics.size(Qt::TextShowMnemonic, WrappedCaption(caption, metrics, room.width()));
        if (needed.width() <= room.width() && needed.height() <= room.height()) {
            break;
        }
    }
    // The caption is wrapped again at the final width, because the loop may end without a fitting
    // trial.
    button.setText(WrappedCaption(caption, metrics, CaptionRoom(button, size).width()));
    button.resize(size);
}

QFont TextBlockFont(QFont font) {
    font.setFamily(QStringLiteral("Arial"));
    // 13 px corresponds to 9.75 points at 96 dpi.
    font.setPixelSize(13);  // 9.75 points at 96 dpi
    return font;
}

}  // namespace

InfoFormFreeware::InfoFormFreeware(Desktop &ui)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui_(ui) {
    setObjectName(QStringLiteral("InfoFormFreeware"));
    // Closing deletes the window, which nulls TheInfoForm.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    // load finds its children by object name, so it must run after buildControls.
    load();
}

void InfoFormFreeware::buildControls() {
    // 9390 x 6360 twips gives a fixed 626 x 424 px.
    setFixedSize(FromTwips(0, 0, 9390, 6360).size());
    setFont(DialogFont(font()));
    setWindowIcon(InformationIcon());
    SetAccessibleRole(*this, QAccessible::Dialog);

    auto *banner = new ClickablePicture(MakerBannerVertical, this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setGeometry(FromTwips(90, 120, 915, 6135));
    connect(banner, &ClickablePicture::clicked, this, [this] { OpenMakerSite(ui_); });

    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("Label0"));
    text->setFont(TextBlockFont(font()));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text is shown literally, never read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setGeometry(FromTwips(1140, 120, 8115, 5415));

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    line->setGeometry(FromTwips(1140, 5565, 8160, 30));
    SetAccessibleRole(*line, QAccessible::Separator);

    buildButtons();
}

// A longer caption widens its button: the update button to the right, the two at the right
// end of the row to the left, the mail button moving along with the close button.
void InfoFormFreeware::buildButtons() {
    const ButtonLayout layouts[] = {
        {UpdateButton,
         QT_TRANSLATE_NOOP("InfoFormFreeware",
                           "Auf Feldhaus nach neuer &Version dieser Software suchen"),
         FromTwips(1140, 5700, 2655, 555)},
        {MailButton, QT_TRANSLATE_NOOP("InfoFormFreeware", "&E-Mail an Feldhaus schreiben"),
         FromTwips(6480, 5700, 1575, 555)},
        {CloseButton, QT_TRANSLATE_NOOP("InfoFormFreeware", "&Fenster schliessen"),
         FromTwips(8190, 5700, 1125, 555)},
    };
    std::array<QPushButton *, std::size(layouts)> buttons{};
    for (std::size_t position = 0; position < buttons.size(); ++position) {
        const ButtonLayout &layout = layouts[position];
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Btn%1").arg(layout.index));
        FitCaption(*button, QCoreApplication::translate("InfoFormFreeware", layout.caption),
                   layout.geometry.size());
        const std::int16_t index = layout.index;
        connect(button, &QPushButton::clicked, this, [this, index] { Btn_Click(index); });
        buttons[position] = button;
    }
    // The update button keeps its designed left edge, so any growth goes to the right.
    buttons[0]->move(layouts[0].geometry.topLeft());
    int growth = 0;
    // Works right to left: the close button keeps its designed right edge, and the mail button's
    // designed rectangle is first shifted left by the close button's growth. For example, close at
    // 546 px, 75 wide, fitted to 90, moves to 531 with a growth of 15. The mail button's right
    // edge then moves from 536 to 521, keeping the 9 px gap.
    for (const std::size_t position : {2, 1}) {
        const QRect designed = layouts[position].geometry.translated(-growth, 0);
        buttons[position]->move(designed.right() + 1 - buttons[position]->width(), designed.top());
        // Never negative, since FitCaption starts at the designed width and only widens.
        growth += buttons[position]->width() - designed.width();
    }
    // Tab runs in row order: update, mail, close.
    setTabOrder(buttons[0], buttons[1]);
    setTabOrder(buttons[1], buttons[2]);
}

void InfoFormFreeware::load() {
    // Judged on the primary screen. When IsSmallScreen says so, the window goes to the top-left
    // corner instead of the centre.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    if (IsSmallScreen(screen)) {
        move(0, 0);
    } else {
        CenterForm(*this);
    }
    setWindowTitle(InfoTitle());
    findChild<QLabel *>(QStringLiteral("Label0"))
        ->setText(WithLineFeeds(InfoText(QDate::currentDate().year())));
    findChild<QPushButton *>(QStringLiteral("Btn1"))->setFocus();
}

void InfoFormFreeware::Btn_Click(std::int16_t index) {
    switch (index) {
        case MailButton:
            OpenWithShell(ui_, SupportMailTarget());
            break;
        case UpdateButton:
            OpenWithShell(ui_, UpdateTarget());
            break;
        case CloseButton:
            // Closing deletes the window because of WA_DeleteOnClose.
            close();
            break;
        default:
            break;
    }
}

// One window at a time: an open one is reused, and raise and activateWindow bring it in front of
// other windows.
void ShowInfo(Desktop &ui) {
    if (TheInfoForm == nullptr) {
        TheInfoForm = new InfoFormFreeware(ui);
    }
    TheInfoForm->show();
    TheInfoForm->raise();
    TheInfoForm->activateWindow();
}

}  // namespace nachtwache
