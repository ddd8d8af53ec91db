#include "cli/CommandLine.h"

#include <algorithm>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "AppVersion.h"
#include "crypt/CryptMod.h"
#include "formats/Format0100.h"

namespace nachtwache::cli {

namespace {

QString Text(const char *source) {
    return QCoreApplication::translate("CommandLine", source);
}

struct OptionRow {
    QStringList names;
    const char *valueName;  // null for a flag
    const char *description;

    [[nodiscard]] QString value() const {
        return valueName == nullptr ? QString() : Text(valueName);
    }
    [[nodiscard]] QString said() const { return Text(description); }
};

// One table for the parser and the help text.
const OptionRow OptionRows[] = {
    {{"e", "encrypt"},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine", "jede DATEI verschlüsseln, wie immer sie heißt")},
    {{"d", "decrypt"}, nullptr, QT_TRANSLATE_NOOP("CommandLine", "jede DATEI entschlüsseln")},
    {{"info"},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine",
                       "für jede DATEI Format, Verfahren und Länge des Klartexts zeigen, ohne "
                       "Passwort")},
    {{"hash"},
     QT_TRANSLATE_NOOP("CommandLine", "NAME"),
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "md2, md5 oder sha1 (Hash des Originals), argon2id (der starke Container, den nur "
         "Nachtwache 2.1 und neuer liest); ohne Angabe die Wahl des Desktop-Programms, ohne "
         "sie md2")},
    {{"o", "output"},
     QT_TRANSLATE_NOOP("CommandLine", "PFAD"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "Name der Ausgabe (nur mit einer DATEI); \"-\" ist die Standardausgabe")},
    {{"password-file"},
     QT_TRANSLATE_NOOP("CommandLine", "PFAD"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "das Passwort ist die erste Zeile von PFAD (ohne Zeilenende)")},
    {{"password-fd"},
     QT_TRANSLATE_NOOP("CommandLine", "N"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "das Passwort ist die erste Zeile, die aus Dateideskriptor N kommt")},
    {{"j", "jobs"},
     QT_TRANSLATE_NOOP("CommandLine", "N"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "so viele Dateien zugleich bearbeiten (sonst eine je Prozessor)")},
    {{"q", "quiet"}, nullptr, QT_TRANSLATE_NOOP("CommandLine", "keine Fortschrittsanzeige")},
    {{"force"},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine",
                       "auch entschlüsseln, wenn das Passwort vermutlich falsch ist")},
    {{"h", "help"}, nullptr, QT_TRANSLATE_NOOP("CommandLine", "diese Hilfe zeigen")},
    {{"V", "version"}, nullptr, QT_TRANSLATE_NOOP("CommandLine", "die Version zeigen")},
};

QCommandLineOption OptionOf(const OptionRow &row) {
    return row.valueName == nullptr ? QCommandLineOption(row.names, row.said())
                                    : QCommandLineOption(row.names, row.said(), row.value());
}

std::string BytesOf(const QString &argument) {
    return argument.toLatin1().toStdString();
}

QString Unknown(const QStringList &names) {
    const QString name = names.first();
    return Text(QT_TRANSLATE_NOOP("CommandLine", "Unbekannte Option: %1%2"))
        .arg(name.size() == 1 ? "-" : "--", name);
}

std::optional<Algorithm> AlgorithmNamed(const QString &name) {
    const QString lower = name.toLower();
    if (lower == QLatin1String("md2")) {
        return Algorithm::Md2;
    }
    if (lower == QLatin1String("md5")) {
        return Algorithm::Md5;
    }
    if (lower == QLatin1String("sha1")) {
        return Algorithm::Sha1;
    }
    if (lower == QLatin1String("argon2id")) {
        return Algorithm::Argon2id;
    }
    return std::nullopt;
}

std::optional<int> NumberIn(const QString &text, int lowest) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    return isNumber && number >= lowest ? std::optional(number) : std::nullopt;
}

class Reading {
public:
    explicit Reading(const QStringList &arguments) {
        parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
        for (const OptionRow &row : OptionRows) {
            parser_.addOption(OptionOf(row));
        }
        parsed_ = parser_.parse(QStringList{QString::fromLatin1(ProgramName)} + arguments);
    }

    ParsedCommandLine result() {
        if (!parsed_) {
            return refuse(parser_.unknownOptionNames().isEmpty()
                              ? parser_.errorText()
                              : Unknown(parser_.unknownOptionNames()));
        }
        if (parser_.isSet("help")) {
            return {CliAction::ShowHelp, {}, {}};
        }
        if (parser_.isSet("version")) {
            return {CliAction::ShowVersion, {}, {}};
        }
        for (const OptionRow &row : OptionRows) {
            if (parser_.values(row.names.first()).size() > 1) {
                return refuse(Text(QT_TRANSLATE_NOOP("CommandLine",
                                                     "Die Option --%1 darf nur einmal stehen."))
                                  .arg(row.names.last()));
            }
        }
        const QString problem = readOptions();
        return problem.isEmpty() ? readFiles() : refuse(problem);
    }

private:
    ParsedCommandLine refuse(const QString &error) { return {CliAction::Refuse, {}, error}; }

    // --info reads no password and writes no file: options for either mean a mistake.
    QString readInfo() {
        request_.info = parser_.isSet("info");
        if (!request_.info) {
            return {};
        }
        for (const char *name :
             {"encrypt", "decrypt", "hash", "output", "password-file", "password-fd", "force"}) {
            if (parser_.isSet(name)) {
                const QString shown = QString::fromLatin1(name);
                return Text(QT_TRANSLATE_NOOP("CommandLine",
                                              "--info liest kein Passwort und schreibt keine "
                                              "Datei; %1 passt nicht dazu."))
                    .arg((shown == "encrypt" || shown == "decrypt" || shown == "output"
                              ? QStringLiteral("-") + shown.front()
                              : QStringLiteral("--") + shown));
            }
        }
        return {};
    }

    QString readOptions() {
        if (const QString problem = readInfo(); !problem.isEmpty()) {
            return problem;
        }
        if (parser_.isSet("encrypt") && parser_.isSet("decrypt")) {
            return Text(QT_TRANSLATE_NOOP("CommandLine", "-e und -d schließen einander aus."));
        }
        request_.direction = parser_.isSet("encrypt")   ? RunDirection::Encrypt
                             : parser_.isSet("decrypt") ? RunDirection::Decrypt
                                                        : RunDirection::ByName;
        request_.quiet = parser_.isSet("quiet");
        request_.force = parser_.isSet("force");
        if (parser_.isSet("hash")) {
            request_.algorithm = AlgorithmNamed(parser_.value("hash"));
            if (!request_.algorithm) {
                return Text(QT_TRANSLATE_NOOP("CommandLine",
                                              "Unbekannter Hash \"%1\"; möglich sind md2, md5, "
                                              "sha1 und argon2id."))
                    .arg(parser_.value("hash"));
            }
        }
        if (parser_.isSet("jobs")) {
            const auto jobs = NumberIn(parser_.value("jobs"), 1);
            if (!jobs) {
                return Text(QT_TRANSLATE_NOOP("CommandLine", "-j verlangt eine Zahl ab 1."));
            }
            request_.jobs = *jobs;
        }
        return readPasswordSource();
    }

    QString readPasswordSource() {
        if (parser_.isSet("password-file") && parser_.isSet("password-fd")) {
            return Text(QT_TRANSLATE_NOOP(
                "CommandLine", "--password-file und --password-fd schließen einander aus."));
        }
        if (parser_.isSet("password-file")) {
            request_.passwordFile = BytesOf(parser_.value("password-file"));
        }
        if (parser_.isSet("password-fd")) {
            request_.passwordDescriptor = NumberIn(parser_.value("password-fd"), 0);
            if (!request_.passwordDescriptor) {
                return Text(QT_TRANSLATE_NOOP(
                    "CommandLine", "--password-fd verlangt die Nummer eines Dateideskriptors."));
            }
        }
        return {};
    }

    ParsedCommandLine readFiles() {
        for (const QString &file : parser_.positionalArguments()) {
            request_.files.push_back(BytesOf(file));
        }
        if (parser_.isSet("output")) {
            request_.output = BytesOf(parser_.value("output"));
        }
        const auto standardInputs =
            std::count(request_.files.begin(), request_.files.end(), std::string(StandardStream));
        if (request_.files.empty()) {
            return refuse(Text(QT_TRANSLATE_NOOP("CommandLine", "Keine Datei angegeben.")));
        }
        if (request_.output && request_.files.size() > 1) {
            return refuse(
                Text(QT_TRANSLATE_NOOP("CommandLine", "-o geht nur mit genau einer Datei.")));
        }
        if (request_.output && request_.output->empty()) {
            return refuse(Text(QT_TRANSLATE_NOOP("CommandLine", "-o verlangt einen Namen.")));
        }
        if (standardInputs > 1) {
            return refuse(Text(QT_TRANSLATE_NOOP(
                "CommandLine", "Die Standardeingabe (-) lässt sich nur einmal lesen.")));
        }
        if (request_.info) {
            return {CliAction::ShowInfo, request_, {}};
        }
        if (standardInputs > 0 && request_.direction == RunDirection::ByName) {
            return refuse(Text(QT_TRANSLATE_NOOP(
                "CommandLine", "Für die Standardeingabe (-) bitte -e oder -d angeben.")));
        }
        return {CliAction::Run, request_, {}};
    }

    QCommandLineParser parser_;
    bool parsed_ = false;
    CliRequest request_;
};

}  // namespace

ParsedCommandLine ParseCommandLine(const QStringList &arguments) {
    return Reading(arguments).result();
}

QStringList ArgumentsOf(int argc, char **argv) {
    QStringList arguments;
    for (int index = 1; index < argc; ++index) {
        arguments << QString::fromLatin1(argv[index]);
    }
    return arguments;
}

// Words of text in lines of at most width characters, each after indent.
QString Wrapped(const QString &text, qsizetype width, const QString &indent) {
    QString wrapped;
    QString line;
    for (const QString &word : text.split(u' ')) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            wrapped += line + u'\n' + indent;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return wrapped + line;
}

QString HelpText() {
    constexpr qsizetype Columns = 80;
    constexpr qsizetype OptionColumn = 28;
    QString text =
        Text(QT_TRANSLATE_NOOP("CommandLine", "Aufruf: nachtwache-cli [OPTIONEN] DATEI...\n\n"));
    for (const QString &paragraph : {
             Text(QT_TRANSLATE_NOOP(
                 "CommandLine",
                 "Verschlüsselt Dateien mit einem Passwort zu .nachtwache-Containern "
                 "und entschlüsselt sie wieder. Ohne -e und -d wird jede DATEI, deren "
                 "Name auf .nachtwache endet, entschlüsselt, jede andere "
                 "verschlüsselt.")),
             Text(QT_TRANSLATE_NOOP(
                 "CommandLine",
                 "DATEI \"-\" ist die Standardeingabe (mit -e oder -d); ihre Ausgabe "
                 "geht auf die Standardausgabe, wenn -o keinen Namen nennt.")),
             Text(QT_TRANSLATE_NOOP(
                 "CommandLine",
                 "--info schreibt ohne Passwort je DATEI eine Zeile auf die Standardausgabe: "
                 "\"NAME: FORMAT; VERFAHREN; LÄNGE\", bei Format 0100 mit \"; schwach "
                 "(...)\", oder \"NAME: kein Nachtwache-Container (GRUND)\". Die Beschreibung "
                 "folgt dem letzten Doppelpunkt der Zeile, ihre Felder trennen Semikolons. Aus "
                 "einer Pipe ist die Länge nur bekannt, wenn sie in den ersten 64 KiB endet. "
                 "Rückgabewert 0 nur, wenn jede DATEI ein Container ist.")),
         }) {
        text += Wrapped(paragraph, Columns, {}) + QStringLiteral("\n\n");
    }
    text += Text(QT_TRANSLATE_NOOP("CommandLine", "Optionen:\n"));
    for (const OptionRow &row : OptionRows) {
        QStringList names;
        for (const QString &name : row.names) {
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        }
        QString left = QStringLiteral("  ") + (row.names.first().size() == 1 ? "" : "    ") +
                       names.join(QStringLiteral(", "));
        if (row.valueName != nullptr) {
            left += u' ' + row.value();
        }
        text += left.leftJustified(OptionColumn) +
                Wrapped(row.said(), Columns - OptionColumn, QString(OptionColumn, u' ')) + u'\n';
    }
    text +=
        u'\n' +
        Wrapped(
            Text(QT_TRANSLATE_NOOP("CommandLine",
                                   "Ohne --password-file und --password-fd kommt das Passwort "
                                   "vom Terminal, ohne Echo und beim Verschlüsseln zweimal. Ein "
                                   "Passwort gilt für alle Dateien des Aufrufs.")),
            Columns, {}) +
        Text(QT_TRANSLATE_NOOP("CommandLine",
                               "\n\nRückgabewert: 0 erledigt, 1 abgelehnt oder "
                               "fehlgeschlagen, 2 abgebrochen.\nMehr in: man nachtwache-cli\n"));
    return text;
}

QString VersionText() {
    return QStringLiteral("%1 %2.%3.%4\n")
        .arg(QString::fromLatin1(ProgramName))
        .arg(AppVersionMajor)
        .arg(AppVersionMinor)
        .arg(AppVersionRevision);
}

}  // namespace nachtwache::cli
