#pragma once

#include <QUrl>

#include "forms/MainWindowServices.h"
#include "ui/DesktopNotification.h"
#include "ui/FileRun.h"
#include "ui/InstanceLock.h"

namespace nachtwache {

// The desktop program's windows and the desktop's services, for the main window and for
// the file run.
class QtDesktop : public MainWindowServices, public FileRunDialogue {
public:
    bool anotherInstanceRunning() override;
    MessageAnswer showMessage(const QString &text, MessageIcon icon,
                              MessageButtons buttons) override;
    void beep() override;
    void endProgram() override;
    void openWithShell(const QString &target, ShowWish show) override;
    QString read(const QString &valueName, const QVariant &fallback) override;
    bool save(const QString &valueName, const QVariant &value) override;

    std::optional<SecretBytes> askPassword(PasswordPurpose purpose, const QString &fileName,
                                           std::optional<Algorithm> made) override;
    bool decryptDespiteDoubt(const QString &doubt) override;
    RenamedContainerChoice decryptInstead(const QString &question) override;
    void showRefusal(const QString &sentence) override;
    void showResult(const QString &sentence) override;
    void followWork(const QString &caption, TransferProgress &progress,
                    const std::function<void()> &work) override;
    void announceWritten(const std::string &path, RunDirection direction) override;

    // After a file run: keeps the announcement's action answerable for a while.
    void stayWhileAnnouncementAnswerable();

private:
    InstanceLock instanceLock_;
    DesktopNotification announcement_;
};

// The progress bar's position, 0 to ProgressSteps, for any file size.
inline constexpr int ProgressSteps = 1000;
int ProgressPosition(std::uint64_t done, std::uint64_t total);

// The address the desktop opens for a shell target.
QUrl ShellUrl(const QString &target);

}  // namespace nachtwache
