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

// The literals are marked with QT_TRANSLATE_NOOP where they are written; the actual lookup in the
// Form1 context happens here.
QString Text(const char *source) {
    return QCoreApplication::translate("Form1", source);
}

// The option buttons are numbered as the settings store numbers the algorithms.
constexpr std::int16_t OptionIndex(Algorithm algorithm) {
    // The enum's value doubles as the slot in options_ and as the number in the option's object
    // name, CryptAlgOPT<n>.
    return static_cast<std::int16_t>(algorithm);
}

// Shared by the options and the buttons: index feeds the object name and the click handler, and
// the caption is still untranslated.
struct ControlLayout {
    std::int16_t index;
    const char *caption;
    QRect geometry;
};

// What the notes and the fourth choice add below the original three, in twips.
constexpr int NotesHeight = 2490;

// A kind's plain note, under its options' captions.
QLabel *AddNote(QWidget &frame, const char *objectName, const char *text, int top, int height) {
    auto *note = new QLabel(Text(text), &frame);
    note->setObjectName(QString::fromLatin1(objectName));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Indented past the option's indicator. Left is 525 twips, giving 35 px; width is 1937 twips,
    // giving 129 px after integer division.
    note->setGeometry(FromTwips(240 + 285, top, 2222 - 285, height));
    return note;
}

}  // namespace

Form1::Form1(ProgramState &state, MainWindowServices &ui)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      state_(state),
      ui_(ui) {
    setObjectName(QStringLiteral("Form1"));
    // A placeholder until load sets the real title.
    setWindowTitle(QStringLiteral("?"));
    // 4335 x 5070 twips, giving a fixed 289 x 338 pixels.
    setFixedSize(FromTwips(0, 0, 4335, 2580 + NotesHeight).size());
    setWindowIcon(KeyIcon());
    SetAccessibleRole(*this, QAccessible::Window);
    setFont(DialogFont(font()));
    // This order matters because buildButtons reads options_, which buildAlgorithmChoice fills, to
    // chain the tab order.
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
    banner->setGeometry(FromTwips(60, 2040 + NotesHeight, 1575, 435));
    // The lambda reaches the services through ui_, which must outlive this window.
    connect(banner, &ClickablePicture::clicked, this, [this] { OpenMakerSite(ui_); });
}

void Form1::buildAlgorithmChoice() {
    auto *frame = new QGroupBox(Text(QT_TRANSLATE_NOOP("Form1", "Verschlüsselungsmethoden")), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(FromTwips(1680, 60, 2595, 1875 + NotesHeight));

    // The original's three options keep their places; the fourth moves below their note.
    frame->setFocusPolicy(Qt::NoFocus);

    const ControlLayout layouts[] = {
        {OptionIndex(Algorithm::Md2), "MD2 (128 Bit)", FromTwips(240, 480, 1500, 195)},
        {OptionIndex(Algorithm::Md5), "MD5 (128 Bit)", FromTwips(240, 960, 2222, 195)},
        {OptionIndex(Algorithm::Sha1), "SHA (160 Bit)", FromTwips(240, 1440, 2222, 195)},
        {OptionIndex(Algorithm::Argon2id), "Argon2id (256 Bit)", FromTwips(240, 3105, 2222, 195)},
    };
    for (const auto &layout : layouts) {
        auto *option = new QRadioButton(QString::fromUtf8(layout.caption), frame);
        option->setObjectName(QStringLiteral("CryptAlgOPT%1").arg(layout.index));
        // A little taller than designed, so that the indicator is not clipped.
        option->setGeometry(layout.geometry.adjusted(0, -3, 0, 3));
        const std::int16_t index = layout.index;
        // toggled fires for the option switched off as well as for the one switched on. Only the
        // one switched on is handled, so each change stores one choice. Restoring the choice in
        // load also arrives here.
        connect(option, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) {
                CryptAlgOPT_Click(index);
            }
        });
        // Slot 0 stays nullptr.
        options_[static_cast<std::size_t>(index)] = option;
    }
    // The original's three hashes make one kind of container: what each kind is good for.
    const QLabel *original = AddNote(
        *frame, "lblOriginalNote",
        QT_TRANSLATE_NOOP("Form1",
                          "Alle drei halten Neugierige fern und öffnen sich im ursprünglichen "
                          "Windows-Programm, mehr nicht: ein 40-Bit-Schlüssel, kein Salt."),
        1680, 1365);
    // The note is a separate label, so its text is copied into each option's description for
    // screen readers.
    for (const Algorithm algorithm : {Algorithm::Md2, Algorithm::Md5, Algorithm::Sha1}) {
        options_[OptionIndex(algorithm)]->setAccessibleDescription(original->text());
    }
    const QLabel *strong =
        AddNote(*frame, "lblStrongNote",
                QT_TRANSLATE_NOOP(
                    "Form1", "Hält ein Geheimnis. Öffnet sich nur in Nachtwache 2.1 und neuer."),
                3345, 780);
    options_[OptionIndex(Algorithm::Argon2id)]->setAccessibleDescription(strong->text());
}

void Form1::buildButtons() {
    const ControlLayout layouts[] = {
        {OkButton, QT_TRANSLATE_NOOP("Form1", "&OK"),
         FromTwips(3450, 2040 + NotesHeight, 795, 435)},
        {HelpButton, QT_TRANSLATE_NOOP("Form1", "&Hilfe"),
         FromTwips(2580, 2040 + NotesHeight, 795, 435)},
        {InfoButton, QT_TRANSLATE_NOOP("Form1", "&Info"),
         FromTwips(1680, 2040 + NotesHeight, 825, 435)},
    };
    // The chain starts at the last option, so the tab order runs MD2, MD5, SHA, Argon2id, OK,
    // Help, Info, then the banner created afterwards.
    QWidget *previous = options_[OptionIndex(Algorithm::Argon2id)];
    setTabOrder(options_[OptionIndex(Algorithm::Md2)], options_[OptionIndex(Algorithm::Md5)]);
    setTabOrder(options_[OptionIndex(Algorithm::Md5)], options_[OptionIndex(Algorithm::Sha1)]);
    setTabOrder(options_[OptionIndex(Algorithm::Sha1)], options_[OptionIndex(Algorithm::Argon2id)]);
    for (const auto &layout : layouts) {
        auto *button = new QPushButton(Text(layout.caption), this);
        // Gives Btn9, Btn10 and Btn25, from the constants in the header.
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
    // Checking the stored choice emits toggled, so CryptAlgOPT_Click stores it once more.
    CryptAlgOPT(OptionIndex(StoredAlgorithmChoice(ui_)))->setChecked(true);
    state_.LoadFinished = true;
    // The choice is restored before this check, but a second instance beeps and returns Done, so
    // the caller never shows this window.
    if (ui_.anotherInstanceRunning()) {
        ui_.beep();
        return ExitStatus::Done;
    }
    CenterForm(*this);
    return std::nullopt;
}

QRadioButton *Form1::CryptAlgOPT(std::int16_t index) const {
    // at() throws std::out_of_range for an index above 4; slot 0 yields nullptr.
    return options_.at(static_cast<std::size_t>(index));
}

// The indices come from the button lambdas; any other value does nothing.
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
    // When storing fails, the checked option still applies for this run, and only the user is
    // told.
    if (!SelectAlgorithm(state_, ui_, static_cast<Algorithm>(index))) {
        ui_.showMessage(
            Text(QT_TRANSLATE_NOOP("Form1",
                                   "Die Auswahl konnte nicht dauerhaft gespeichert "
                                   "werden.\n\nSie gilt, bis Nachtwache beendet wird.")),
            MessageIcon::Information, MessageButtons::Ok);
    }
}

void HideImage2(QWidget &window) {
    // findChild searches all descendants by object name; when none matches, nothing happens.
    if (auto *image = window.findChild<QWidget *>(QStringLiteral("Image2"))) {
        image->setVisible(false);
    }
}

}  // namespace nachtwache
