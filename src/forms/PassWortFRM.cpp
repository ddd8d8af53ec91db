// PassWortFRM: the password dialog of a file run.
#include "forms/PassWortFRM.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "forms/Artwork.h"
#include "forms/ArtworkPicture.h"
#include "forms/FormMetrics.h"
#include "forms/SecretLineEdit.h"
#include "routines/TextRoutines.h"
#include "run/StrengthWords.h"

namespace nachtwache {

namespace {

QString Text(const char *source) {
    return QCoreApplication::translate("PassWortFRM", source);
}

constexpr int CaptionGap = 4;

// The strength's line under the boxes, by which an encrypting dialog is taller than the
// original's.
constexpr int StrengthLineTop = 131;
constexpr int StrengthLineHeight = 15;
constexpr int StrengthRoom = 18;

// A new container's format: as its algorithm makes it, or as the purpose tells it.
FormatTraits MadeFormat(PasswordPurpose purpose, std::optional<Algorithm> made) {
    if (made) {
        return TraitsOf(*made);
    }
    return TraitsMadeFor(purpose);
}

// "Name · kind" in the width: a long name loses its middle, where it is least telling;
// the kind stays whole.
QString FileLine(const QFontMetrics &metrics, const QString &name, const QString &kind, int width) {
    if (kind.isEmpty()) {
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    }
    const QString tail = QStringLiteral(" · ") + kind;
    return metrics.elidedText(name, Qt::ElideMiddle, width - metrics.horizontalAdvance(tail)) +
           tail;
}

// The boxes keep their right edge and start where the widest caption leaves room: at the
// designed place, or further right.
void PlaceEntryBoxes(const QGroupBox *frame,
                     std::initializer_list<std::pair<QLabel *, QLineEdit *>> rows) {
    int left = 0;
    for (const auto &[label, box] : rows) {
        const int room = frame->contentsRect().left() +
                         label->fontMetrics().horizontalAdvance(label->text()) + CaptionGap;
        left = std::max({left, box->x(), room});
    }
    for (const auto &[label, box] : rows) {
        QRect geometry = box->geometry();
        geometry.setLeft(left);
        box->setGeometry(geometry);
    }
}

// Captions end just left of their boxes, as wide as the frame leaves them.
void PlaceBeforeEntryBox(const QGroupBox *frame, QLabel *label, QLineEdit *box) {
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(box);
    const int left = frame->contentsRect().left();
    label->setGeometry(left, box->y(), box->x() - CaptionGap - left, box->height());
}

}  // namespace

PassWortFRM::PassWortFRM(PasswordPurpose purpose, Desktop &desktop, QWidget *owner,
                         const QString &fileName, std::optional<Algorithm> made)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      purpose_(purpose),
      fileName_(fileName),
      made_(IsNew(purpose) ? made : std::nullopt),
      madeFormat_(MadeFormat(purpose, made)),
      desktop_(desktop) {
    setObjectName(QStringLiteral("PassWortFRM"));
    buildControls();
    if (encrypting()) {
        makeRoomForStrength();
    }
    load();
}

void PassWortFRM::buildControls() {
    setFixedSize(252, 184);
    setFont(DialogFont(font()));
    setWindowIcon(KeyIcon());
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(4, 4, 241, 141);
    Frame1->setFont(DialogFont(font(), true));

    Label1 = new QLabel(QStringLiteral("---"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines of prompt, then the file's name on a line of its own above the boxes.
    Label1->setGeometry(12, 24, 181, 30);

    Image1 = new ArtworkPicture(KeyPicture, Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(196, 24, 32, 32);
    Image1->setAccessibleName(Text(QT_TRANSLATE_NOOP("PassWortFRM", "Schlüssel")));

    lblFileName = new QLabel(Frame1);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    lblFileName->setTextFormat(Qt::PlainText);  // a file name is never markup
    lblFileName->setGeometry(12, 57, 215, 15);

    txtPassword = new SecretLineEdit(Frame1);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setGeometry(84, 76, 143, 23);
    txtPassword->setAccessibleName(Text(QT_TRANSLATE_NOOP("PassWortFRM", "Passwort")));

    txtPasswordWdh = new SecretLineEdit(Frame1);
    txtPasswordWdh->setObjectName(QStringLiteral("txtPasswordWdh"));
    txtPasswordWdh->setGeometry(84, 104, 143, 23);
    txtPasswordWdh->setAccessibleName(
        Text(QT_TRANSLATE_NOOP("PassWortFRM", "Passwort wiederholen")));
    txtPasswordWdh->setAccessibleDescription(
        Text(QT_TRANSLATE_NOOP("PassWortFRM", "Dasselbe Passwort noch einmal, zur Kontrolle")));

    lblPassword = new QLabel(Text(QT_TRANSLATE_NOOP("PassWortFRM", "Passwort:")), Frame1);
    lblPassword->setObjectName(QStringLiteral("lblLabels1"));
    lblRepeat = new QLabel(Text(QT_TRANSLATE_NOOP("PassWortFRM", "Wiederholung:")), Frame1);
    lblRepeat->setObjectName(QStringLiteral("lblLabels0"));
    lblStrength = new QLabel(Frame1);
    lblStrength->setObjectName(QStringLiteral("lblStrength"));
    lblStrength->setTextFormat(Qt::PlainText);
    // As wide as the frame leaves it: wider than the file's line, which ends at the boxes.
    lblStrength->setGeometry(lblFileName->x(), StrengthLineTop,
                             Frame1->contentsRect().right() - CaptionGap - lblFileName->x(),
                             StrengthLineHeight);
    for (QWidget *plain :
         {static_cast<QWidget *>(Label1), static_cast<QWidget *>(lblFileName),
          static_cast<QWidget *>(txtPassword), static_cast<QWidget *>(txtPasswordWdh),
          static_cast<QWidget *>(lblPassword), static_cast<QWidget *>(lblRepeat),
          static_cast<QWidget *>(lblStrength)}) {
        plain->setFont(DialogFont(font()));
    }
    PlaceEntryBoxes(Frame1, {{lblPassword, txtPassword}, {lblRepeat, txtPasswordWdh}});
    PlaceBeforeEntryBox(Frame1, lblPassword, txtPassword);
    PlaceBeforeEntryBox(Frame1, lblRepeat, txtPasswordWdh);

    cmdCancel = new QPushButton(Text(QT_TRANSLATE_NOOP("PassWortFRM", "Abbrechen")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(88, 152, 76, 26);
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    cmdOK = new QPushButton(Text(QT_TRANSLATE_NOOP("PassWortFRM", "OK")), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(168, 152, 76, 26);
    cmdOK->setFont(DialogFont(font(), true));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &PassWortFRM::cmdOK_Click);

    setTabOrder(txtPassword, txtPasswordWdh);
    setTabOrder(txtPasswordWdh, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

// One line more for the strength: the frame and the dialog grow by it, and the buttons
// move down; every other control keeps its place.
void PassWortFRM::makeRoomForStrength() {
    setFixedSize(width(), height() + StrengthRoom);
    Frame1->resize(Frame1->width(), Frame1->height() + StrengthRoom);
    for (QPushButton *button : {cmdCancel, cmdOK}) {
        button->move(button->x(), button->y() + StrengthRoom);
    }
    // Every change of the first box, typed, pasted or wiped, rates it anew.
    connect(txtPassword, &QLineEdit::textChanged, this, &PassWortFRM::showStrength);
    showStrength();
}

// In the original, the password and the cancel marker (a single NUL) travelled through
// the globals CurrentPassword and PasswordMode; here the outcome stays with the dialog.
void PassWortFRM::load() {
    // Several dialogs at once (several files opened) are told apart by their titles.
    setWindowTitle(fileName_.isEmpty()
                       ? QStringLiteral("Nachtwache")
                       : Text(QT_TRANSLATE_NOOP("PassWortFRM", "Nachtwache – %1")).arg(fileName_));
    Label1->setText(
        encrypting()
            ? Text(QT_TRANSLATE_NOOP(
                  "PassWortFRM", "Bitte geben Sie das Passwort zum Verschlüsseln der Datei ein:"))
            : Text(QT_TRANSLATE_NOOP("PassWortFRM",
                                     "Bitte geben Sie das Passwort zum "
                                     "Entschlüsseln der Datei ein:")));
    showFileLine();
    Frame1->setTitle(encrypting() ? Text(QT_TRANSLATE_NOOP("PassWortFRM", "Verschlüsselung"))
                                  : Text(QT_TRANSLATE_NOOP("PassWortFRM", "Entschlüsselung")));
    lblRepeat->setVisible(encrypting());
    lblStrength->setVisible(encrypting());
    txtPasswordWdh->setVisible(encrypting());
    txtPassword->setFocus();
}

// The name alone, not its folder, and the kind of container made from it.
void PassWortFRM::showFileLine() {
    const QString name = QFileInfo(fileName_).fileName();
    const QString kind = made_ ? ContainerKindName(*made_) : QString();
    const QString whole = kind.isEmpty() ? name : name + QStringLiteral(" · ") + kind;
    lblFileName->setText(FileLine(lblFileName->fontMetrics(), name, kind, lblFileName->width()));
    lblFileName->setToolTip(whole);
    lblFileName->setAccessibleName(whole);
    lblFileName->setVisible(!name.isEmpty());
    setAccessibleDescription(name.isEmpty() ? Label1->text() : Label1->text() + u' ' + whole);
}

// Rated from the box's own buffer, which wipes itself, as the estimate's work does; only
// the words leave, for the eye and the screen reader alike.
void PassWortFRM::showStrength() {
    const SecretBytes typed = txtPassword->secret();
    const QString line =
        StrengthLine(EstimatePasswordStrength(typed), typed.size() == 0, madeFormat_);
    lblStrength->setText(line);
    lblStrength->setAccessibleName(line);
    // A screen reader speaks a change of the focused box's description: the strength is
    // heard when it changes while typing, and with the box when it gets the focus.
    if (txtPassword->accessibleDescription() != line) {
        txtPassword->setAccessibleDescription(line);
    }
}

std::optional<SecretBytes> PassWortFRM::takePassword() {
    return std::exchange(password_, std::nullopt);
}

void PassWortFRM::done(int result) {
    txtPassword->wipe();
    txtPasswordWdh->wipe();
    QDialog::done(result);
}

void PassWortFRM::cmdOK_Click() {
    if (encrypting() && !confirmedBeforeAccepting()) {
        refocusPassword();
        return;
    }
    password_ = txtPassword->secret();
    accept();
}

// A new password must be typed the same twice, must be one whose every character keeps
// its own byte, and an empty or a weak one must be meant.
bool PassWortFRM::confirmedBeforeAccepting() {
    const SecretBytes typed = txtPassword->secret();
    const NewPasswordCheck check = CheckNewPassword(typed, txtPasswordWdh->secret(), purpose_);
    switch (check.verdict) {
        case NewPasswordVerdict::Accepted:
            return meantDespiteWeakness(typed);
        case NewPasswordVerdict::AskIfMeantEmpty:
            return desktop_.showMessage(VerdictSentence(check), MessageIcon::Information,
                                        MessageButtons::YesNoDefaultNo) == MessageAnswer::Yes;
        case NewPasswordVerdict::Mismatch:
        case NewPasswordVerdict::Unmappable:
        case NewPasswordVerdict::NotUtf8:
            break;
    }
    desktop_.showMessage(VerdictSentence(check), MessageIcon::Error, MessageButtons::Ok);
    return false;
}

// Only where the container could keep a secret: format 0100's key gives any password away.
bool PassWortFRM::meantDespiteWeakness(const SecretBytes &password) {
    const PasswordStrength strength = EstimatePasswordStrength(password);
    if (!TooWeakFor(strength, madeFormat_)) {
        return true;
    }
    return desktop_.showMessage(WeakPasswordQuestion(strength), MessageIcon::Warning,
                                MessageButtons::YesNoDefaultNo) == MessageAnswer::Yes;
}

// The first box keeps what was typed, selected, so that typing replaces it instead of
// adding to a text that cannot be seen.
void PassWortFRM::refocusPassword() {
    activateWindow();
    txtPassword->setFocus();
    txtPassword->selectAll();
}

}  // namespace nachtwache
