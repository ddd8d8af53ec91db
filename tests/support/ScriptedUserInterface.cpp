/*
 * Plays the user through the UserInterface calls for tests. It records each prompt and takes
 * replies from the front of scripted deques, with a fixed reply once one runs out.
 * waitWithProgress starts no work of its own; it only polls a TransferProgress whose work runs on
 * another thread.
 */
#include "support/ScriptedUserInterface.h"

#include <chrono>
#include <thread>

#include "crypt/Windows1252.h"

namespace nachtwache::test {

std::optional<SecretBytes> ScriptedUserInterface::askPassword(PasswordPurpose purpose) {
    passwordPurposes.push_back(purpose);
    if (passwords.empty()) {
        return std::nullopt;
    }
    const std::optional<QString> typed = passwords.front();
    passwords.pop_front();
    // A null entry is used up, so a later showing takes the next entry.
    if (!typed) {
        return std::nullopt;
    }
    // EncodeWindows1252Secret makes the secret bytes from the typed text's UTF-16 code units.
    return EncodeWindows1252Secret({reinterpret_cast<const char16_t *>(typed->utf16()),
                                    static_cast<std::size_t>(typed->size())});
}

void ScriptedUserInterface::waitWithProgress(const QString &caption, TransferProgress &progress) {
    progressCaptions.push_back(caption);
    if (whenWorking) {
        whenWorking();
    }
    // Nothing here sets finished, so another thread must set it. Cancel is checked before finished
    // in each round.
    while (!progress.finished.load()) {
        if (cancelAtBytes && progress.bytesDone.load() >= *cancelAtBytes) {
            progress.cancelRequested = true;
        }
        // A short sleep, not a spin: the cipher needs the processor more than this loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

MessageAnswer ScriptedUserInterface::showMessage(const QString &text, MessageIcon icon,
                                                 MessageButtons buttons) {
    messages.push_back({text, icon, buttons});
    // Ok-only messages take no scripted answer.
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    if (answers.empty()) {
        return MessageAnswer::No;
    }
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

DoubtfulPasswordAnswer ScriptedUserInterface::passwordSeemsWrong(const QString &fileName,
                                                                 const QString &typeDescription) {
    doubts.emplace_back(fileName, typeDescription);
    if (doubtAnswers.empty()) {
        return DoubtfulPasswordAnswer::GoOn;
    }
    const DoubtfulPasswordAnswer answer = doubtAnswers.front();
    doubtAnswers.pop_front();
    return answer;
}

QString ScriptedUserInterface::readSetting(const QString &valueName, const QVariant &fallback) {
    const auto found = settings.find(valueName);
    return found != settings.end() ? found->second : fallback.toString();
}

bool ScriptedUserInterface::saveSetting(const QString &valueName, const QVariant &value) {
    // Refused writes are counted too.
    ++settingWrites;
    if (settingsWritable) {
        settings[valueName] = value.toString();
    }
    return settingsWritable;
}

}  // namespace nachtwache::test
