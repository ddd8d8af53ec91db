#pragma once

#include <string>

#include "cli/Session.h"
#include "run/UserInterface.h"

namespace nachtwache::cli {

// What one file's run sees of the user: the call's session, speaking for that file.
class FileConsole : public UserInterface {
public:
    FileConsole(Session &session, std::string file) : session_(session), file_(std::move(file)) {}

    bool anotherInstanceRunning() override { return false; }
    // One password serves the whole call, asked for the strictest purpose among its files.
    std::optional<SecretBytes> askPassword(PasswordPurpose) override { return session_.password(); }
    MessageAnswer showMessage(const QString &text, MessageIcon, MessageButtons buttons) override {
        return session_.report(file_, text, buttons);
    }
    DoubtfulPasswordAnswer passwordSeemsWrong(const QString &,
                                              const QString &typeDescription) override {
        return session_.doubtfulPassword(file_, typeDescription);
    }
    void beep() override {}
    void waitWithProgress(const QString &, TransferProgress &progress) override {
        session_.follow(progress);
        transferred_ += progress.bytesDone.load();
    }
    void endProgram() override {}
    void openWithShell(const QString &, ShowWish) override {}
    QString readSetting(const QString &valueName, const QVariant &fallback) override;
    // The desktop program's choices are read, never changed from here.
    bool saveSetting(const QString &, const QVariant &) override { return false; }

    // What the run's transfers moved so far.
    std::uint64_t transferred() const { return transferred_; }

private:
    Session &session_;
    std::string file_;
    std::uint64_t transferred_ = 0;
};

}  // namespace nachtwache::cli
