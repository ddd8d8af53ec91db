// Module1: the file run, which encrypts one file or decrypts one container.
#include "run/Module1.h"

#include <sys/stat.h>

#include <cstring>
#include <string_view>
#include <thread>

#include <QFile>

#include "crypt/CryptMod.h"
#include "io/InputFile.h"
#include "routines/AppSettings.h"
#include "routines/FileRoutines.h"
#include "routines/NumberRoutines.h"
#include "routines/ProductInfo.h"
#include "routines/TextRoutines.h"
#include "routines/VersionRoutines.h"
#include "run/Container.h"
#include "run/Interruption.h"
#include "run/RunOutput.h"
#include "run/StartCheck.h"
#include "run/Transfer.h"

namespace nachtwache {

namespace {

constexpr std::int32_t BareMajorMinor = 257;

QString DisplayName(const std::string &path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString ShortName(const std::string &path) {
    return DisplayName(path.substr(path.rfind('/') + 1));
}

QString SystemReason(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// Escapes belong to the template alone: a file name is shown exactly as it is.
ExitStatus Fail(UserInterface &ui, const QString &messageTemplate, const QString &fileName,
                const QString &reason = {}) {
    const QString expanded = ExpandEscapes(messageTemplate);
    const QString text = reason.isEmpty() ? expanded.arg(fileName) : expanded.arg(fileName, reason);
    ui.showMessage(text, MessageIcon::Error, MessageButtons::Ok);
    return ExitStatus::Failed;
}

ExitStatus FatalCannotRead(UserInterface &ui, const std::string &path, int errorNumber) {
    return Fail(ui,
                QStringLiteral("Die Datei\\n%1\\nkonnte nicht gelesen werden:\\n%2\\n\\n"
                               "Es wurde nichts geschrieben."),
                DisplayName(path), SystemReason(errorNumber));
}

ExitStatus FatalCannotWrite(UserInterface &ui, const std::string &name, int errorNumber) {
    return Fail(ui,
                QStringLiteral("Die Datei\\n%1\\nkonnte nicht geschrieben werden:\\n%2\\n\\n"
                               "Es wurde nichts geschrieben; die Ausgangsdatei ist unverändert."),
                DisplayName(name), SystemReason(errorNumber));
}

ExitStatus FatalCipherUnavailable(UserInterface &ui, const std::string &path) {
    return Fail(ui,
                QStringLiteral("Die Datei\\n%1\\nkonnte nicht bearbeitet werden, weil der "
                               "Verschlüsselungsdienst nicht zur Verfügung steht.\\n\\n"
                               "Es wurde nichts geschrieben."),
                DisplayName(path));
}

ExitStatus FatalSourceChanged(UserInterface &ui, const std::string &path) {
    return Fail(
        ui,
        QStringLiteral("Die Datei\\n%1\\nhat sich verändert, während sie gelesen wurde.\\n\\n"
                       "Es wurde nichts geschrieben."),
        DisplayName(path));
}

ExitStatus FatalNoPlainName(UserInterface &ui, const std::string &path) {
    return Fail(ui,
                QStringLiteral("Aus dem Namen\\n%1\\nlässt sich kein Name für die entschlüsselte "
                               "Datei bilden, weil vor \".nachtwache\" nichts steht.\\n\\n"
                               "Bitte benennen Sie die Datei um, zum Beispiel in "
                               "\"Datei.nachtwache\"."),
                DisplayName(path));
}

ExitStatus FatalNotContainerName(UserInterface &ui, const std::string &path) {
    return Fail(ui,
                QStringLiteral("Der Name\\n%1\\nendet nicht auf \".nachtwache\"; daraus lässt sich "
                               "kein Name für die entschlüsselte Datei bilden.\\n\\n"
                               "Bitte geben Sie den Namen der Ausgabe an."),
                DisplayName(path));
}

ExitStatus FatalOutputTaken(UserInterface &ui, const std::string &name) {
    return Fail(ui,
                QStringLiteral("Den Namen\\n%1\\ngibt es schon; Vorhandenes wird nie "
                               "überschrieben.\\n\\nEs wurde nichts geschrieben."),
                DisplayName(name));
}

// A stream keeps what it was given: a failure midway leaves it incomplete.
const QString StreamReadFailed = QStringLiteral(
    "Die Datei\\n%1\\nkonnte nicht zu Ende gelesen werden:\\n%2\\n\\n"
    "Die Ausgabe ist unvollständig.");
const QString StreamWriteFailed = QStringLiteral(
    "Die Ausgabe von\\n%1\\nkonnte nicht zu Ende geschrieben werden:\\n%2\\n\\n"
    "Sie ist unvollständig.");
const QString StreamSourceChanged = QStringLiteral(
    "Die Datei\\n%1\\nhat sich verändert, während sie gelesen wurde.\\n\\n"
    "Die Ausgabe ist unvollständig.");

bool HasFileName(const std::string &path) {
    return !path.empty() && path.back() != '/';
}

InputFile OpenSource(const std::string &path, const FileRunOptions &options, int &errorNumber) {
    return options.sourceDescriptor >= 0
               ? InputFile::OpenDescriptor(options.sourceDescriptor, errorNumber)
               : InputFile::Open(path, errorNumber);
}

bool OutputChosen(const FileRunOptions &options) {
    return options.outputDescriptor >= 0 || !options.outputName.empty();
}

// The new file's name: the one chosen, else the one the source's name implies.
std::string OutputNameFor(const FileRunOptions &options, const std::string &implied) {
    return options.outputName.empty() ? implied : options.outputName;
}

// What can be known before the password is asked: that the new file's folder cannot take
// it, or that an exact name, which is never numbered, is taken.
std::optional<ExitStatus> RefusedBeforePassword(UserInterface &ui, const FileRunOptions &options,
                                                const std::string &name) {
    if (options.outputDescriptor >= 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (!options.outputName.empty() && ::lstat(name.c_str(), &status) == 0) {
        return FatalOutputTaken(ui, name);
    }
    if (const int refusal = FolderRefusalFor(name); refusal != 0) {
        return FatalCannotWrite(ui, name, refusal);
    }
    return std::nullopt;
}

// What one direction of the run reads, writes and shows.
struct Direction {
    std::string source;
    std::string output;
    std::int16_t algorithmId;
    std::string header;  // written before the payload
    QString caption;
    OutputNaming naming = OutputNaming::NumberedWhenTaken;
    int outputDescriptor = -1;  // >= 0: the output goes there instead
};

Direction WithChosenOutput(Direction direction, const FileRunOptions &options) {
    direction.outputDescriptor = options.outputDescriptor;
    if (!options.outputName.empty()) {
        direction.output = options.outputName;
        direction.naming = OutputNaming::ExactName;
    }
    return direction;
}

// The transform runs on a worker thread while the user interface shows how far it got.
TransferResult TransferWithProgress(UserInterface &ui, const QString &caption, InputFile &input,
                                    ByteSink &output, crypto::CipherKey &key) {
    TransferProgress progress;
    progress.bytesTotal = input.remaining();
    TransferResult result;
    std::thread worker([&] {
        result = TransformStream(input, output, key, progress);
        progress.finished = true;
    });
    ui.waitWithProgress(caption, progress);
    worker.join();
    return result;
}

ExitStatus EndStream(UserInterface &ui, const std::string &source, const InputFile &input,
                     const TransferResult &transfer) {
    switch (transfer.outcome) {
        case TransferOutcome::Cancelled:
            return ExitStatus::Cancelled;
        case TransferOutcome::ReadFailed:
            return Fail(ui, StreamReadFailed, DisplayName(source),
                        SystemReason(transfer.errorNumber));
        case TransferOutcome::WriteFailed:
            return Fail(ui, StreamWriteFailed, DisplayName(source),
                        SystemReason(transfer.errorNumber));
        case TransferOutcome::Completed:
            break;
    }
    return input.readAsOpened() ? ExitStatus::Done
                                : Fail(ui, StreamSourceChanged, DisplayName(source));
}

// Everything after the password: key, unnamed output, stream, and the final name.
FileRunResult Transform(UserInterface &ui, const SecretBytes &password, InputFile &input,
                        const Direction &direction) {
    auto key = PrepareCipherKey(direction.algorithmId, crypto::CALG_RC4, password.bytes());
    if (!key) {
        return FatalCipherUnavailable(ui, direction.source);
    }
    const InterruptionGuard interruptions;
    int errorNumber = 0;
    RunOutput output = direction.outputDescriptor >= 0
                           ? RunOutput::Stream(direction.outputDescriptor)
                           : RunOutput::NewFile(direction.output, direction.naming, errorNumber);
    if (!output.isOpen()) {
        return FatalCannotWrite(ui, direction.output, errorNumber);
    }
    output.limitPermissionsTo(input.permissions());
    errorNumber = output.reserve(direction.header.size() + input.remaining());
    if (errorNumber == 0) {
        errorNumber =
            output.write(std::span(reinterpret_cast<const std::uint8_t *>(direction.header.data()),
                                   direction.header.size()));
    }
    if (errorNumber != 0) {
        return output.isStream() ? Fail(ui, StreamWriteFailed, DisplayName(direction.source),
                                        SystemReason(errorNumber))
                                 : FatalCannotWrite(ui, direction.output, errorNumber);
    }
    const TransferResult transfer =
        TransferWithProgress(ui, direction.caption, input, output, *key);
    if (const int signalNumber = PendingInterruption(); signalNumber != 0) {
        return InterruptedBy(signalNumber);
    }
    if (output.isStream()) {
        return EndStream(ui, direction.source, input, transfer);
    }
    switch (transfer.outcome) {
        case TransferOutcome::Cancelled:
            return ExitStatus::Cancelled;
        case TransferOutcome::ReadFailed:
            return FatalCannotRead(ui, direction.source, transfer.errorNumber);
        case TransferOutcome::WriteFailed:
            return FatalCannotWrite(ui, direction.output, transfer.errorNumber);
        case TransferOutcome::Completed:
            break;
    }
    // A file that shrank or grew meanwhile would give a container of something that was
    // never the file as a whole.
    if (!input.readAsOpened()) {
        return FatalSourceChanged(ui, direction.source);
    }
    const WriteOutcome published = output.finish();
    if (!published.succeeded()) {
        return FatalCannotWrite(ui, published.name, published.errorNumber);
    }
    return {ExitStatus::Done, published.name};
}

FileRunResult DecryptFile(UserInterface &ui, const std::string &path,
                          const FileRunOptions &options) {
    int errorNumber = 0;
    InputFile input = OpenSource(path, options, errorNumber);
    if (!input.isOpen()) {
        return FatalCannotRead(ui, path, errorNumber);
    }
    Bytes header(ContainerHeaderLength);
    const ReadResult headerRead = input.read(header);
    if (headerRead.errorNumber != 0) {
        return FatalCannotRead(ui, path, headerRead.errorNumber);
    }
    header.resize(headerRead.count);
    const HeaderReading reading = ReadContainerHeader(header);
    if (reading.check != HeaderCheck::Valid) {
        return FatalIncompatible(ui);
    }
    if (!OutputChosen(options) && !IsContainerName(path)) {
        return FatalNotContainerName(ui, path);
    }
    const std::string plainName = PlainNameOf(path);
    if (!OutputChosen(options) && !HasFileName(plainName)) {
        return FatalNoPlainName(ui, path);
    }
    const std::string outputName = OutputNameFor(options, plainName);
    if (const auto refusal = RefusedBeforePassword(ui, options, outputName)) {
        return *refusal;
    }
    std::optional<SecretBytes> password = RequestPassword(ui, PasswordPurpose::OpenContainer);
    // A wrong password is asked again for as long as the user wants.
    for (;;) {
        if (!password) {
            return ExitStatus::Cancelled;
        }
        const DoubtfulPasswordAnswer answer =
            CheckDecryptedStart(ui, input, outputName, reading.algorithmId, *password);
        if (answer == DoubtfulPasswordAnswer::GoOn) {
            break;
        }
        if (answer == DoubtfulPasswordAnswer::Stop) {
            return ExitStatus::Failed;
        }
        password = RequestPassword(ui, PasswordPurpose::OpenContainer);
    }
    return Transform(
        ui, *password, input,
        WithChosenOutput({path,
                          plainName,
                          reading.algorithmId,
                          {},
                          QStringLiteral("Nachtwache entschlüsselt %1 …").arg(ShortName(path))},
                         options));
}

FileRunResult EncryptFile(const ProgramState &state, UserInterface &ui, const std::string &path,
                          const FileRunOptions &options) {
    int errorNumber = 0;
    InputFile input = OpenSource(path, options, errorNumber);
    if (!input.isOpen()) {
        return FatalCannotRead(ui, path, errorNumber);
    }
    const std::string containerName = ContainerNameOf(path);
    if (const auto refusal =
            RefusedBeforePassword(ui, options, OutputNameFor(options, containerName))) {
        return *refusal;
    }
    const std::optional<SecretBytes> password = RequestPassword(ui, PasswordPurpose::NewContainer);
    if (!password) {
        return ExitStatus::Cancelled;
    }
    return Transform(
        ui, *password, input,
        WithChosenOutput({path, containerName, state.CryptAlgId, ContainerHeader(state.CryptAlgId),
                          QStringLiteral("Nachtwache verschlüsselt %1 …").arg(ShortName(path))},
                         options));
}

}  // namespace

ExitStatus ProcessFile(const ProgramState &state, UserInterface &ui, const std::string &path) {
    return ProcessFile(state, ui, path, FileRunOptions{}).status;
}

FileRunResult ProcessFile(const ProgramState &state, UserInterface &ui, const std::string &path,
                          const FileRunOptions &options) {
    if (options.sourceDescriptor < 0 && !FileExists(path)) {
        return FatalOneFileOnly(ui);
    }
    return RunDecrypts(path, options.direction) ? DecryptFile(ui, path, options)
                                                : EncryptFile(state, ui, path, options);
}

bool RunDecrypts(const std::string &path, RunDirection direction) {
    return direction == RunDirection::ByName ? IsContainerName(path)
                                             : direction == RunDirection::Decrypt;
}

ExitStatus RunFile(UserInterface &ui, const std::string &path) {
    ProgramState state;
    state.CryptAlgId = StoredAlgorithmChoice(ui);
    return ProcessFile(state, ui, path);
}

std::int16_t StoredAlgorithmChoice(UserInterface &ui) {
    bool isNumber = false;
    const int stored =
        ui.readSetting(QString::fromLatin1(AlgorithmSettingName), AlgorithmMd2).toInt(&isNumber);
    return static_cast<std::int16_t>(InRangeOrDefault(isNumber ? stored : AlgorithmMd2,
                                                      AlgorithmMd2, AlgorithmSha1, AlgorithmMd2));
}

void SelectAlgorithm(ProgramState &state, UserInterface &ui, std::int16_t index) {
    state.CryptAlgId = index;
    if (!state.LoadFinished) {
        return;
    }
    if (!ui.saveSetting(QString::fromLatin1(AlgorithmSettingName), index)) {
        ui.showMessage(QStringLiteral("Die Auswahl konnte nicht dauerhaft gespeichert werden.\n\n"
                                      "Sie gilt, bis Nachtwache beendet wird."),
                       MessageIcon::Information, MessageButtons::Ok);
    }
}

std::optional<SecretBytes> RequestPassword(UserInterface &ui, PasswordPurpose purpose) {
    return ui.askPassword(purpose);
}

ExitStatus FatalOneFileOnly(UserInterface &ui) {
    ui.showMessage(ExpandMessage(QStringLiteral(
                       "Bitte immer nur jeweils eine Datei bearbeiten lassen, nicht mehrere auf "
                       "einmal.")),
                   MessageIcon::Error, MessageButtons::Ok);
    return ExitStatus::Failed;
}

ExitStatus FatalIncompatible(UserInterface &ui) {
    const QString text = QStringLiteral("Die ausgewählte Datei wurde nicht mit ") +
                         QString::fromLatin1(ProductName) + AppVersionText(BareMajorMinor) +
                         QStringLiteral(
                             " verschlüsselt oder\\nist mit Ihrer Programmversion nicht "
                             "kompatibel.\\n\\nDas Programm wird daher beendet.");
    ui.showMessage(ExpandMessage(text), MessageIcon::Error, MessageButtons::Ok);
    return ExitStatus::Failed;
}

}  // namespace nachtwache
