// Module1: the file run, which encrypts one file or decrypts one container.
#include "run/Module1.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QFile>

#include "crypt/SecretStack.h"
#include "formats/ContainerHead.h"
#include "formats/Format0100.h"
#include "judge/StartJudge.h"
#include "run/Interruption.h"
#include "run/PasswordRule.h"
#include "run/RunOutput.h"
#include "run/SourceCheck.h"
#include "run/Transfer.h"

namespace nachtwache {

namespace {

// Up to this size a file is transformed on the calling thread: starting a helper costs
// more than it saves.
constexpr std::uint64_t LargestInlineTransfer = 4 * TransferChunkSize;

Refusal Refused(Reason reason, std::string name = {}, int errorNumber = 0) {
    return {reason, std::move(name), errorNumber};
}

// A read that a signal ended is no fault of the file: the run stops as interrupted.
Refusal ReadFailed(const std::string &path, int errorNumber) {
    if (const int signalNumber = PendingInterruption(); signalNumber != 0) {
        Refusal interrupted = Refused(Reason::Interrupted);
        interrupted.signalNumber = signalNumber;
        return interrupted;
    }
    return Refused(Reason::CannotRead, path, errorNumber);
}

// A head that is no container's is a plain file's; one with the magic is a container of a
// version or method this one does not know, or one that cannot be.
Reason HeadRefusal(HeadVerdict verdict) {
    switch (verdict) {
        case HeadVerdict::NotContainer:
            return Reason::NotContainer;
        case HeadVerdict::Damaged:
            return Reason::Damaged;
        case HeadVerdict::WeakParameters:
            return Reason::WeakParameters;
        case HeadVerdict::HostileParameters:
            return Reason::HostileParameters;
        case HeadVerdict::UnknownContainer:
        case HeadVerdict::Valid:
            break;
    }
    return Reason::UnknownContainer;
}

// A last component that names a file: not empty, "." or "..", which name folders.
bool HasFileName(const std::string &path) {
    const std::string_view last = std::string_view(path).substr(path.rfind('/') + 1);
    return !last.empty() && last != "." && last != "..";
}

bool OutputChosen(const JobRequest &request) {
    return request.outputDescriptor >= 0 || !request.outputName.empty();
}

// What can be known before the password: that the new file's folder cannot take it, or
// that an exact name, which is never numbered, is taken.
std::optional<Refusal> WhyNoOutput(const JobRequest &request, const std::string &name) {
    if (request.outputDescriptor >= 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (!request.outputName.empty() && ::lstat(name.c_str(), &status) == 0) {
        return Refused(Reason::OutputTaken, name);
    }
    if (const int refusal = FolderRefusalFor(name); refusal != 0) {
        return Refused(Reason::CannotWrite, name, refusal);
    }
    return std::nullopt;
}

QString FileNameOf(const std::string &path) {
    return QFile::decodeName(QByteArray::fromStdString(path.substr(path.rfind('/') + 1)));
}

// The container's own bytes first (the header read, the start read ahead), then the rest.
class StartThenRest : public ByteSource {
public:
    StartThenRest(Bytes start, InputFile &rest) : start_(std::move(start)), rest_(rest) {}

    ReadResult read(std::span<std::uint8_t> buffer) override {
        const std::size_t fromStart = std::min(buffer.size(), start_.size() - used_);
        std::copy_n(start_.begin() + static_cast<std::ptrdiff_t>(used_), fromStart, buffer.begin());
        used_ += fromStart;
        if (fromStart == buffer.size() || ended_) {
            return {fromStart, 0};
        }
        const ReadResult more = rest_.read(buffer.subspan(fromStart));
        // A short read is the end: what a file gives after it would not be the file.
        ended_ = more.errorNumber == 0 && more.count < buffer.size() - fromStart;
        return {fromStart + more.count, more.errorNumber};
    }

private:
    const Bytes start_;
    InputFile &rest_;
    std::size_t used_ = 0;
    bool ended_ = false;
};

// Argon2id takes 256 MiB: two at once at most, however many files run at once. One that
// finds no memory while another runs beside it may have lost only to that one.
class DerivationSlots {
public:
    // Waits for a place (alone: for all of them); returns the number of this start, or
    // nothing when a signal ended the wait.
    std::optional<std::uint64_t> enter(bool alone) {
        std::unique_lock lock(mutex_);
        // One waiting to run alone goes first: new ones would keep it waiting for ever.
        waitingAlone_ += alone ? 1 : 0;
        // A signal does not notify the condition: it is looked at a few times a second.
        while (!freed_.wait_for(lock, std::chrono::milliseconds(100), [&] {
            return alone ? inUse_ == 0 : inUse_ < Most && !aloneInside_ && waitingAlone_ == 0;
        })) {
            if (PendingInterruption() != 0) {
                waitingAlone_ -= alone ? 1 : 0;
                return std::nullopt;
            }
        }
        waitingAlone_ -= alone ? 1 : 0;
        ++inUse_;
        aloneInside_ = alone;
        besideSince_[started_ + 1] = inUse_ > 1;
        // Those inside now have company.
        for (auto &[start, beside] : besideSince_) {
            beside = beside || inUse_ > 1;
        }
        return ++started_;
    }
    // Whether another derivation ran at any moment since that start; it leaves.
    bool leave(std::uint64_t start) {
        bool beside = false;
        {
            std::lock_guard lock(mutex_);
            beside = besideSince_[start];
            besideSince_.erase(start);
            --inUse_;
            aloneInside_ = false;
        }
        freed_.notify_all();
        return beside;
    }

private:
    static constexpr int Most = 2;
    std::mutex mutex_;
    std::condition_variable freed_;
    int inUse_ = 0;
    bool aloneInside_ = false;
    int waitingAlone_ = 0;
    std::uint64_t started_ = 0;
    std::map<std::uint64_t, bool> besideSince_;  // of those inside
};

// Never destroyed: a derivation left running may still release its slot while the
// process ends.
DerivationSlots &Derivations() {
    static DerivationSlots *const shared = new DerivationSlots;
    return *shared;
}

Refusal NoMemoryFor(const std::string &source, const ContainerFormat &format) {
    Refusal refusal = Refused(Reason::KeyDerivationFailed, source);
    refusal.memoryMiB = format.keyMemoryMiB();
    return refusal;
}

// One derivation's place, given back on every way out.
class DerivationPlace {
public:
    explicit DerivationPlace(bool alone) : start_(Derivations().enter(alone)) {}
    ~DerivationPlace() {
        if (start_) {
            [[maybe_unused]] const bool beside = leave();
        }
    }
    DerivationPlace(const DerivationPlace &) = delete;
    DerivationPlace &operator=(const DerivationPlace &) = delete;
    // False when a signal came first.
    bool taken() const { return start_.has_value(); }
    // Whether another derivation ran beside this one.
    [[nodiscard]] bool leave() { return Derivations().leave(*std::exchange(start_, std::nullopt)); }

private:
    std::optional<std::uint64_t> start_;
};

// Runs derive beside at most one other derivation. Where it failed (failed says so) while
// another ran, it waits until it can run alone and tries once more: only a lone
// derivation's failure tells that the memory is not there. Nothing when a signal ended a
// wait for a place.
template <typename Derive, typename Failed>
auto DeriveWithRoom(Derive derive, Failed failed) -> std::optional<decltype(derive())> {
    {
        DerivationPlace place(false);
        if (!place.taken()) {
            return std::nullopt;
        }
        auto result = derive();
        if (const bool beside = place.leave(); !failed(result) || !beside) {
            return result;
        }
    }
    const DerivationPlace alone(true);
    if (!alone.taken()) {
        return std::nullopt;
    }
    return derive();
}

Refusal Interrupted() {
    Refusal interrupted = Refused(Reason::Interrupted);
    interrupted.signalNumber = PendingInterruption();
    return interrupted;
}

// The password's bytes as the format keys them, and its key: a long one beside at most one
// other derivation.
Outcome<Key> DeriveNow(const std::string &source, const ContainerFormat &format,
                       const SecretBytes &password) {
    const FormatTraits traits = format.traits();
    const std::optional<SecretBytes> bytes =
        traits.anyPasswordCharacter ? NfcPassword(password) : Windows1252Password(password);
    if (!bytes) {
        return Refused(Reason::PasswordNotUtf8, source);
    }
    const auto derive = [&] { return format.deriveKey(*bytes); };
    std::optional<DerivedKey> derived;
    if (traits.keyTakesLong) {
        derived = DeriveWithRoom(
            derive, [](const DerivedKey &tried) { return tried.check == KeyCheck::NoMemory; });
        if (!derived) {
            return Interrupted();
        }
    } else {
        derived = derive();
    }
    switch (derived->check) {
        case KeyCheck::Ok:
            return Key(std::move(derived->cipher));
        case KeyCheck::WrongPassword:
            return Refused(Reason::WrongPassword, source);
        case KeyCheck::NoMemory:
            return NoMemoryFor(source, format);
        case KeyCheck::Unavailable:
            break;
    }
    return Refused(Reason::CipherUnavailable, source);
}

// A derivation that its caller may stop waiting for. Argon2id cannot be stopped midway, so
// the derivation owns everything it reads and makes, and ends alone when no one waits any
// more: the password and whatever key it made are wiped when the last owner lets go.
struct LeavableDerivation {
    std::string source;
    std::shared_ptr<const ContainerFormat> format;
    SecretBytes password;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Outcome<Key>> key;  // under mutex

    void derive() {
        Outcome<Key> derived = DeriveNow(source, *format, password);
        password = SecretBytes();
        {
            std::lock_guard lock(mutex);
            key.emplace(std::move(derived));
        }
        done.notify_all();
    }
};

// Why a caller stopped waiting: a cancel or a noted signal; nothing while it waits on.
std::optional<Refusal> WhyStopped(const TransferProgress &progress) {
    if (PendingInterruption() != 0) {
        return Interrupted();
    }
    if (progress.cancelRequested.load()) {
        return Refused(Reason::Cancelled);
    }
    return std::nullopt;
}

Outcome<Key> DeriveUnlessStopped(const std::string &source,
                                 const std::shared_ptr<const ContainerFormat> &format,
                                 SecretBytes password, const TransferProgress &progress) {
    auto derivation = std::make_shared<LeavableDerivation>();
    derivation->source = source;
    derivation->format = format;
    derivation->password = std::move(password);
    // Its stack is secret pages, wiped when it ends; without a thread to be had, the caller
    // derives and waits for it all, its stack wiped afterwards.
    if (!StartOnSecretStack([derivation] { derivation->derive(); })) {
        RunAndWipe([&derivation] { derivation->derive(); });
    }
    // How soon a cancel is seen.
    constexpr std::chrono::milliseconds Glance{20};
    std::unique_lock lock(derivation->mutex);
    while (!derivation->done.wait_for(lock, Glance, [&] { return derivation->key.has_value(); })) {
        if (std::optional<Refusal> stopped = WhyStopped(progress)) {
            return *stopped;
        }
    }
    return std::move(*derivation->key);
}

// The key of a container read, or of one to be made. The password is wiped before this
// returns. A long derivation runs on a secret stack of its own, and its caller may stop
// waiting for it.
Outcome<Key> KeyOf(const std::string &source, const std::shared_ptr<const ContainerFormat> &format,
                   SecretBytes &&passwordUtf8, const TransferProgress &progress) {
    if (format->traits().keyTakesLong) {
        // Before a thread is started from here, which would inherit the password's pieces.
        ClearVectorRegisters();
        return DeriveUnlessStopped(source, format, std::move(passwordUtf8), progress);
    }
    const SecretBytes password = std::move(passwordUtf8);
    // The password's copies, the hash and the key pass through the stack and registers:
    // a key of microseconds is made here, and what it used is wiped after it.
    std::optional<Outcome<Key>> key;
    RunAndWipe([&] { key.emplace(DeriveNow(source, *format, password)); });
    return std::move(*key);
}

// The plain text's length, as far as the source tells beforehand.
std::uint64_t PlainLengthOf(const Job &job) {
    return job.decrypts() ? job.container().plainLength(job.size()).value_or(0) : job.size();
}

// How the source is read: a container's payload to be opened, a plain file to be sealed.
// Converting, the opened chunks are sealed anew: room for what either step makes.
ChunkShape ShapeFor(const Job &job) {
    if (!job.decrypts()) {
        return job.newContainer().sealingShape();
    }
    ChunkShape shape = job.container().openingShape();
    if (job.direction() == RunDirection::Convert) {
        const ChunkShape sealing = job.newContainer().sealingShape();
        shape.writeCapacity = std::max(
            {shape.writeCapacity, sealing.writeCapacity, shape.readSize, sealing.readSize});
    }
    return shape;
}

}  // namespace

// Where the output goes}  // namespace

// Where the output goes and how it begins, fixed before the key.
struct OutputPlan {
    int descriptor = -1;
    std::string name;
    OutputNaming naming = OutputNaming::NumberedWhenTaken;
    bool keepsNothing = false;  // testing
    std::uint32_t permissions = 0;
    struct stat replaced {};  // converting: the container the new one replaces
    std::uint64_t expectedSize = 0;
    std::string header;
};

// The run's part that needs no key: the output made ready and the transfer begun, the
// first on the transfer's helper for a large file. It owns what its helper touches, so
// that the job can move meanwhile; the output stays unnamed until publish.
class Groundwork : public ByteSink {
public:
    explicit Groundwork(const Job &job)
        : plan_(PlanFor(job)),
          source_(job.start_, *job.input_),
          transfer_(
              source_, *this, ShapeFor(job), ThreadsFor(job), [this] { return makeOutput(); },
              IdleWorkFor(job),
              job.direction() == RunDirection::Convert ? TransferSteps::Two : TransferSteps::One) {}

    static Groundwork &Begin(Job &job) {
        if (!job.groundwork_) {
            job.groundwork_ = std::make_unique<Groundwork>(job);
        }
        return *job.groundwork_;
    }

    [[nodiscard]] TransferResult finish(TransferProgress &progress, Key &key) {
        return transfer_.finish(progress, key.cipher().step());
    }

    // Converting: the old container opened with key, sealed anew with newKey.
    [[nodiscard]] TransferResult finish(TransferProgress &progress, Key &key, Key &newKey) {
        return transfer_.finish(progress, key.cipher().step(), newKey.cipher().step());
    }

    bool toStream() const { return plan_.descriptor >= 0; }

    [[nodiscard]] WriteOutcome publish() { return output_->finish(); }

    [[nodiscard]] int write(std::span<const std::uint8_t> bytes) override {
        return output_->write(bytes);
    }

private:
    static OutputPlan PlanFor(const Job &job) {
        const JobRequest &asked = job.request_;
        const RunDirection direction = job.direction();
        const OutputNaming naming = direction == RunDirection::Convert ? OutputNaming::Replacing
                                    : asked.outputName.empty() ? OutputNaming::NumberedWhenTaken
                                                               : OutputNaming::ExactName;
        return {asked.outputDescriptor,
                job.output_,
                naming,
                direction == RunDirection::Test,
                job.input_->permissions(),
                job.input_->identity(),
                ExpectedOutputSize(job),
                job.header_};
    }

    static std::uint64_t ExpectedOutputSize(const Job &job) {
        switch (job.direction()) {
            case RunDirection::Test:
                return 0;
            case RunDirection::Decrypt:
                return PlainLengthOf(job);
            default:
                return job.newContainer().containerLength(PlainLengthOf(job));
        }
    }

    // While a strong container's key is derived, the helper has the new file's pages
    // allocated, which the writes would otherwise do on the transfer's way.
    IdleWork IdleWorkFor(const Job &job) {
        if (!job.format().keyTakesLong && !job.newFormat().keyTakesLong) {
            return {};
        }
        return [this] { return output_->allocateAheadStep(plan_.expectedSize); };
    }

    // Starting a helper costs more than it saves on a small file.
    static TransferThreads ThreadsFor(const Job &job) {
        const bool small = job.input_->sized() && job.size() <= LargestInlineTransfer;
        return small ? TransferThreads::Caller : TransferThreads::CallerAndHelper;
    }

    // A replacing container keeps the old one's mode, with its owner's write bit.
    RunOutput makeRunOutput(int &errorNumber) const {
        if (plan_.keepsNothing) {
            return RunOutput::Nothing();
        }
        if (plan_.descriptor >= 0) {
            return RunOutput::Stream(plan_.descriptor);
        }
        if (plan_.naming == OutputNaming::Replacing) {
            return RunOutput::Replacing(plan_.name, plan_.replaced,
                                        (plan_.replaced.st_mode & 0666) | S_IWUSR, errorNumber);
        }
        return RunOutput::NewFile(plan_.name, plan_.naming, errorNumber);
    }

    int makeOutput() {
        int errorNumber = 0;
        output_.emplace(makeRunOutput(errorNumber));
        if (!output_->isOpen()) {
            return errorNumber;
        }
        output_->limitPermissionsTo(plan_.permissions);
        if (const int error = output_->reserve(plan_.expectedSize); error != 0) {
            return error;
        }
        return output_->write(std::span(reinterpret_cast<const std::uint8_t *>(plan_.header.data()),
                                        plan_.header.size()));
    }

    const OutputPlan plan_;
    StartThenRest source_;
    std::optional<RunOutput> output_;
    ChunkTransfer transfer_;  // last: its helper ends before the rest goes
};

Job::Job(JobRequest request, InputFile input)
    : request_(std::move(request)), input_(std::make_unique<InputFile>(std::move(input))) {}

Job::Job(Job &&) noexcept = default;
Job &Job::operator=(Job &&) noexcept = default;

Job::~Job() {
    groundwork_.reset();
}

bool RunDecrypts(const std::string &path, RunDirection direction) {
    return direction == RunDirection::ByName ? IsContainerName(path)
                                             : direction != RunDirection::Encrypt;
}

// Reads on into the start until it holds `length` bytes, or the source ended.
std::optional<Refusal> Job::readAhead(std::size_t length) {
    Job &job = *this;
    const std::size_t have = job.start_.size();
    if (have >= length) {
        return std::nullopt;
    }
    job.start_.resize(length);
    std::size_t filled = have;
    while (filled < length) {
        const ReadResult read = job.input_->read(std::span(job.start_).subspan(filled));
        if (read.errorNumber != 0) {
            return ReadFailed(job.source(), read.errorNumber);
        }
        if (read.count == 0) {
            break;
        }
        filled += read.count;
    }
    job.start_.resize(filled);
    return std::nullopt;
}

// The container's head, read once: every refusal that needs no password is made here,
// before any large allocation. What follows the head starts the payload.
std::optional<Refusal> Job::readHead() {
    Job &job = *this;
    if (auto refusal = readAhead(HeadReadLength)) {
        return refusal;
    }
    // A file's size is known; a stream that gave less than asked has ended.
    const std::optional<std::uint64_t> total =
        job.input_->sized() ? std::optional(job.input_->size())
                            : std::optional<std::uint64_t>(job.start_.size());
    const ContainerHead head = ReadContainerHead(job.start_, total);
    if (head.verdict != HeadVerdict::Valid) {
        return Refused(HeadRefusal(head.verdict), job.source());
    }
    job.container_ = head.format;
    job.start_.erase(job.start_.begin(),
                     job.start_.begin() + static_cast<std::ptrdiff_t>(head.length));
    return std::nullopt;
}

// What a container's run writes to: its plain file, itself (converting) or nothing (testing).
std::optional<Refusal> Job::nameOutput() {
    Job &job = *this;
    const JobRequest &asked = job.request_;
    switch (job.direction_) {
        case RunDirection::Test:
            job.output_.clear();
            return std::nullopt;
        case RunDirection::Convert:
            job.output_ = asked.path;
            job.newContainer_ = NewContainerFormat(asked.algorithm);
            job.header_ = job.newContainer_->header();
            return std::nullopt;
        default:
            break;
    }
    // A container renamed without the extension decrypts to its own name, which is taken
    // by the container itself, so numbered: Brief.bin gives Brief(1).bin.
    const std::string plainName =
        IsContainerName(asked.path) ? PlainNameOf(asked.path) : asked.path;
    if (!OutputChosen(asked) && !HasFileName(plainName)) {
        return Refused(Reason::NoPlainName, asked.path);
    }
    job.output_ = OutputChosen(asked) ? asked.outputName : plainName;
    return std::nullopt;
}

Outcome<Job> Prepare(JobRequest request) {
    // The new container takes the old one's name: only a file has one to take.
    if (request.direction == RunDirection::Convert &&
        (request.sourceDescriptor >= 0 || OutputChosen(request))) {
        return Refused(Reason::NotRegularFile, request.path);
    }
    if (request.sourceDescriptor < 0) {
        if (auto refusal = WhyNoSource(request.path)) {
            return *refusal;
        }
    }
    int errorNumber = 0;
    InputFile input = request.sourceDescriptor >= 0
                          ? InputFile::OpenDescriptor(request.sourceDescriptor, errorNumber)
                          : InputFile::Open(request.path, errorNumber);
    if (!input.isOpen()) {
        // A folder or a FIFO put in the file's place since it was looked at.
        const Reason reason = errorNumber == EISDIR   ? Reason::IsFolder
                              : errorNumber == EINVAL ? Reason::NotRegularFile
                                                      : Reason::CannotRead;
        return Refused(reason, request.path, errorNumber);
    }
    const bool decrypts = RunDecrypts(request.path, request.direction);
    Job job(std::move(request), std::move(input));
    job.decrypts_ = decrypts;
    const JobRequest &asked = job.request_;
    job.direction_ = asked.direction != RunDirection::ByName ? asked.direction
                     : decrypts                              ? RunDirection::Decrypt
                                                             : RunDirection::Encrypt;
    if (!decrypts) {
        Bytes start(ContainerHeaderLength);
        const ReadResult peeked = job.input_->peek(start);
        start.resize(peeked.errorNumber == 0 ? peeked.count : 0);
        job.alreadyEncrypted_ = StartsAsContainer(start);
        job.newContainer_ = NewContainerFormat(asked.algorithm);
        job.header_ = job.newContainer_->header();
        job.output_ = OutputChosen(asked) ? asked.outputName : ContainerNameOf(asked.path);
    } else {
        if (auto refusal = job.readHead()) {
            return *refusal;
        }
        if (auto refusal = job.nameOutput()) {
            return *refusal;
        }
        // Read ahead, so that a pipe's start can be judged and still be decrypted. The
        // strong container needs no judge: its check value tells.
        if (!job.format().wrongPasswordCertain) {
            if (auto refusal = job.readAhead(JudgedStartLength)) {
                return *refusal;
            }
        }
    }
    if (asked.outputDescriptor >= 0) {
        job.output_.clear();
    }
    if (job.direction_ != RunDirection::Test) {
        if (auto refusal = WhyNoOutput(asked, job.output_)) {
            return *refusal;
        }
    }
    job.size_ = job.start_.size() + job.input_->remaining();
    return job;
}

void BeginGroundwork(Job &job) {
    // Keys of microseconds leave nothing to overlap.
    if (!job.format().keyTakesLong && !job.newFormat().keyTakesLong) {
        return;
    }
    // Its helper thread would inherit whatever pieces of a password the registers hold.
    ClearVectorRegisters();
    Groundwork::Begin(job);
}

Outcome<Key> Unlock(Job &job, SecretBytes &&passwordUtf8, const TransferProgress &progress) {
    return KeyOf(job.source(), job.keyFormat(), std::move(passwordUtf8), progress);
}

Outcome<Key> Unlock(Job &job, SecretBytes &&passwordUtf8) {
    const TransferProgress uncancelled;
    return Unlock(job, std::move(passwordUtf8), uncancelled);
}

Outcome<Key> UnlockNew(Job &job, SecretBytes &&newPasswordUtf8, const TransferProgress &progress) {
    if (job.direction() != RunDirection::Convert) {
        const SecretBytes wiped = std::move(newPasswordUtf8);
        return Refused(Reason::CipherUnavailable, job.source());
    }
    return KeyOf(job.source(), job.newKeyFormat(), std::move(newPasswordUtf8), progress);
}

Judgement Judge(const Job &job, const Key &key) {
    Bytes start = job.start();
    if (!job.decrypts() || !key.cipher().openTrial(start)) {
        return {};
    }
    // The name inside the container's name, whatever the output is called; a pipe has none.
    const bool named = !job.readsDescriptor() && IsContainerName(job.source());
    const StartJudgement judgement =
        JudgeStart(named ? FileNameOf(PlainNameOf(job.source())) : QString(), start);
    if (judgement.fit != StartFit::DoesNotFit) {
        return {};
    }
    return {false, judgement.typeDescription};
}

QString DoubtSentence(const Judgement &judgement) {
    if (judgement.typeDescription.isEmpty()) {
        return QCoreApplication::translate(
            "Doubt",
            "Das Passwort ist vermutlich falsch: Der entschlüsselte "
            "Inhalt sieht aus wie Zufallsdaten, nicht wie eine Datei.");
    }
    return QCoreApplication::translate("Doubt",
                                       "Das Passwort ist vermutlich falsch: Der entschlüsselte "
                                       "Inhalt passt nicht zu einer Datei vom Typ %1.")
        .arg(judgement.typeDescription);
}

class JobRunner {
public:
    JobRunner(Job &job, Key &key, Key *newKey, TransferProgress &progress)
        : job_(job), key_(key), newKey_(newKey), progress_(progress) {}

    Outcome<std::string> run() {
        const InterruptionGuard interruptions;
        progress_.bytesTotal = job_.size();
        Groundwork &groundwork = Groundwork::Begin(job_);
        const TransferResult transfer = newKey_ != nullptr
                                            ? groundwork.finish(progress_, key_, *newKey_)
                                            : groundwork.finish(progress_, key_);
        if (const int signalNumber = PendingInterruption(); signalNumber != 0) {
            Refusal interrupted = Refused(Reason::Interrupted);
            interrupted.signalNumber = signalNumber;
            return interrupted;
        }
        return groundwork.toStream() ? endStream(transfer) : publish(groundwork, transfer);
    }

private:
    Outcome<std::string> endStream(const TransferResult &transfer) {
        switch (transfer.outcome) {
            case TransferOutcome::Cancelled:
                return Refused(Reason::Cancelled);
            case TransferOutcome::ReadFailed:
                return Refused(Reason::StreamReadFailed, job_.source(), transfer.errorNumber);
            case TransferOutcome::WriteFailed:
                return Refused(Reason::StreamWriteFailed, job_.source(), transfer.errorNumber);
            case TransferOutcome::Damaged:
                return Refused(Reason::StreamDamaged, job_.source());
            case TransferOutcome::Completed:
                break;
        }
        if (!job_.input_->readAsOpened()) {
            return Refused(Reason::StreamSourceChanged, job_.source());
        }
        return std::string();
    }

    Outcome<std::string> publish(Groundwork &groundwork, const TransferResult &transfer) {
        switch (transfer.outcome) {
            case TransferOutcome::Cancelled:
                return Refused(Reason::Cancelled);
            case TransferOutcome::ReadFailed:
                return Refused(Reason::CannotRead, job_.source(), transfer.errorNumber);
            case TransferOutcome::WriteFailed:
                return Refused(Reason::CannotWrite, job_.output_, transfer.errorNumber);
            case TransferOutcome::Damaged:
                return Refused(Reason::Damaged, job_.source());
            case TransferOutcome::Completed:
                break;
        }
        // A file that changed meanwhile would give a container of something that was never
        // the file as a whole.
        if (!job_.input_->readAsOpened()) {
            return Refused(Reason::SourceChanged, job_.source());
        }
        const WriteOutcome published = groundwork.publish();
        if (job_.direction() == RunDirection::Convert) {
            if (auto refusal = WhyNotReplaced(published)) {
                return *refusal;
            }
        }
        if (!published.succeeded()) {
            return Refused(Reason::CannotWrite, published.name, published.errorNumber);
        }
        return published.name;
    }

    // What became of the old container when the new one did not take its name cleanly.
    std::optional<Refusal> WhyNotReplaced(const WriteOutcome &published) const {
        if (published.succeeded()) {
            return std::nullopt;
        }
        if (published.replaced) {
            return Refused(Reason::ReplacedUnsynced, published.name, published.errorNumber);
        }
        // The container to be replaced is no longer under its name.
        if (published.errorNumber == ESTALE) {
            return Refused(Reason::SourceChanged, job_.source());
        }
        if (published.errorNumber == ECANCELED) {
            return Interrupted();
        }
        return std::nullopt;
    }

    Job &job_;
    Key &key_;
    Key *newKey_;  // converting only
    TransferProgress &progress_;
};

Outcome<std::string> Run(Job &&job, Key &&key, TransferProgress &progress) {
    Job owned = std::move(job);
    Key ownedKey = std::move(key);
    if (owned.direction() == RunDirection::Convert) {
        return Refused(Reason::CipherUnavailable, owned.source());
    }
    return JobRunner(owned, ownedKey, nullptr, progress).run();
}

Outcome<std::string> Run(Job &&job, Key &&key, Key &&newKey, TransferProgress &progress) {
    Job owned = std::move(job);
    Key ownedKey = std::move(key);
    Key ownedNewKey = std::move(newKey);
    if (owned.direction() != RunDirection::Convert) {
        return Refused(Reason::CipherUnavailable, owned.source());
    }
    return JobRunner(owned, ownedKey, &ownedNewKey, progress).run();
}

}  // namespace nachtwache
