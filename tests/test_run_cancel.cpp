// The desktop program's file run with its real windows: a cancel while the strong
// container's key is derived ends the run at once, with nothing written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "formats/StrongContainer.h"
#include "forms/PassWortFRM.h"
#include "forms/SecretLineEdit.h"
#include "run/PasswordRule.h"
#include "support/TempFolder.h"
#include "ui/FileRun.h"
#include "ui/QtDesktop.h"

namespace nachtwache {
namespace {

using test::TempFolder;

// The slowest key a container may ask for, 16 passes over 256 MiB: seconds, where the
// written parameters take half of one.
constexpr format0200::Parameters SlowParameters{16, 262144};

// Large enough that the run's helper makes the new file and reads ahead during the key.
const Bytes &SlowContainer() {
    static const Bytes container = [] {
        Bytes plain(6 * 1048576 + 5);
        for (std::size_t index = 0; index < plain.size(); ++index) {
            plain[index] = static_cast<std::uint8_t>(index * 31 + index / 65536);
        }
        format0200::Encrypting encrypting =
            format0200::StartEncrypting(Utf8Password(u"geheim"), SlowParameters);
        if (!encrypting.encryptor) {
            ADD_FAILURE() << "no slow container could be made";
            return Bytes();
        }
        const auto head = encrypting.encryptor->head().bytes();
        Bytes made(head.begin(), head.end());
        Bytes records(format0200::SealedLength(plain.size(), true));
        const format0200::SealProgress sealed =
            encrypting.encryptor->sealRecords(plain, true, records);
        EXPECT_TRUE(sealed.ok);
        made.insert(made.end(), records.begin(), records.begin() + sealed.produced);
        return made;
    }();
    return container;
}

template <typename Widget>
Widget *VisibleWindow() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<Widget *>(window); found && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

struct CancelWay {
    const char *name;
    std::function<void(QProgressDialog &)> cancel;
};

const CancelWay Ways[] = {
    {"Escape", [](QProgressDialog &window) { QTest::keyClick(&window, Qt::Key_Escape); }},
    {"Abbrechen",
     [](QProgressDialog &window) {
         QTest::mouseClick(window.findChild<QPushButton *>(), Qt::LeftButton);
     }},
    // While another window of the program is the active one, Escape comes to the progress
    // window as a key, not as its shortcut.
    {"Escape while another window is active",
     [](QProgressDialog &window) {
         QWidget other(&window, Qt::Window);
         other.show();
         QApplication::setActiveWindow(&other);
         EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
         QTest::keyClick(&window, Qt::Key_Escape);
     }},
    {"closing the window", [](QProgressDialog &window) { window.close(); }},
};

// The user types the password, waits for the progress window and cancels it: the run
// returns within a moment, not when the derivation ends, and leaves the folder as it was.
// One process for all the ways, which share the container that takes seconds to make.
TEST(CancelDuringKey, EndsTheRunAtOnceAndWritesNothing) {
    for (const CancelWay &way : Ways) {
        TempFolder folder;
        test::WriteBytes(folder / "Akte.pdf.nachtwache", SlowContainer());
        const auto before = folder.snapshot();
        QtDesktop ui;
        QElapsedTimer sinceCancel;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (auto *dialog = VisibleWindow<PassWortFRM>()) {
                QTest::keyClicks(dialog->findChild<SecretLineEdit *>(QStringLiteral("txtPassword")),
                                 QStringLiteral("geheim"));
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")),
                                  Qt::LeftButton);
            } else if (auto *progress = VisibleWindow<QProgressDialog>();
                       progress && !sinceCancel.isValid()) {
                sinceCancel.start();
                way.cancel(*progress);
            }
        });
        user.start(20);
        ProgramState state;
        const ExitStatus status = ProcessFile(state, ui, folder / "Akte.pdf.nachtwache");
        user.stop();
        ASSERT_TRUE(sinceCancel.isValid()) << way.name << ": the progress window came";
        EXPECT_LT(sinceCancel.elapsed(), 500)
            << way.name << ": the derivation, which goes on, is not waited for";
        EXPECT_EQ(status, ExitStatus::Cancelled) << way.name;
        EXPECT_EQ(folder.snapshot(), before) << way.name << ": nothing written, nothing begun left";
    }
}

}  // namespace
}  // namespace nachtwache
