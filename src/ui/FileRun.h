#pragma once

// The desktop program's file run: the run's calls, with the password dialog, the doubt
// question, the progress window and the messages around them.

#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "crypt/Algorithm.h"
#include "crypt/SecretBytes.h"
#include "routines/AppSettings.h"
#include "run/ExitStatus.h"
#include "run/Module1.h"
#include "run/PasswordRule.h"
#include "run/ProgramState.h"
#include "run/TransferProgress.h"

namespace nachtwache {

// A file to encrypt that is a container already: what the person wants instead.
enum class RenamedContainerChoice { Decrypt, EncryptAgain, Cancel };

// What the file run asks of the person in front of the screen.
class FileRunDialogue {
public:
    virtual ~FileRunDialogue() = default;
    // The password as UTF-8, meeting the rules of its purpose; nothing when cancelled.
    // made: the algorithm of the container the password is for, when one is made.
    [[nodiscard]] virtual std::optional<SecretBytes> askPassword(PasswordPurpose purpose,
                                                                 const QString &fileName,
                                                                 std::optional<Algorithm> made) = 0;
    // The doubt about a password: true to decrypt all the same, false to be asked again.
    [[nodiscard]] virtual bool decryptDespiteDoubt(const QString &doubt) = 0;
    // A file to encrypt that is a container already: "Ja" decrypts it, "Nein" encrypts it
    // again, Escape or closing the question cancels the run.
    [[nodiscard]] virtual RenamedContainerChoice decryptInstead(const QString &question) = 0;
    // A refusal, with the error icon and OK.
    virtual void showRefusal(const QString &sentence) = 0;
    // A result the person asked for, with the information icon and OK.
    virtual void showResult(const QString &sentence) = 0;
    // Runs work, which returns when progress is finished, while showing how far it got;
    // "Abbrechen", Escape or closing the window sets progress.cancelRequested, and work
    // is to return soon after.
    virtual void followWork(const QString &caption, TransferProgress &progress,
                            const std::function<void()> &work) = 0;
    // The end of a successful run that wrote a file: its path as the run wrote it (the
    // numbered name when the plain one was taken) and what the run did.
    virtual void announceWritten(const std::string &path, RunDirection direction) = 0;
};

// Processes exactly the file at path, byte for byte as named: encrypts a plain file with
// state.CryptAlgId, decrypts a container with the hash its header names. 128 + n after a
// signal n, which the caller raises again once everything is cleaned up.
[[nodiscard]] ExitStatus ProcessFile(const ProgramState &state, FileRunDialogue &dialogue,
                                     const std::string &path);

// A start with one file: the stored hash choice, then that file; nothing is stored.
[[nodiscard]] ExitStatus RunFile(FileRunDialogue &dialogue, SettingsStore &settings,
                                 const std::string &path);

// Converts the container at path, byte for byte as named, into a strong container that
// takes its place: its password, then a new one, whatever kind is stored. The old
// container stays as it was until the new one is complete; on any failure it stays.
[[nodiscard]] ExitStatus ConvertFile(FileRunDialogue &dialogue, const std::string &path);

// Reads the container at path to its end with its password, writes nothing, and shows
// what that proves for its format.
[[nodiscard]] ExitStatus TestFile(FileRunDialogue &dialogue, const std::string &path);

// The password, or nothing when the user cancelled.
[[nodiscard]] std::optional<SecretBytes> RequestPassword(
    FileRunDialogue &dialogue, PasswordPurpose purpose, const QString &fileName = {},
    std::optional<Algorithm> made = std::nullopt);

[[nodiscard]] ExitStatus FatalOneFileOnly(FileRunDialogue &dialogue);
[[nodiscard]] ExitStatus FatalIncompatible(FileRunDialogue &dialogue);

// Up to this size the work is done at once, without a progress window or a second thread.
inline constexpr std::uint64_t LargestQuickFile = std::uint64_t{4} << 20;

}  // namespace nachtwache
