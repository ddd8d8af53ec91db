/*
 * Drives QtDesktop::followWork with real Qt timers to check the progress window it shows while
 * work runs. The window must appear for slow work with the right caption, title and bar value, and
 * its cancel button must set the shared cancel flag. A long name must be shown cut in the middle
 * as plain text, and quick or already finished work must show no window at all. A QTimer on the
 * GUI thread inspects the top-level widgets while followWork runs. A TransferProgress, whose flags
 * are read with load(), is the only state shared by the work, the window and the test.
 * ProgressPosition's scaling from bytes to bar steps is checked on its own at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <thread>

#include "ui/QtDesktop.h"

namespace nachtwache {
namespace {

// Returns the first visible QProgressDialog among the top-level widgets, or nullptr; hidden
// dialogs are skipped.
QProgressDialog *VisibleProgressWindow() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *progress = qobject_cast<QProgressDialog *>(window);
            progress && progress->isVisible()) {
            return progress;
        }
    }
    return nullptr;
}

// Work that does not end until the test has seen what it wants to see.
void WaitUntilFinished(const TransferProgress &progress) {
    // Polls every 2 ms rather than waiting on a signal, and returns only once something else sets
    // finished.
    while (!progress.finished.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(ProgressWindow, AppearsForSlowWorkAndCancels) {
    QtDesktop ui;
    TransferProgress progress;
    // 3 GiB total with 1.5 GiB done, both beyond a 32-bit signed int, so the bar value of 500,
    // half of its steps, only comes out if the scaling uses 64-bit counts.
    progress.bytesTotal = std::uint64_t{3} << 30;
    progress.bytesDone = std::uint64_t{3} << 29;
    QString label;
    QString title;
    int value = -1;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The empty-label check makes the click happen only once; later ticks only wait for the
        // cancel flag and then end the work by setting finished.
        if (QProgressDialog *window = VisibleProgressWindow(); window && label.isEmpty()) {
            label = window->labelText();
            title = window->windowTitle();
            value = window->findChild<QProgressBar *>()->value();
            QTest::mouseClick(window->findChild<QPushButton *>(), Qt::LeftButton);
        }
        if (progress.cancelRequested.load()) {
            progress.finished = true;
        }
    });
    watcher.start(20);
    // A ten-second fallback ends the work, so a failed expectation cannot hang the test.
    QTimer::singleShot(10000, [&] { progress.finished = true; });
    ui.followWork(QString::fromUtf8("Nachtwache verschlüsselt Brief.txt …"), progress,
                  [&] { WaitUntilFinished(progress); });
    EXPECT_EQ(label, QString::fromUtf8("Nachtwache verschlüsselt Brief.txt …"));
    EXPECT_EQ(title, "Nachtwache");
    EXPECT_EQ(value, 500) << "half of 3 GiB";
    EXPECT_TRUE(progress.cancelRequested.load()) << "Abbrechen asks the work to stop";
    EXPECT_EQ(VisibleProgressWindow(), nullptr) << "gone when the work ended";
}

TEST(ProgressWindow, ALongNameIsCutInTheMiddleAndShownLiterally) {
    QtDesktop ui;
    TransferProgress progress;
    progress.bytesTotal = 100;
    // The caption mixes rich-text tags with a long run of letters; the label must show it as plain
    // text, cut with an ellipsis in the middle, and keep the whole caption as its tooltip.
    const QString caption = QStringLiteral("Nachtwache verschlüsselt <b>FETT<font color=red>rot") +
                            QString(230, u'n') + QStringLiteral("Name.pdf …");
    QString shown;
    QString tip;
    Qt::TextFormat format = Qt::RichText;
    int windowWidth = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QProgressDialog *window = VisibleProgressWindow(); window && shown.isEmpty()) {
            auto *label = window->findChild<QLabel *>();
            shown = label->text();
            tip = label->toolTip();
            format = label->textFormat();
            windowWidth = window->frameGeometry().width();
            progress.finished = true;
        }
    });
    watcher.start(20);
    QTimer::singleShot(10000, [&] { progress.finished = true; });
    ui.followWork(caption, progress, [&] { WaitUntilFinished(progress); });
    EXPECT_EQ(format, Qt::PlainText);
    // Everything before the first ellipsis must be a prefix of the caption and everything after it
    // a suffix, which holds only for a cut in the middle.
    const auto cut = shown.indexOf(QChar(u'…'));
    ASSERT_LT(shown.size(), caption.size()) << "cut: " << shown.toStdString();
    ASSERT_GT(cut, 0) << "in the middle: " << shown.toStdString();
    EXPECT_TRUE(caption.startsWith(shown.left(cut))) << shown.toStdString();
    EXPECT_TRUE(caption.endsWith(shown.mid(cut + 1))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Name.pdf …"))) << "the name's end stays";
    EXPECT_EQ(tip, caption) << "whole as the tooltip";
    EXPECT_LE(windowWidth, QGuiApplication::primaryScreen()->availableGeometry().width());
}

TEST(ProgressWindow, StaysAwayForQuickWork) {
    QtDesktop ui;
    TransferProgress progress;
    bool seen = false;
    QTimer watcher;
    // Once set, seen stays true, so a window on any single tick fails the test.
    QObject::connect(&watcher, &QTimer::timeout, [&] { seen = seen || VisibleProgressWindow(); });
    watcher.start(10);
    std::thread work([&] {
        // 50 ms of work must stay below the delay after which the window would appear.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        progress.finished = true;
    });
    ui.followWork("klein", progress, [&] { WaitUntilFinished(progress); });
    work.join();
    EXPECT_FALSE(seen);

    progress.finished = true;  // work already done: returns without a window
    // finished is still true from the run above, so this call must return without ever showing a
    // window.
    ui.followWork("fertig", progress, [&] { WaitUntilFinished(progress); });
    EXPECT_EQ(VisibleProgressWindow(), nullptr);
}

TEST(ProgressWindow, PositionCoversFilesBeyondTwoGigabytes) {
    constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
    // A total of zero counts as complete and a done count beyond the total is clamped to the end;
    // 3 of 4 GiB gives 750 steps, a product that a 32-bit byte count could not hold.
    EXPECT_EQ(ProgressPosition(0, 0), ProgressSteps);
    EXPECT_EQ(ProgressPosition(0, 5 * GiB), 0);
    EXPECT_EQ(ProgressPosition(3 * GiB, 4 * GiB), 750);
    EXPECT_EQ(ProgressPosition(5 * GiB, 5 * GiB), ProgressSteps);
    EXPECT_EQ(ProgressPosition(6 * GiB, 5 * GiB), ProgressSteps);
}

}  // namespace
}  // namespace nachtwache
