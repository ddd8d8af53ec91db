#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/UserInterface.h"

namespace nachtwache::test {

struct ShellRequest {
    QString target;
    ShowWish show;
    bool operator==(const ShellRequest &) const = default;
};

struct ShownMessage {
    QString text;
    MessageIcon icon;
    MessageButtons buttons;
};

// Plays the user from a script and records what the program showed.
class ScriptedUserInterface : public UserInterface {
public:
    bool instanceRunning = false;
    // One entry for each showing of the password dialog; empty means the user cancels.
    std::deque<std::optional<QString>> passwords;
    // Answers to Yes/No questions, in order; No when the script runs out.
    std::deque<MessageAnswer> answers;
    // Called once the work has begun, before waiting for it.
    std::function<void()> whenWorking;
    // Answers when the decrypted start does not fit, in order; GoOn when the script runs
    // out, so that runs which are not about the check go on as they always did.
    std::deque<DoubtfulPasswordAnswer> doubtAnswers;
    // Presses "Abbrechen" once this much has been written.
    std::optional<std::uint64_t> cancelAtBytes;
    std::map<QString, QString> settings;
    bool settingsWritable = true;

    std::vector<ShownMessage> messages;
    std::vector<PasswordPurpose> passwordPurposes;
    std::vector<ShellRequest> shellRequests;
    std::vector<QString> progressCaptions;
    // The file name and the type description of each doubt.
    std::vector<std::pair<QString, QString>> doubts;
    int beeps = 0;
    int endRequests = 0;
    int settingWrites = 0;

    bool anotherInstanceRunning() override { return instanceRunning; }
    std::optional<SecretBytes> askPassword(PasswordPurpose purpose) override;
    MessageAnswer showMessage(const QString &text, MessageIcon icon,
                              MessageButtons buttons) override;
    DoubtfulPasswordAnswer passwordSeemsWrong(const QString &fileName,
                                              const QString &typeDescription) override;
    void beep() override { ++beeps; }
    void waitWithProgress(const QString &caption, TransferProgress &progress) override;
    void endProgram() override { ++endRequests; }
    void openWithShell(const QString &target, ShowWish show) override {
        shellRequests.push_back({target, show});
    }
    QString readSetting(const QString &valueName, const QVariant &fallback) override;
    bool saveSetting(const QString &valueName, const QVariant &value) override;
};

}  // namespace nachtwache::test
