#include "run/Module1.h"

#include <cstring>
#include <string_view>

#include <QFile>

#include "crypt/CryptMod.h"
#include "routines/AppSettings.h"
#include "routines/FileRoutines.h"
#include "routines/NumberRoutines.h"
#include "routines/ProductInfo.h"
#include "routines/TextRoutines.h"
#include "routines/VersionRoutines.h"
#include "run/Container.h"

namespace nachtwache {

namespace {

constexpr std::int32_t BareMajorMinor = 257;

QString DisplayName(const std::string &path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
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

ExitStatus FatalCannotWrite(UserInterface &ui, const WriteOutcome &outcome) {
    return Fail(ui,
                QStringLiteral("Die Datei\\n%1\\nkonnte nicht geschrieben werden:\\n%2\\n\\n"
                               "Es wurde nichts geschrieben; die Ausgangsdatei ist unverändert."),
                DisplayName(outcome.name), SystemReason(outcome.errorNumber));
}

ExitStatus FatalCipherUnavailable(UserInterface &ui, const std::string &path) {
    return Fail(ui,
                QStringLiteral("Die Datei\\n%1\\nkonnte nicht bearbeitet werden, weil der "
                               "Verschlüsselungsdienst nicht zur Verfügung steht.\\n\\n"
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

std::u16string_view PasswordUnits(const QString &password) {
    return {reinterpret_cast<const char16_t *>(password.utf16()),
            static_cast<std::size_t>(password.size())};
}

bool HasFileName(const std::string &path) {
    return !path.empty() && path.back() != '/';
}

ExitStatus WriteResult(UserInterface &ui, const std::string &name, const Bytes &content) {
    const WriteOutcome outcome = WriteFileNumbered(name, content, NeverOverwrite);
    return outcome.succeeded() ? ExitStatus::Done : FatalCannotWrite(ui, outcome);
}

ExitStatus DecryptFile(ProgramState &state, UserInterface &ui, const std::string &path) {
    int errorNumber = 0;
    Bytes data = ReadWholeFile(path, errorNumber);
    if (errorNumber != 0) {
        return FatalCannotRead(ui, path, errorNumber);
    }
    const HeaderReading header = ReadContainerHeader(data);
    if (header.check != HeaderCheck::Valid) {
        return FatalIncompatible(ui);
    }
    const std::string plainName = PlainNameOf(path);
    if (!HasFileName(plainName)) {
        return FatalNoPlainName(ui, path);
    }
    if (!RequestPassword(state, ui, DecryptMode)) {
        return ExitStatus::Cancelled;
    }
    data.erase(data.begin(), data.begin() + ContainerHeaderLength);
    const bool emptyPayload = data.empty();
    const Bytes result = DecryptText(header.algorithmId, CipherAlgorithmRc4, std::move(data),
                                     PasswordUnits(state.CurrentPassword));
    if (result.empty() && !emptyPayload) {
        return FatalCipherUnavailable(ui, path);
    }
    return WriteResult(ui, plainName, result);
}

ExitStatus EncryptFile(ProgramState &state, UserInterface &ui, const std::string &path) {
    int errorNumber = 0;
    Bytes data = ReadWholeFile(path, errorNumber);
    if (errorNumber != 0) {
        return FatalCannotRead(ui, path, errorNumber);
    }
    if (!RequestPassword(state, ui, EncryptMode)) {
        return ExitStatus::Cancelled;
    }
    const bool emptyData = data.empty();
    Bytes content = EncryptText(state.CryptAlgId, CipherAlgorithmRc4, std::move(data),
                                PasswordUnits(state.CurrentPassword));
    if (content.empty() && !emptyData) {
        return FatalCipherUnavailable(ui, path);
    }
    const std::string header = ContainerHeader(state.CryptAlgId);
    content.insert(content.begin(), header.begin(), header.end());
    return WriteResult(ui, ContainerNameOf(path), content);
}

}  // namespace

ExitStatus ProcessFile(ProgramState &state, UserInterface &ui) {
    const std::string path = PathFromCommandLine(ui.commandLine());
    if (!FileExists(path)) {
        return FatalOneFileOnly(ui);
    }
    return IsContainerName(path) ? DecryptFile(state, ui, path) : EncryptFile(state, ui, path);
}

std::string PathFromCommandLine(const std::string &commandLine) {
    const auto first = commandLine.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = commandLine.find_last_not_of(' ');
    std::string path = commandLine.substr(first, last - first + 1);
    std::erase(path, QuoteChar);
    return path;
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

bool RequestPassword(ProgramState &state, UserInterface &ui, std::int32_t mode) {
    state.PasswordMode = mode;
    ui.showPasswordDialog(state);
    return state.CurrentPassword != CancelMarker;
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
                         QString::fromLatin1(ProductName) +
                         AppVersionText(BareMajorMinor) +
                         QStringLiteral(
                             " verschlüsselt oder\\nist mit Ihrer Programmversion nicht "
                             "kompatibel.\\n\\nDas Programm wird daher beendet.");
    ui.showMessage(ExpandMessage(text), MessageIcon::Error, MessageButtons::Ok);
    return ExitStatus::Failed;
}

}  // namespace nachtwache
