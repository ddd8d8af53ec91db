// Form1: the main window, where the hash for future encryptions is chosen.
#include "forms/Form1.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "crypt/CryptMod.h"
#include "formats/Format0100.h"
#include "forms/AccessibleRole.h"
#include "forms/Artwork.h"
#include "forms/ArtworkPicture.h"
#include "forms/ClickablePicture.h"
#include "forms/FormMetrics.h"
#include "forms/InfoFormFreeware.h"
#include "forms/Placement.h"
#include "routines/HelpAndLinks.h"
#include "run/AlgorithmChoice.h"

namespace nachtwache {

namespace {

QString Text(const char *source) {
    return QCoreApplication::translate("Form1", source);
}

// The option buttons are numbered as the settings store numbers the algorithms.
constexpr std::int16_t OptionIndex(Algorithm algorithm) {
    return static_cast<std::int16_t>(algorithm);
}

struct ControlLayout {
    std::int16_t index;
    const char *caption;
    QRect geometry;
};

// What the fourth choice and its note add below the original three, in twips.
constexpr int StrongChoiceHeight = 1110;

}  // namespace

Form1::Form1(ProgramState &state, MainWindowServices &ui)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      state_(state),
      ui_(ui) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("?"));
    setFixedSize(FromTwips(0, 0, 4335, 2580 + StrongChoiceHeight).size());
    setWindowIcon(KeyIcon());
    SetAccessibleRole(*this, QAccessible::Window);
    setFont(DialogFont(font()));
    buildAlgorithmChoice();
    buildButtons();
    buildPictures();  // last: the banner follows the buttons in the tab order
}

void Form1::buildPictures() {
    auto *digits = new ArtworkPicture(BinaryDigitsPicture, this);
    digits->setObjectName(QStringLiteral("Picture1"));
    digits->setGeometry(FromTwips(60, 150, 1575, 1785));
    digits->setAccessibleName(Text(QT_TRANSLATE_NOOP("Form1", "Binärziffern")));
    auto *banner = new ClickablePicture(MakerBannerHorizontal, this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setGeometry(FromTwips(60, 2040 + StrongChoiceHeight, 1575, 435));
    connect(banner, &ClickablePicture::clicked, this, [this] { OpenMakerSite(ui_); });
}

void Form1::buildAlgorithmChoice() {
    auto *frame = new QGroupBox(Text(QT_TRANSLATE_NOOP("Form1", "Verschlüsselungsmethoden")), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(FromTwips(1680, 60, 2595, 1875 + StrongChoiceHeight));
    frame->setFocusPolicy(Qt::NoFocus);

    const ControlLayout layouts[] = {
        {OptionIndex(Algorithm::Md2), "MD2 (128 Bit)", FromTwips(240, 480, 1500, 195)},
        {OptionIndex(Algorithm::Md5), "MD5 (128 Bit)", FromTwips(240, 960, 2222, 195)},
        {OptionIndex(Algorithm::Sha1), "SHA (160 Bit)", FromTwips(240, 1440, 2222, 195)},
        {OptionIndex(Algorithm::Argon2id), "Argon2id (256 Bit)", FromTwips(240, 1920, 2222, 195)},
    };
    for (const auto &layout : layouts) {
        auto *option = new QRadioButton(QString::fromUtf8(layout.caption), frame);
        option->setObjectName(QStringLiteral("CryptAlgOPT%1").arg(layout.index));
        // A little taller than designed, so that the indicator is not clipped.
        option->setGeometry(layout.geometry.adjusted(0, -3, 0, 3));
        const std::int16_t index = layout.index;
        connect(option, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) {
                CryptAlgOPT_Click(index);
            }
        });
        options_[static_cast<std::size_t>(index)] = option;
    }
    // The original program cannot read what the fourth choice writes.
    auto *note = new QLabel(
        Text(QT_TRANSLATE_NOOP("Form1", "Lesbar nur mit Nachtwache 2.1 und neuer.")), frame);
    note->setObjectName(QStringLiteral("lblStrongNote"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setGeometry(FromTwips(240 + 285, 2160, 2222 - 285, 585));
    options_[OptionIndex(Algorithm::Argon2id)]->setAccessibleDescription(note->text());
}

void Form1::buildButtons() {
    const ControlLayout layouts[] = {
        {OkButton, QT_TRANSLATE_NOOP("Form1", "&OK"),
         FromTwips(3450, 2040 + StrongChoiceHeight, 795, 435)},
        {HelpButton, QT_TRANSLATE_NOOP("Form1", "&Hilfe"),
         FromTwips(2580, 2040 + StrongChoiceHeight, 795, 435)},
        {InfoButton, QT_TRANSLATE_NOOP("Form1", "&Info"),
         FromTwips(1680, 2040 + StrongChoiceHeight, 825, 435)},
    };
    QWidget *previous = options_[OptionIndex(Algorithm::Argon2id)];
    setTabOrder(options_[OptionIndex(Algorithm::Md2)], options_[OptionIndex(Algorithm::Md5)]);
    setTabOrder(options_[OptionIndex(Algorithm::Md5)], options_[OptionIndex(Algorithm::Sha1)]);
    setTabOrder(options_[OptionIndex(Algorithm::Sha1)], options_[OptionIndex(Algorithm::Argon2id)]);
    for (const auto &layout : layouts) {
        auto *button = new QPushButton(Text(layout.caption), this);
        button->setObjectName(QStringLiteral("Btn%1").arg(layout.index));
        button->setGeometry(layout.geometry);
        button->setAutoDefault(false);
        const std::int16_t index = layout.index;
        connect(button, &QPushButton::clicked, this, [this, index] { Btn_Click(index); });
        setTabOrder(previous, button);
        previous = button;
    }
}

std::optional<ExitStatus> Form1::load() {
    setWindowTitle(QStringLiteral("Nachtwache"));
    CryptAlgOPT(OptionIndex(StoredAlgorithmChoice(ui_)))->setChecked(true);
    state_.LoadFinished = true;
    if (ui_.anotherInstanceRunning()) {
        ui_.beep();
        return ExitStatus::Done;
    }
    CenterForm(*this);
    return std::nullopt;
}

QRadioButton *Form1::CryptAlgOPT(std::int16_t index) const {
    return options_.at(static_cast<std::size_t>(index));
}

void Form1::Btn_Click(std::int16_t index) {
    switch (index) {
        case OkButton:
            ui_.endProgram();
            break;
        case HelpButton:
            ShowHelp(ui_);
            break;
        case InfoButton:
            ShowInfo(ui_);
            break;
        default:
            break;
    }
}

void Form1::CryptAlgOPT_Click(std::int16_t index) {
    if (!SelectAlgorithm(state_, ui_, static_cast<Algorithm>(index))) {
        ui_.showMessage(
            Text(QT_TRANSLATE_NOOP("Form1",
                                   "Die Auswahl konnte nicht dauerhaft gespeichert "
                                   "werden.\n\nSie gilt, bis Nachtwache beendet wird.")),
            MessageIcon::Information, MessageButtons::Ok);
    }
}

void HideImage2(QWidget &window) {
    if (auto *image = window.findChild<QWidget *>(QStringLiteral("Image2"))) {
        image->setVisible(false);
    }
}

}  // namespace nachtwache
