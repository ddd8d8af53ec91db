// Module1: the file run, which encrypts one file or decrypts one container.
#pragma once

// The run as a few calls that return values and never ask anyone anything:
//
//   Prepare  a path (or an open descriptor): checks the file and a container's header,
//            decides the direction and the output's name. Before any password.
//   BeginGroundwork  (just before Unlock) where the key takes long: the new file made
//            ready and the source's start read while the key is derived.
//   Unlock   the job with a password: derives the key once and wipes the password.
//   Judge    (decrypting) the start, decrypted in memory with that key: does it look like
//            what the right password gives?
//   Run      the job with the key: streams into a file that appears under its name only
//            when complete, reports progress as counters, stops when asked.
//
// A run joins a source (a plain file, or a container of either format) to a sink (a plain
// file, a container of either format, or nothing): encrypting, decrypting, converting a
// container into a new one that takes its place, and testing a container to its end.
// Converting needs a second key, the new container's: UnlockNew.
//
// The programs own the dialogue around these calls: they ask for the password, ask again
// when the judge doubts it, show progress on their own clock, and word the refusals.
// Existing files are never overwritten and the source is never changed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "crypt/Bytes.h"
#include "crypt/SecretBytes.h"
#include "formats/ContainerFormat.h"
#include "io/InputFile.h"
#include "run/ProgramState.h"
#include "run/Refusal.h"
#include "run/TransferProgress.h"

namespace nachtwache {

// ByName: a container's name decrypts, any other encrypts. Convert and Test take a container.
enum class RunDirection { ByName, Encrypt, Decrypt, Convert, Test };

struct JobRequest {
    std::string path;  // names the source; opened unless sourceDescriptor is given
    RunDirection direction = RunDirection::ByName;
    Algorithm algorithm = Algorithm::Md2;  // for a new container, also a converted one's
    // An open descriptor to read instead of opening path.
    int sourceDescriptor = -1;
    // The output's exact name; refused before the password when anything has that name.
    std::string outputName;
    // An open descriptor that takes the output as it is made, such as standard output.
    // What it was given cannot be taken back: a failure midway says it is incomplete.
    int outputDescriptor = -1;
};

// The keyed stream of one job, which opens its container or seals the new one. Move-only;
// wipes its state when it goes.
class Key {
public:
    explicit Key(std::unique_ptr<ChunkCipher> cipher) : cipher_(std::move(cipher)) {}
    ChunkCipher &cipher() { return *cipher_; }
    const ChunkCipher &cipher() const { return *cipher_; }

private:
    std::unique_ptr<ChunkCipher> cipher_;
};

struct Judgement {
    bool fits = true;
    // When it does not fit: the type the name promised ("PDF-Dokument"); empty when the
    // start was judged by its content alone.
    QString typeDescription;
};

class Groundwork;

// One file, prepared: source open, header read, output named. Move-only.
class Job {
public:
    Job(Job &&) noexcept;
    Job &operator=(Job &&) noexcept;
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    ~Job();

    // Whether the source is a container: decrypting, converting or testing.
    bool decrypts() const { return decrypts_; }
    // Decrypt, Encrypt, Convert or Test: never ByName.
    RunDirection direction() const { return direction_; }
    // What the container's format (that of the container read, or of the one to be made)
    // tells about its key and password.
    FormatTraits format() const { return formatRead().traits(); }
    // Converting: the new container's format; otherwise the same as format().
    FormatTraits newFormat() const { return formatMade().traits(); }
    // Encrypting a file whose content is a container of either format, though its name
    // lacks the extension: a renamed container, most likely.
    bool alreadyEncrypted() const { return alreadyEncrypted_; }
    const std::string &source() const { return request_.path; }
    // The implied or chosen name of the new file; empty when the output is a descriptor.
    const std::string &outputName() const { return output_; }
    // The payload's size as far as known beforehand (0 for a pipe).
    std::uint64_t size() const { return size_; }
    Algorithm algorithm() const { return formatRead().algorithm(); }
    // Converting: the new container's algorithm; otherwise the same as algorithm().
    Algorithm newAlgorithm() const { return formatMade().algorithm(); }
    // The container read (decrypting, converting, testing) and the one made (encrypting,
    // converting).
    const ContainerFormat &container() const { return *container_; }
    const ContainerFormat &newContainer() const { return *newContainer_; }
    // The format whose key Unlock derives, and UnlockNew's; shared with a derivation that
    // may outlive the job.
    std::shared_ptr<const ContainerFormat> keyFormat() const {
        return decrypts_ ? container_ : newContainer_;
    }
    std::shared_ptr<const ContainerFormat> newKeyFormat() const { return newContainer_; }
    // The payload's first bytes, read ahead: what the judge decrypts.
    const Bytes &start() const { return start_; }
    // Whether the source is an open descriptor (a pipe, say) rather than a named file.
    bool readsDescriptor() const { return request_.sourceDescriptor >= 0; }

private:
    const ContainerFormat &formatRead() const { return container_ ? *container_ : *newContainer_; }
    const ContainerFormat &formatMade() const {
        return newContainer_ ? *newContainer_ : *container_;
    }

    Job(JobRequest request, InputFile input);
    friend Outcome<Job> Prepare(JobRequest request);
    friend class JobRunner;
    friend class Groundwork;

    // Prepare's steps for a container: its head read, the start read ahead, the output named.
    [[nodiscard]] std::optional<Refusal> readAhead(std::size_t length);
    [[nodiscard]] std::optional<Refusal> readHead();
    [[nodiscard]] std::optional<Refusal> nameOutput();

    // The run's part that needs no key, once begun (by BeginGroundwork or Run). Its helper reads
    // input_: declared first, so that an assignment replaces it first, and ~Job ends it
    // before anything else goes.
    std::unique_ptr<Groundwork> groundwork_;
    JobRequest request_;
    // On the heap, so that it stays where the groundwork's helper reads it while the job
    // moves.
    std::unique_ptr<InputFile> input_;
    std::uint64_t size_ = 0;
    bool decrypts_ = false;
    bool alreadyEncrypted_ = false;
    std::shared_ptr<const ContainerFormat> container_;     // read
    std::shared_ptr<const ContainerFormat> newContainer_;  // made
    RunDirection direction_ = RunDirection::Encrypt;
    std::string output_;
    std::string header_;  // written before the payload
    Bytes start_;         // the payload's first bytes, read ahead to be judged
};

[[nodiscard]] Outcome<Job> Prepare(JobRequest request);

// Where the key takes long (the strong container's half second), begins the run's part that
// needs no key so that it overlaps the derivation: for a file large enough for Run's helper
// thread, that helper makes the new file (unnamed until Run publishes it), reads the
// source's first chunks and allocates the new file's pages. Call it just before Unlock; it
// stays with the job through another Unlock, Run takes it over (or begins it when nobody
// did), and a job dropped unrun leaves nothing. Elsewhere it does nothing.
void BeginGroundwork(Job &job);

// Derives the key once, and does nothing else. The password is wiped before this returns,
// whatever it returns. For the strong container this takes about half a second and
// 256 MiB, freed before it returns: call it off a window's thread. At most two run at once
// in a process.
[[nodiscard]] Outcome<Key> Unlock(Job &job, SecretBytes &&passwordUtf8);

// The same for a caller that may stop waiting: progress.cancelRequested (or a noted
// signal) during the strong container's derivation returns Cancelled (or Interrupted)
// within a few hundredths of a second. The derivation, which cannot be stopped, goes on
// alone and wipes the password and what it made when it ends.
[[nodiscard]] Outcome<Key> Unlock(Job &job, SecretBytes &&passwordUtf8,
                                  const TransferProgress &progress);

// Converting: the new container's key, from the new password, which is wiped before this
// returns. It may be derived while another thread derives the old container's key with
// Unlock. Cancelled and Interrupted as Unlock.
[[nodiscard]] Outcome<Key> UnlockNew(Job &job, SecretBytes &&newPasswordUtf8,
                                     const TransferProgress &progress);

// Decrypting only: the start decrypted in memory with the key (which stays where it is)
// judged by the type the container's inner name implies and by the content. A start that
// cannot be judged fits.
[[nodiscard]] Judgement Judge(const Job &job, const Key &key);

// The doubt about a password in one sentence, without the question that follows it.
[[nodiscard]] QString DoubtSentence(const Judgement &judgement);

// Streams the job; progress.bytesDone counts the source's bytes read, and
// progress.cancelRequested (or a noted signal) stops it with nothing partial left under a
// name. Returns the written file's name (empty for a descriptor, and when testing: then
// success means every byte was read and, for the strong container, every record opened).
[[nodiscard]] Outcome<std::string> Run(Job &&job, Key &&key, TransferProgress &progress);

// Converting: the old container opened with key, sealed anew with newKey, into a new
// container that replaces the old one under its name in one rename, once complete and on
// disk; the new one has the old one's mode and the owner's write bit. Until then the old
// one is untouched, and any failure leaves it as it was and nothing else. Returns its name.
[[nodiscard]] Outcome<std::string> Run(Job &&job, Key &&key, Key &&newKey,
                                       TransferProgress &progress);

// Whether the run decrypts the file at path in that direction.
[[nodiscard]] bool RunDecrypts(const std::string &path, RunDirection direction);

}  // namespace nachtwache
