#include "ui/FileRun.h"

#include <QCoreApplication>
#include <QFile>

#include "routines/VisibleText.h"
#include "run/AlgorithmChoice.h"
#include "run/PasswordRetry.h"

namespace nachtwache {

namespace {

QString Text(const char *source) {
    return QCoreApplication::translate("FileRun", source);
}

// Control characters of a name are shown escaped, in titles and captions as in messages.
QString ShortName(const std::string &path) {
    return VisibleName(path.substr(path.rfind('/') + 1));
}

ExitStatus Refuse(FileRunDialogue &dialogue, const Refusal &refusal) {
    switch (refusal.reason) {
        case Reason::Cancelled:
            return ExitStatus::Cancelled;
        case Reason::Interrupted:
            return InterruptedBy(refusal.signalNumber);
        // The original's two fatal messages, where it shows them.
        case Reason::OneFileOnly:
        case Reason::IsFolder:
        case Reason::NotRegularFile:
            return FatalOneFileOnly(dialogue);
        case Reason::Incompatible:
        case Reason::NotContainer:
        case Reason::UnknownContainer:
            return FatalIncompatible(dialogue);
        default:
            dialogue.showRefusal(Sentence(refusal));
            return ExitStatus::Failed;
    }
}

QString CaptionFor(const Job &job) {
    return (job.decrypts() ? Text(QT_TRANSLATE_NOOP("FileRun", "Nachtwache entschlüsselt %1 …"))
                           : Text(QT_TRANSLATE_NOOP("FileRun", "Nachtwache verschlüsselt %1 …")))
        .arg(ShortName(job.source()));
}

// The desktop's side of the password loop: its dialogs, its messages, and the progress
// window while the strong container's key takes about half a second.
class DesktopAsking : public PasswordAsking {
public:
    DesktopAsking(FileRunDialogue &dialogue, const Job &job, const std::string &path)
        : dialogue_(dialogue),
          purpose_(job.decrypts()                      ? PasswordPurpose::OpenContainer
                   : job.format().anyPasswordCharacter ? PasswordPurpose::NewStrongContainer
                                                       : PasswordPurpose::NewContainer),
          fileName_(ShortName(path)),
          made_(job.decrypts() ? std::nullopt : std::optional(job.newAlgorithm())) {}

    std::optional<SecretBytes> password() override {
        return RequestPassword(dialogue_, purpose_, fileName_, made_);
    }
    void askingAgain(const NotTaken &why) override {
        if (const auto *wrong = std::get_if<Refusal>(&why)) {
            dialogue_.showRefusal(Sentence(*wrong));
        } else {
            dialogue_.showRefusal(DoubtSentence(std::get<Judgement>(why)));
        }
    }
    void givenUp(const Refusal &wrong) override { dialogue_.showRefusal(Sentence(wrong)); }
    DoubtAnswer doubtful(const Judgement &judgement, bool mayAskAgain) override {
        if (dialogue_.decryptDespiteDoubt(
                Text(QT_TRANSLATE_NOOP("FileRun", "%1\n\nTrotzdem entschlüsseln?"))
                    .arg(DoubtSentence(judgement)))) {
            return DoubtAnswer::GoOn;
        }
        return mayAskAgain ? DoubtAnswer::AskAgain : DoubtAnswer::Skip;
    }
    void waitForKey(const Job &job, TransferProgress &progress,
                    const std::function<void()> &derive) override {
        if (job.format().keyTakesLong) {
            dialogue_.followWork(CaptionFor(job), progress, derive);
        } else {
            derive();
        }
    }

private:
    FileRunDialogue &dialogue_;
    const PasswordPurpose purpose_;
    const QString fileName_;
    const std::optional<Algorithm> made_;
};

// A wrong password, or one that seems wrong, is asked again for as long as the user wants.
constexpr RetryPolicy DesktopRetries{DoubtRule::Ask, RetryPolicy::Unlimited};

ExitStatus RunWithProgress(FileRunDialogue &dialogue, Job job, Key key) {
    const QString caption = CaptionFor(job);
    TransferProgress progress;
    progress.bytesTotal = job.size();
    std::optional<Outcome<std::string>> written;
    const bool quick = job.size() <= LargestQuickFile;
    auto work = [&] {
        written.emplace(Run(std::move(job), std::move(key), progress));
        progress.finished = true;
    };
    if (quick) {
        work();
    } else {
        dialogue.followWork(caption, progress, work);
    }
    return written->ok() ? ExitStatus::Done : Refuse(dialogue, written->refusal());
}

}  // namespace

ExitStatus ProcessFile(const ProgramState &state, FileRunDialogue &dialogue,
                       const std::string &path) {
    JobRequest request;
    request.path = path;
    request.algorithm = state.CryptAlgId;
    Outcome<Job> prepared = Prepare(request);
    if (prepared.ok() && !prepared.value().decrypts() && prepared.value().alreadyEncrypted()) {
        // A renamed container: "Nein" encrypts it again, for a user who means that.
        const QString question =
            Text(QT_TRANSLATE_NOOP("FileRun", "%1 Jetzt entschlüsseln?"))
                .arg(Sentence(
                    Refusal{Reason::AlreadyEncrypted, path.substr(path.rfind('/') + 1), 0, 0}));
        switch (dialogue.decryptInstead(question)) {
            case RenamedContainerChoice::Decrypt:
                request.direction = RunDirection::Decrypt;
                prepared = Prepare(request);
                break;
            case RenamedContainerChoice::EncryptAgain:
                break;
            case RenamedContainerChoice::Cancel:
                return ExitStatus::Cancelled;
        }
    }
    if (!prepared.ok()) {
        return Refuse(dialogue, prepared.refusal());
    }
    Job job = std::move(prepared.value());
    DesktopAsking asking(dialogue, job, path);
    AskedKey key = AskForKey(job, asking, DesktopRetries);
    if (const auto *refusal = std::get_if<Refusal>(&key)) {
        return Refuse(dialogue, *refusal);
    }
    if (const auto *ended = std::get_if<NoKey>(&key)) {
        return *ended == NoKey::GivenUp ? ExitStatus::Failed : ExitStatus::Cancelled;
    }
    return RunWithProgress(dialogue, std::move(job), std::move(std::get<Key>(key)));
}

ExitStatus RunFile(FileRunDialogue &dialogue, SettingsStore &settings, const std::string &path) {
    ProgramState state;
    state.CryptAlgId = StoredAlgorithmChoice(settings);
    return ProcessFile(state, dialogue, path);
}

std::optional<SecretBytes> RequestPassword(FileRunDialogue &dialogue, PasswordPurpose purpose,
                                           const QString &fileName, std::optional<Algorithm> made) {
    return dialogue.askPassword(purpose, fileName, made);
}

ExitStatus FatalOneFileOnly(FileRunDialogue &dialogue) {
    dialogue.showRefusal(Sentence(Refusal{Reason::OneFileOnly, {}, 0, 0}));
    return ExitStatus::Failed;
}

ExitStatus FatalIncompatible(FileRunDialogue &dialogue) {
    dialogue.showRefusal(Sentence(Refusal{Reason::Incompatible, {}, 0, 0}));
    return ExitStatus::Failed;
}

}  // namespace nachtwache
