#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/MainWindowServices.h"
#include "ui/FileRun.h"

namespace nachtwache::test {

struct ShellRequest {
    QString target;
    ShowWish show;
    bool operator==(const ShellRequest &) const = default;
};

struct Announcement {
    std::string path;
    RunDirection direction;
    bool operator==(const Announcement &) const = default;
};

struct ShownMessage {
    QString text;
    MessageIcon icon;
    MessageButtons buttons;
};

// Plays the user of the desktop program from a script and records what it was shown.
class ScriptedDesktop : public MainWindowServices, public FileRunDialogue {
public:
    bool instanceRunning = false;
    // One entry for each showing of the password dialog; empty means the user cancels.
    std::deque<std::optional<QString>> passwords;
    // Answers to Yes/No questions, in order; No when the script runs out.
    std::deque<MessageAnswer> answers;
    // Answers to the doubt about a password, in order; true (decrypt all the same) when the
    // script runs out.
    std::deque<bool> doubtAnswers;
    // Answers to the question about a renamed container, in order; EncryptAgain ("Nein")
    // when the script runs out.
    std::deque<RenamedContainerChoice> renamedChoices;
    // Called once the work has begun, before waiting for it.
    std::function<void()> whenWorking;
    // Presses "Abbrechen" once this much has been written.
    std::optional<std::uint64_t> cancelAtBytes;
    std::map<QString, QString> settings;
    bool settingsWritable = true;

    std::vector<ShownMessage> messages;
    std::vector<PasswordPurpose> passwordPurposes;
    std::vector<QString> passwordFileNames;
    std::vector<std::optional<Algorithm>> passwordKinds;
    std::vector<ShellRequest> shellRequests;
    std::vector<QString> progressCaptions;
    std::vector<QString> doubts;
    std::vector<Announcement> announcements;
    int beeps = 0;
    int endRequests = 0;
    int settingWrites = 0;

    bool anotherInstanceRunning() override { return instanceRunning; }
    MessageAnswer showMessage(const QString &text, MessageIcon icon,
                              MessageButtons buttons) override;
    void beep() override { ++beeps; }
    void endProgram() override { ++endRequests; }
    void openWithShell(const QString &target, ShowWish show) override {
        shellRequests.push_back({target, show});
    }
    QString read(const QString &valueName, const QVariant &fallback) override;
    bool save(const QString &valueName, const QVariant &value) override;

    std::optional<SecretBytes> askPassword(PasswordPurpose purpose, const QString &fileName,
                                           std::optional<Algorithm> made) override;
    bool decryptDespiteDoubt(const QString &doubt) override;
    // Answered from `renamedChoices`; recorded in `messages` as a Yes/No question.
    RenamedContainerChoice decryptInstead(const QString &question) override;
    void showRefusal(const QString &sentence) override;
    void showResult(const QString &sentence) override;
    void followWork(const QString &caption, TransferProgress &progress,
                    const std::function<void()> &work) override;
    void announceWritten(const std::string &path, RunDirection direction) override {
        announcements.push_back({path, direction});
    }
};

}  // namespace nachtwache::test
