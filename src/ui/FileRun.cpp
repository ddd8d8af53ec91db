/*
 * Drives one desktop run on a file: preparing a Job, asking for its key, running it and showing
 * the outcome. FileRunDialogue supplies every dialog, message and progress window. Each entry
 * point passes the job and a PasswordAsking subclass to AskForKey with DesktopRetries, then gives
 * the job and key to Run, inside followWork for files over LargestQuickFile. A refusal from any
 * step goes through Refuse. ConvertFile adds a second key for the new container, and
 * ContainerAsking can keep the current password so that NewContainerKey can refuse its reuse.
 */
#include "ui/FileRun.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QFile>

#include "crypt/SecretStack.h"
#include "routines/VisibleText.h"
#include "run/AlgorithmChoice.h"
#include "run/PasswordRetry.h"

namespace nachtwache {

namespace {

// Looks source up under the FileRun context, so a string is only found when QT_TRANSLATE_NOOP
// marked it with that same context.
QString Text(const char *source) {
    return QCoreApplication::translate("FileRun", source);
}

// Control characters of a name are shown escaped, in titles and captions as in messages.
QString ShortName(const std::string &path) {
    // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so a bare name is taken
    // whole; for "/a/b.txt" the substring starts at 3, giving "b.txt".
    return VisibleName(path.substr(path.rfind('/') + 1));
}

// Cancelled and Interrupted end without a message, since the person or a signal chose the end; the
// file-kind reasons fold into two fixed messages, and every other reason shows its own sentence
// and fails.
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

// Convert and Test have their own captions; every other direction falls through to decrypting or
// encrypting, chosen by job.decrypts().
QString CaptionFor(const Job &job) {
    switch (job.direction()) {
        case RunDirection::Convert:
            return Text(QT_TRANSLATE_NOOP("FileRun", "Nachtwache wandelt %1 um …"))
                .arg(ShortName(job.source()));
        case RunDirection::Test:
            return Text(QT_TRANSLATE_NOOP("FileRun", "Nachtwache prüft %1 …"))
                .arg(ShortName(job.source()));
        default:
            break;
    }
    return (job.decrypts() ? Text(QT_TRANSLATE_NOOP("FileRun", "Nachtwache entschlüsselt %1 …"))
                           : Text(QT_TRANSLATE_NOOP("FileRun", "Nachtwache verschlüsselt %1 …")))
        .arg(ShortName(job.source()));
}

// The desktop's side of the password loop: its dialogs, its messages, and the progress
// window while the strong container's key takes about half a second.
class DesktopAsking : public PasswordAsking {
public:
    // The purpose is fixed once: opening when decrypting, else a new container whose format's
    // anyPasswordCharacter selects the strong variant; made_ is set only when a container is made.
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
    // NotTaken holds a Refusal or a Judgement; a Refusal shows its own sentence, and anything else
    // is read as a Judgement whose doubt sentence is shown before the dialog comes again.
    void askingAgain(const NotTaken &why) override {
        if (const auto *wrong = std::get_if<Refusal>(&why)) {
            dialogue_.showRefusal(Sentence(*wrong));
        } else {
            dialogue_.showRefusal(DoubtSentence(std::get<Judgement>(why)));
        }
    }
    void givenUp(const Refusal &wrong) override { dialogue_.showRefusal(Sentence(wrong)); }
    // Yes goes on with this password; No asks again when mayAskAgain allows it, and skips
    // otherwise.
    DoubtAnswer doubtful(const Judgement &judgement, bool mayAskAgain) override {
        if (dialogue_.decryptDespiteDoubt(
                Text(QT_TRANSLATE_NOOP("FileRun", "%1\n\nTrotzdem entschlüsseln?"))
                    .arg(DoubtSentence(judgement)))) {
            return DoubtAnswer::GoOn;
        }
        return mayAskAgain ? DoubtAnswer::AskAgain : DoubtAnswer::Skip;
    }
    // Only formats whose key takes long get the progress window; derive runs once on either path.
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

// job and key are moved into Run inside work, so caption and direction are read first; followWork
// runs work to its end, so written holds a value by the check below.
ExitStatus RunWithProgress(FileRunDialogue &dialogue, Job job, Key key) {
    const QString caption = CaptionFor(job);
    const RunDirection direction = job.direction();
    TransferProgress progress;
    progress.bytesTotal = job.size();
    std::optional<Outcome<std::string>> written;
    // At exactly LargestQuickFile, 4 << 20 = 4194304 bytes, the run is still done at once; one
    // byte more opens the progress window.
    const bool quick = job.size() <= LargestQuickFile;
    auto work = [&] {
        written.emplace(Run(std::move(job), std::move(key), progress));
        // Set only after Run returns, as followWork expects work to return once progress is
        // finished.
        progress.finished = true;
    };
    if (quick) {
        work();
    } else {
        dialogue.followWork(caption, progress, work);
    }
    if (!written->ok()) {
        return Refuse(dialogue, written->refusal());
    }
    dialogue.announceWritten(written->value(), direction);
    return ExitStatus::Done;
}

// Converting and testing a container: the doubt's question names what is going on, and a
// conversion from a format that gives its password away keeps the current password until
// the new one has been compared with it.
class ContainerAsking : public DesktopAsking {
public:
    // keepsPassword_ is true only when converting from a format that gives its password away, the
    // one case where the new password must be compared with the current one.
    ContainerAsking(FileRunDialogue &dialogue, const Job &job, const std::string &path)
        : DesktopAsking(dialogue, job, path),
          dialogue_(dialogue),
          converting_(job.direction() == RunDirection::Convert),
          keepsPassword_(converting_ && job.format().givesPasswordAway) {}

    // A password that was entered is copied into kept_ before it is returned to the asking loop;
    // emplace replaces any earlier copy, so after several tries kept_ holds the most recent one.
    std::optional<SecretBytes> password() override {
        std::optional<SecretBytes> password = DesktopAsking::password();
        if (password && keepsPassword_) {
            kept_.emplace(password->size());
            std::ranges::copy(password->bytes(), kept_->bytes().begin());
            ClearVectorRegisters();
        }
        return password;
    }
    // Same choice as DesktopAsking::doubtful, but the question asks whether to convert or to test.
    DoubtAnswer doubtful(const Judgement &judgement, bool mayAskAgain) override {
        const QString question =
            converting_ ? Text(QT_TRANSLATE_NOOP("FileRun", "%1\n\nTrotzdem umwandeln?"))
                        : Text(QT_TRANSLATE_NOOP("FileRun", "%1\n\nTrotzdem prüfen?"));
        if (dialogue_.decryptDespiteDoubt(question.arg(DoubtSentence(judgement)))) {
            return DoubtAnswer::GoOn;
        }
        return mayAskAgain ? DoubtAnswer::AskAgain : DoubtAnswer::Skip;
    }
    // The password of the key taken, where it must be compared with the new one.
    std::optional<SecretBytes> takeCurrentPassword() { return std::exchange(kept_, std::nullopt); }

private:
    FileRunDialogue &dialogue_;
    const bool converting_;
    const bool keepsPassword_;
    std::optional<SecretBytes> kept_;
};

// The status for an asking that ended without a key; nothing when there is one.
std::optional<ExitStatus> EndedWithoutKey(FileRunDialogue &dialogue, const AskedKey &key) {
    if (const auto *refusal = std::get_if<Refusal>(&key)) {
        return Refuse(dialogue, *refusal);
    }
    if (const auto *ended = std::get_if<NoKey>(&key)) {
        // GivenUp counts as a failure; any other NoKey value ends the run as cancelled.
        return *ended == NoKey::GivenUp ? ExitStatus::Failed : ExitStatus::Cancelled;
    }
    return std::nullopt;
}

// The new container's key from a new password, typed twice; one that the old container
// gave away is refused, said so, and asked for again.
Outcome<Key> NewContainerKey(FileRunDialogue &dialogue, Job &job,
                             const std::optional<SecretBytes> &current) {
    // The strong purpose follows the new format's traits, not the current one's, since the
    // password is for the container being made.
    const PasswordPurpose purpose = job.newFormat().anyPasswordCharacter
                                        ? PasswordPurpose::NewStrongContainer
                                        : PasswordPurpose::NewContainer;
    // Loops only when the new password is refused as reused; every other path returns a key or a
    // refusal.
    for (;;) {
        std::optional<SecretBytes> password =
            RequestPassword(dialogue, purpose, ShortName(job.source()), job.newAlgorithm());
        if (!password) {
            // Refuse turns this Cancelled refusal into ExitStatus::Cancelled without a message.
            return Refusal{Reason::Cancelled, {}, 0, 0};
        }
        // current is present only when ContainerAsking kept a password; otherwise no reuse check
        // is made.
        if (current) {
            if (const auto reused =
                    ReusedPasswordRefusal(job.format(), *current, *password, job.source())) {
                dialogue.showRefusal(Sentence(*reused));
                continue;
            }
        }
        std::optional<Outcome<Key>> made;
        TransferProgress progress;
        const auto derive = [&] {
            // The password is moved into UnlockNew; this is safe because the loop returns right
            // after derive and never reads it again.
            made.emplace(UnlockNew(job, std::move(*password), progress));
            progress.finished = true;
        };
        if (job.newFormat().keyTakesLong) {
            dialogue.followWork(CaptionFor(job), progress, derive);
        } else {
            derive();
        }
        return std::move(*made);
    }
}

// A run of a container, with the progress window unless it is done at once.
Outcome<std::string> FollowRun(FileRunDialogue &dialogue, const QString &caption,
                               std::uint64_t size,
                               const std::function<Outcome<std::string>(TransferProgress &)> &run) {
    // Same quick-or-windowed split as RunWithProgress, but run receives the progress and the
    // outcome is returned rather than shown, so each caller decides what Run gets.
    TransferProgress progress;
    progress.bytesTotal = size;
    std::optional<Outcome<std::string>> written;
    auto work = [&] {
        written.emplace(run(progress));
        progress.finished = true;
    };
    if (size <= LargestQuickFile) {
        work();
    } else {
        dialogue.followWork(caption, progress, work);
    }
    return std::move(*written);
}

// What a test that passed proves, as far as the format can prove anything.
QString TestVerdict(const FormatTraits &format, const std::string &path) {
    // Formats that can tell a wrong password for certain get a plain verdict; the others get a
    // hedged one, since a passed test proves less for them.
    return (format.wrongPasswordCertain
                ? Text(QT_TRANSLATE_NOOP("FileRun", "Der Container\n%1\nist in Ordnung."))
                : Text(QT_TRANSLATE_NOOP("FileRun",
                                         "Der Container\n%1\nsieht richtig aus (Format 0100 "
                                         "kann es nicht beweisen).")))
        .arg(ShortName(path));
}

}  // namespace

// request.direction is set only when the person chooses to decrypt a renamed container; otherwise
// Prepare decides from the file.
ExitStatus ProcessFile(const ProgramState &state, FileRunDialogue &dialogue,
                       const std::string &path) {
    JobRequest request;
    request.path = path;
    request.algorithm = state.CryptAlgId;
    Outcome<Job> prepared = Prepare(request);
    // A file that would be encrypted but is already a container asks first; the refusal sentence
    // carries the name after the last slash.
    if (prepared.ok() && !prepared.value().decrypts() && prepared.value().alreadyEncrypted()) {
        // A renamed container: "Nein" encrypts it again, for a user who means that.
        const QString question =
            Text(QT_TRANSLATE_NOOP("FileRun", "%1 Jetzt entschlüsseln?"))
                .arg(Sentence(
                    Refusal{Reason::AlreadyEncrypted, path.substr(path.rfind('/') + 1), 0, 0}));
        switch (dialogue.decryptInstead(question)) {
            case RenamedContainerChoice::Decrypt:
                request.direction = RunDirection::Decrypt;
                // Preparing again with Decrypt may itself be refused, and the check below handles
                // that like any other refusal.
                prepared = Prepare(request);
                break;
            // Keeps the first preparation, so the container is encrypted once more.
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
    // Same handling as EndedWithoutKey, written out here.
    if (const auto *refusal = std::get_if<Refusal>(&key)) {
        return Refuse(dialogue, *refusal);
    }
    if (const auto *ended = std::get_if<NoKey>(&key)) {
        return *ended == NoKey::GivenUp ? ExitStatus::Failed : ExitStatus::Cancelled;
    }
    return RunWithProgress(dialogue, std::move(job), std::move(std::get<Key>(key)));
}

// The new container is always Argon2id, whatever algorithm the settings hold.
ExitStatus ConvertFile(FileRunDialogue &dialogue, const std::string &path) {
    JobRequest request;
    request.path = path;
    request.direction = RunDirection::Convert;
    request.algorithm = Algorithm::Argon2id;
    Outcome<Job> prepared = Prepare(request);
    if (!prepared.ok()) {
        return Refuse(dialogue, prepared.refusal());
    }
    Job job = std::move(prepared.value());
    ContainerAsking asking(dialogue, job, path);
    AskedKey key = AskForKey(job, asking, DesktopRetries);
    if (const auto ended = EndedWithoutKey(dialogue, key)) {
        return *ended;
    }
    // takeCurrentPassword empties kept_, so the current password lives only as long as
    // NewContainerKey needs it.
    Outcome<Key> newKey = NewContainerKey(dialogue, job, asking.takeCurrentPassword());
    if (!newKey.ok()) {
        return Refuse(dialogue, newKey.refusal());
    }
    // job and both keys are moved into Run inside the lambda, so caption and size are read first.
    const QString caption = CaptionFor(job);
    const std::uint64_t size = job.size();
    const Outcome<std::string> converted =
        FollowRun(dialogue, caption, size, [&](TransferProgress &progress) {
            return Run(std::move(job), std::move(std::get<Key>(key)), std::move(newKey.value()),
                       progress);
        });
    if (!converted.ok()) {
        return Refuse(dialogue, converted.refusal());
    }
    dialogue.announceWritten(converted.value(), RunDirection::Convert);
    return ExitStatus::Done;
}

ExitStatus TestFile(FileRunDialogue &dialogue, const std::string &path) {
    JobRequest request;
    request.path = path;
    request.direction = RunDirection::Test;
    Outcome<Job> prepared = Prepare(request);
    if (!prepared.ok()) {
        return Refuse(dialogue, prepared.refusal());
    }
    Job job = std::move(prepared.value());
    ContainerAsking asking(dialogue, job, path);
    AskedKey key = AskForKey(job, asking, DesktopRetries);
    if (const auto ended = EndedWithoutKey(dialogue, key)) {
        return *ended;
    }
    // Copied before job is moved into Run, since the verdict needs the format afterwards.
    const FormatTraits format = job.format();
    const QString caption = CaptionFor(job);
    const std::uint64_t size = job.size();
    const Outcome<std::string> tested =
        FollowRun(dialogue, caption, size, [&](TransferProgress &progress) {
            return Run(std::move(job), std::move(std::get<Key>(key)), progress);
        });
    if (!tested.ok()) {
        return Refuse(dialogue, tested.refusal());
    }
    dialogue.showResult(TestVerdict(format, path));
    return ExitStatus::Done;
}

// The settings are only read; the algorithm reaches ProcessFile through a fresh ProgramState.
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
    // Builds the sentence from a refusal that carries only its reason; the run always fails.
    dialogue.showRefusal(Sentence(Refusal{Reason::OneFileOnly, {}, 0, 0}));
    return ExitStatus::Failed;
}

ExitStatus FatalIncompatible(FileRunDialogue &dialogue) {
    dialogue.showRefusal(Sentence(Refusal{Reason::Incompatible, {}, 0, 0}));
    return ExitStatus::Failed;
}

}  // namespace nachtwache
