/*
 * Stands in for the desktop program's dialogs in tests. Each call records what the program showed
 * in a public vector and takes its reply from the front of a scripted deque, with a fixed reply
 * once the deque is empty. Only followWork starts a thread: it runs the work there and polls the
 * shared TransferProgress every millisecond until the work marks it finished. Settings live in a
 * plain map, and save can be told to refuse.
 */
#include "support/ScriptedDesktop.h"

#include <chrono>
#include <thread>

#include "run/PasswordRule.h"

namespace nachtwache::test {

std::optional<SecretBytes> ScriptedDesktop::askPassword(PasswordPurpose purpose,
                                                        const QString &fileName,
                                                        std::optional<Algorithm> made) {
    passwordPurposes.push_back(purpose);
    passwordFileNames.push_back(fileName);
    passwordKinds.push_back(made);
    if (passwords.empty()) {
        return std::nullopt;
    }
    const std::optional<QString> typed = passwords.front();
    passwords.pop_front();
    // A null entry is used up like any other, so the next showing takes the entry after it.
    if (!typed) {
        return std::nullopt;
    }
    // The QString's UTF-16 code units go to Utf8Password, which makes the secret bytes from them.
    return Utf8Password({reinterpret_cast<const char16_t *>(typed->utf16()),
                         static_cast<std::size_t>(typed->size())});
}

bool ScriptedDesktop::decryptDespiteDoubt(const QString &doubt) {
    doubts.push_back(doubt);
    if (doubtAnswers.empty()) {
        return true;
    }
    const bool answer = doubtAnswers.front();
    doubtAnswers.pop_front();
    return answer;
}

void ScriptedDesktop::showRefusal(const QString &sentence) {
    messages.push_back({sentence, MessageIcon::Error, MessageButtons::Ok});
}

void ScriptedDesktop::showResult(const QString &sentence) {
    messages.push_back({sentence, MessageIcon::Information, MessageButtons::Ok});
}

void ScriptedDesktop::followWork(const QString &caption, TransferProgress &progress,
                                 const std::function<void()> &work) {
    progressCaptions.push_back(caption);
    // The work must set progress.finished when it ends. Otherwise the loop below never ends and
    // join is never reached.
    std::thread worker(work);
    if (whenWorking) {
        whenWorking();
    }
    // The cancel is looked at before the end, as a person's click may come just after the
    // work ended: a quick derivation must not slip past a cancel at the first byte.
    for (;;) {
        if (cancelAtBytes && progress.bytesDone.load() >= *cancelAtBytes) {
            progress.cancelRequested = true;
        }
        if (progress.finished.load()) {
            break;
        }
        // A short sleep, not a spin: the cipher needs the processor more than this loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
}

RenamedContainerChoice ScriptedDesktop::decryptInstead(const QString &question) {
    messages.push_back({question, MessageIcon::Information, MessageButtons::YesNoDefaultYes});
    if (renamedChoices.empty()) {
        return RenamedContainerChoice::EncryptAgain;
    }
    const RenamedContainerChoice choice = renamedChoices.front();
    renamedChoices.pop_front();
    return choice;
}

MessageAnswer ScriptedDesktop::showMessage(const QString &text, MessageIcon icon,
                                           MessageButtons buttons) {
    messages.push_back({text, icon, buttons});
    // A message with only Ok asks nothing. It takes no scripted answer and leaves the deque for
    // the next real question.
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

QString ScriptedDesktop::read(const QString &valueName, const QVariant &fallback) {
    const auto found = settings.find(valueName);
    return found != settings.end() ? found->second : fallback.toString();
}

bool ScriptedDesktop::save(const QString &valueName, const QVariant &value) {
    // Each write is counted, including one that settingsWritable refuses, so a test can see that a
    // save was tried.
    ++settingWrites;
    if (settingsWritable) {
        settings[valueName] = value.toString();
    }
    return settingsWritable;
}

}  // namespace nachtwache::test
