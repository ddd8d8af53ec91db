#include "ui/FileRun.h"

#include <QCoreApplication>
#include <QFile>

#include "routines/VisibleText.h"
#include "run/AlgorithmChoice.h"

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

// The strong container's key takes about half a second: the window's thread shows the
// progress window meanwhile, should it take longer. A cancel there is final, even when
// the key came a moment later: nobody waits for the derivation any more.
Outcome<Key> UnlockWithProgress(FileRunDialogue &dialogue, Job &job, SecretBytes password) {
    if (!job.format().keyTakesLong) {
        return Unlock(job, std::move(password));
    }
    TransferProgress progress;
    progress.bytesTotal = job.size();
    std::optional<Outcome<Key>> key;
    dialogue.followWork(CaptionFor(job), progress, [&] {
        BeginGroundwork(job);
        key.emplace(Unlock(job, std::move(password), progress));
        progress.finished = true;
    });
    if (progress.cancelRequested.load()) {
        return Refusal{Reason::Cancelled, {}, 0, 0};
    }
    return std::move(*key);
}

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
    const PasswordPurpose purpose = job.decrypts() ? PasswordPurpose::OpenContainer
                                    : job.format().anyPasswordCharacter
                                        ? PasswordPurpose::NewStrongContainer
                                        : PasswordPurpose::NewContainer;
    // A wrong password, or one that seems wrong, is asked again for as long as the user
    // wants.
    for (;;) {
        std::optional<SecretBytes> password = RequestPassword(dialogue, purpose, ShortName(path));
        if (!password) {
            return ExitStatus::Cancelled;
        }
        Outcome<Key> key = UnlockWithProgress(dialogue, job, std::move(*password));
        if (!key.ok() && key.refusal().reason == Reason::WrongPassword) {
            dialogue.showRefusal(Sentence(key.refusal()));
            continue;
        }
        if (!key.ok()) {
            return Refuse(dialogue, key.refusal());
        }
        if (job.decrypts()) {
            const Judgement judgement = Judge(job, key.value());
            if (!judgement.fits &&
                !dialogue.decryptDespiteDoubt(
                    Text(QT_TRANSLATE_NOOP("FileRun", "%1\n\nTrotzdem entschlüsseln?"))
                        .arg(DoubtSentence(judgement)))) {
                continue;
            }
        }
        return RunWithProgress(dialogue, std::move(job), std::move(key.value()));
    }
}

ExitStatus RunFile(FileRunDialogue &dialogue, SettingsStore &settings, const std::string &path) {
    ProgramState state;
    state.CryptAlgId = StoredAlgorithmChoice(settings);
    return ProcessFile(state, dialogue, path);
}

std::optional<SecretBytes> RequestPassword(FileRunDialogue &dialogue, PasswordPurpose purpose,
                                           const QString &fileName) {
    return dialogue.askPassword(purpose, fileName);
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
