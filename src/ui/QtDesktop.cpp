#include "ui/QtDesktop.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <thread>

#include "forms/PassWortFRM.h"
#include "routines/AppSettings.h"
#include "routines/TextRoutines.h"

namespace nachtwache {

namespace {

constexpr int WidestMessageLine = 640;
constexpr int WidestProgressCaption = 560;
// Room the window frame, the icon and the margins take beside a text.
constexpr int RoomBesideText = 120;
constexpr QChar BreakOpportunity = u'\u200B';

// The widest a text may be so that its window stays on the screen.
int WidestOnScreen(int preferred) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int available = screen != nullptr ? screen->availableGeometry().width() : preferred;
    return std::max(1, std::min(preferred, available - RoomBesideText));
}

// A word wider than the label (a long file name, mostly) may break between any two
// characters, so that every character of it is on screen.
QString BreakableAnywhere(const QString &text, const QFontMetrics &metrics, int widest) {
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        QStringList words;
        for (const QString &word : line.split(u' ')) {
            if (metrics.horizontalAdvance(word) <= widest) {
                words << word;
                continue;
            }
            QString breakable;
            for (const QChar character : word) {
                const bool pairContinues = character.isLowSurrogate();
                if (!breakable.isEmpty() && !pairContinues) {
                    breakable += BreakOpportunity;
                }
                breakable += character;
            }
            words << breakable;
        }
        lines << words.join(u' ');
    }
    return lines.join(u'\n');
}

// QMessageBox wraps at a narrow width of its own; the original boxes broke lines only
// where the text does, as far as the screen allows.
void ShowWrapped(QMessageBox &box, const QString &text) {
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr) {
        box.setText(text);
        return;
    }
    const int widestAllowed = WidestOnScreen(WidestMessageLine);
    const QFontMetrics metrics = label->fontMetrics();
    int widest = 0;
    for (const QString &line : text.split(u'\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    box.setText(BreakableAnywhere(text, metrics, widestAllowed));
    label->setMinimumWidth(std::min(widest + 1, widestAllowed));
    label->setMaximumWidth(widestAllowed);
}

// A caption with a long file name is cut in its middle, where the name is, and shown
// whole as the tooltip.
QLabel *ProgressCaption(const QString &caption) {
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    const int widest = WidestOnScreen(WidestProgressCaption);
    label->setText(label->fontMetrics().elidedText(caption, Qt::ElideMiddle, widest));
    label->setToolTip(caption);
    label->setMaximumWidth(widest);
    return label;
}

QMessageBox::Icon IconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

bool QtDesktop::anotherInstanceRunning() {
    return !instanceLock_.acquire();
}

std::optional<SecretBytes> QtDesktop::askPassword(PasswordPurpose purpose, const QString &fileName,
                                                  std::optional<Algorithm> made) {
    PassWortFRM dialog(purpose, *this, nullptr, fileName, made);
    dialog.exec();
    return dialog.takePassword();
}

namespace {

void PrepareMessage(QMessageBox &box, const QString &text, MessageIcon icon) {
    box.setWindowTitle(QStringLiteral("Nachtwache"));
    box.setTextFormat(Qt::PlainText);  // a file name must never be read as markup
    ShowWrapped(box, WithLineFeeds(text));
    box.setIcon(IconOf(icon));
}

struct YesNo {
    QPushButton *yes;
    QPushButton *no;
};

YesNo AddYesNo(QMessageBox &box, bool yesByDefault) {
    QPushButton *yes =
        box.addButton(QCoreApplication::translate("QtDesktop", "&Ja"), QMessageBox::YesRole);
    QPushButton *no =
        box.addButton(QCoreApplication::translate("QtDesktop", "&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yesByDefault ? yes : no);
    return {yes, no};
}

}  // namespace

MessageAnswer QtDesktop::showMessage(const QString &text, MessageIcon icon,
                                     MessageButtons buttons) {
    QMessageBox box;
    PrepareMessage(box, text, icon);
    if (buttons == MessageButtons::Ok) {
        box.addButton(QCoreApplication::translate("QtDesktop", "OK"), QMessageBox::AcceptRole);
        box.exec();
        return MessageAnswer::Ok;
    }
    const YesNo answers = AddYesNo(box, buttons == MessageButtons::YesNoDefaultYes);
    box.setEscapeButton(answers.no);
    box.exec();
    return box.clickedButton() == answers.yes ? MessageAnswer::Yes : MessageAnswer::No;
}

// "Nein", the safe answer, is the default: the password dialog comes again, empty.
bool QtDesktop::decryptDespiteDoubt(const QString &doubt) {
    return showMessage(doubt, MessageIcon::Warning, MessageButtons::YesNoDefaultNo) ==
           MessageAnswer::Yes;
}

// "Ja" and "Nein" as any question; Escape and the window's close button take a third,
// hidden way out, which cancels the run instead of encrypting the container again.
RenamedContainerChoice QtDesktop::decryptInstead(const QString &question) {
    QMessageBox box;
    PrepareMessage(box, question, MessageIcon::Information);
    const YesNo answers = AddYesNo(box, true);
    QPushButton *away = box.addButton(QString(), QMessageBox::RejectRole);
    away->hide();
    box.setEscapeButton(away);
    box.exec();
    if (box.clickedButton() == answers.yes) {
        return RenamedContainerChoice::Decrypt;
    }
    return box.clickedButton() == answers.no ? RenamedContainerChoice::EncryptAgain
                                             : RenamedContainerChoice::Cancel;
}

void QtDesktop::showRefusal(const QString &sentence) {
    showMessage(sentence, MessageIcon::Error, MessageButtons::Ok);
}

void QtDesktop::showResult(const QString &sentence) {
    showMessage(sentence, MessageIcon::Information, MessageButtons::Ok);
}

void QtDesktop::beep() {
    QApplication::beep();
}

// The work runs on a thread of its own while the window's thread shows how far it got, on
// its own clock; the work's end wakes the window's thread at once.
void QtDesktop::followWork(const QString &caption, TransferProgress &progress,
                           const std::function<void()> &work) {
    constexpr int RedrawMilliseconds = 40;
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    std::unique_ptr<QProgressDialog> window;
    QTimer redraw;
    QObject::connect(&redraw, &QTimer::timeout, [&] {
        if (!window && elapsed.elapsed() >= QuietProgressStart.count()) {
            window = std::make_unique<QProgressDialog>(
                QString(), QCoreApplication::translate("QtDesktop", "Abbrechen"), 0, ProgressSteps);
            window->setLabel(ProgressCaption(caption));
            window->setObjectName(QStringLiteral("ProgressWindow"));
            window->setWindowTitle(QStringLiteral("Nachtwache"));
            window->setWindowModality(Qt::ApplicationModal);
            window->setMinimumDuration(0);
            window->setAutoClose(false);
            window->setAutoReset(false);
            // The button and the window's close button say canceled; Escape says it through
            // a shortcut of the active window, or else rejects the dialog.
            const auto cancel = [&progress] { progress.cancelRequested = true; };
            QObject::connect(window.get(), &QProgressDialog::canceled, cancel);
            QObject::connect(window.get(), &QDialog::rejected, cancel);
            window->show();
        }
        if (window) {
            window->setValue(ProgressPosition(progress.bytesDone.load(), progress.bytesTotal));
        }
    });
    redraw.start(RedrawMilliseconds);
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
}

void QtDesktop::announceWritten(const std::string &path, RunDirection direction) {
    announcement_.announce(path, direction);
}

void QtDesktop::stayWhileAnnouncementAnswerable() {
    announcement_.stayAnswerable();
}

int ProgressPosition(std::uint64_t done, std::uint64_t total) {
    if (total == 0 || done >= total) {
        return ProgressSteps;
    }
    return static_cast<int>(static_cast<long double>(done) * ProgressSteps / total);
}

void QtDesktop::endProgram() {
    QCoreApplication::exit(0);
}

// The desktop decides how to show what it opens; the show wish has no counterpart here.
void QtDesktop::openWithShell(const QString &target, ShowWish) {
    QDesktopServices::openUrl(ShellUrl(target));
}

QString QtDesktop::read(const QString &valueName, const QVariant &fallback) {
    return GetAppSetting(valueName, fallback);
}

bool QtDesktop::save(const QString &valueName, const QVariant &value) {
    return SaveAppSetting(valueName, value);
}

QUrl ShellUrl(const QString &target) {
    if (target.startsWith(u'/')) {
        return QUrl::fromLocalFile(target);
    }
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return QUrl(scheme.match(target).hasMatch() ? target : QStringLiteral("http://") + target);
}

}  // namespace nachtwache
