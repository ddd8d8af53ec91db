// Module1: the file run, which encrypts one file or decrypts one container.
#include "run/Module1.h"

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

bool HasFileName(const std::string &path) {
    return !path.empty() && path.back() != '/';
}

// What one direction of the run reads, writes and shows.
struct Direction {
    std::string source;
    std::string output;
    std::int16_t algorithmId;
    std::string header;  // written before the payload
    QString caption;
};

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

// Everything after the password: key, unnamed output, stream, and the final name.
ExitStatus Transform(UserInterface &ui, const SecretBytes &password, InputFile &input,
                     const Direction &direction) {
    auto key = PrepareCipherKey(direction.algorithmId, crypto::CALG_RC4, password.bytes());
    if (!key) {
        return FatalCipherUnavailable(ui, direction.source);
    }
    const InterruptionGuard interruptions;
    int errorNumber = 0;
    OutputFile output = OutputFile::CreateFor(direction.output, errorNumber);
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
        return FatalCannotWrite(ui, direction.output, errorNumber);
    }
    const TransferResult transfer =
        TransferWithProgress(ui, direction.caption, input, output, *key);
    if (const int signalNumber = PendingInterruption(); signalNumber != 0) {
        return InterruptedBy(signalNumber);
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
    if (input.position() != input.size()) {
        return FatalSourceChanged(ui, direction.source);
    }
    const WriteOutcome published =
        PublishNumbered(output, direction.output, Numbering::NeverOverwrite);
    return published.succeeded() ? ExitStatus::Done
                                 : FatalCannotWrite(ui, published.name, published.errorNumber);
}

ExitStatus DecryptFile(UserInterface &ui, const std::string &path) {
    int errorNumber = 0;
    InputFile input = InputFile::Open(path, errorNumber);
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
    const std::string plainName = PlainNameOf(path);
    if (!HasFileName(plainName)) {
        return FatalNoPlainName(ui, path);
    }
    if (const int refusal = FolderRefusalFor(plainName); refusal != 0) {
        return FatalCannotWrite(ui, plainName, refusal);
    }
    std::optional<SecretBytes> password = RequestPassword(ui, PasswordPurpose::OpenContainer);
    // A wrong password is asked again for as long as the user wants.
    for (;;) {
        if (!password) {
            return ExitStatus::Cancelled;
        }
        const DoubtfulPasswordAnswer answer =
            CheckDecryptedStart(ui, input, plainName, reading.algorithmId, *password);
        if (answer == DoubtfulPasswordAnswer::GoOn) {
            break;
        }
        if (answer == DoubtfulPasswordAnswer::Stop) {
            return ExitStatus::Failed;
        }
        password = RequestPassword(ui, PasswordPurpose::OpenContainer);
    }
    return Transform(ui, *password, input,
                     {path,
                      plainName,
                      reading.algorithmId,
                      {},
                      QStringLiteral("Nachtwache entschlüsselt %1 …").arg(ShortName(path))});
}

ExitStatus EncryptFile(const ProgramState &state, UserInterface &ui, const std::string &path) {
    int errorNumber = 0;
    InputFile input = InputFile::Open(path, errorNumber);
    if (!input.isOpen()) {
        return FatalCannotRead(ui, path, errorNumber);
    }
    const std::string containerName = ContainerNameOf(path);
    if (const int refusal = FolderRefusalFor(containerName); refusal != 0) {
        return FatalCannotWrite(ui, containerName, refusal);
    }
    const std::optional<SecretBytes> password = RequestPassword(ui, PasswordPurpose::NewContainer);
    if (!password) {
        return ExitStatus::Cancelled;
    }
    return Transform(ui, *password, input,
                     {path, containerName, state.CryptAlgId, ContainerHeader(state.CryptAlgId),
                      QStringLiteral("Nachtwache verschlüsselt %1 …").arg(ShortName(path))});
}

}  // namespace

ExitStatus ProcessFile(const ProgramState &state, UserInterface &ui, const std::string &path) {
    if (!FileExists(path)) {
        return FatalOneFileOnly(ui);
    }
    return IsContainerName(path) ? DecryptFile(ui, path) : EncryptFile(state, ui, path);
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
