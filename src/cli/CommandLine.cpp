/*
 * Turns the program's arguments into a ParsedCommandLine: help, version, a refusal with a
 * translated reason, --info, or a run with a filled CliRequest. The single OptionRows table feeds
 * both the QCommandLineParser and the help text, so a row added there appears in both. Reading
 * parses when it is built, then result() checks in a fixed order: parse errors, help, version,
 * repeated options, the readOptions steps and finally readFiles, the first problem found ending
 * the chain. HelpText wraps translated paragraphs to 80 columns and sets each option's names and
 * description in a 28-column layout. Arguments pass through Latin-1 so every byte of a path
 * survives.
 */
#include "cli/CommandLine.h"

#include <algorithm>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "AppVersion.h"
#include "crypt/CryptMod.h"
#include "formats/Format0100.h"

namespace nachtwache::cli {

namespace {

// Every text here is looked up in the "CommandLine" context, matching the context named in each
// QT_TRANSLATE_NOOP.
QString Text(const char *source) {
    return QCoreApplication::translate("CommandLine", source);
}

// The first name is the key given to the parser and decides how Shown and the help text write the
// option; the last is the long name used in the message about a repeated option.
struct OptionRow {
    QStringList names;
    const char *valueName;  // null for a flag
    const char *description;

    // The translated placeholder such as "PFAD" for options taking a value, and an empty string
    // for flags.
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
    {{"convert"},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine",
                       "jeden Container DATEI durch einen neuen mit neuem Passwort ersetzen, "
                       "der Art, die --hash nennt (ohne Angabe argon2id)")},
    {{"test"},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine",
                       "jeden Container DATEI ganz lesen und prüfen, ohne etwas zu schreiben")},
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
         "Nachtwache 2.1 und neuer liest); ohne Angabe die im Desktop-Programm gespeicherte "
         "Wahl, sonst argon2id; mit --convert argon2id")},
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
    {{"new-password-file"},
     QT_TRANSLATE_NOOP("CommandLine", "PFAD"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "mit --convert: das neue Passwort ist die erste Zeile von PFAD")},
    {{"new-password-fd"},
     QT_TRANSLATE_NOOP("CommandLine", "N"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "mit --convert: das neue Passwort ist die erste Zeile, die aus "
                       "Dateideskriptor N kommt")},
    {{"j", "jobs"},
     QT_TRANSLATE_NOOP("CommandLine", "N"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "so viele Dateien zugleich bearbeiten (sonst eine je Prozessor)")},
    {{"q", "quiet"},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine",
                       "keine Fortschrittsanzeige, kein Wort zu Art und Passwortstärke "
                       "(Warnungen bleiben)")},
    {{"force"},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine",
                       "auch entschlüsseln, wenn das Passwort vermutlich falsch ist")},
    {{"h", "help"}, nullptr, QT_TRANSLATE_NOOP("CommandLine", "diese Hilfe zeigen")},
    {{"V", "version"}, nullptr, QT_TRANSLATE_NOOP("CommandLine", "die Version zeigen")},
};

// Rows with a value name become options that take a value, so the parser expects an argument after
// them.
QCommandLineOption OptionOf(const OptionRow &row) {
    return row.valueName == nullptr ? QCommandLineOption(row.names, row.said())
                                    : QCommandLineOption(row.names, row.said(), row.value());
}

// An option as a call writes it: its letter where it has one ("-o"), else its word.
QString Shown(const QString &name) {
    // For example, "output" is in the row {"o", "output"}, whose first name is one letter, so it
    // shows as "-o"; "convert" shows as "--convert"; a name found in no row falls back to "--" and
    // the name.
    for (const OptionRow &row : OptionRows) {
        if (row.names.contains(name)) {
            const QString &first = row.names.first();
            return (first.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + first;
        }
    }
    return QStringLiteral("--") + name;
}

QString Exclusive(const QString &first, const QString &second) {
    return Text(QT_TRANSLATE_NOOP("CommandLine", "%1 und %2 schließen einander aus."))
        .arg(first, second);
}

// Latin-1 maps each of the 256 byte values to one character and back, so an argument decoded by
// ArgumentsOf returns to exactly its original bytes, whatever encoding the path used.
std::string BytesOf(const QString &argument) {
    return argument.toLatin1().toStdString();
}

// Only the first unknown name is reported; a one-letter name gets "-", a longer one "--".
QString Unknown(const QStringList &names) {
    const QString name = names.first();
    return Text(QT_TRANSLATE_NOOP("CommandLine", "Unbekannte Option: %1%2"))
        .arg(name.size() == 1 ? "-" : "--", name);
}

// Matching is case-insensitive, so "SHA1" and "Argon2id" are accepted; any other name gives
// nullopt, which readHashAndJobs turns into a refusal.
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

// toInt fails on text that is not a number or lies outside int. With lowest 1, "-j 0" gives
// nullopt; with lowest 0, "--password-fd 0" is accepted.
std::optional<int> NumberIn(const QString &text, int lowest) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    return isNumber && number >= lowest ? std::optional(number) : std::nullopt;
}

class Reading {
public:
    explicit Reading(const QStringList &arguments) {
        // A single dash followed by several letters is read as those short options together, so
        // "-dq" means -d and -q.
        parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
        for (const OptionRow &row : OptionRows) {
            parser_.addOption(OptionOf(row));
        }
        // The parser treats the first element as the program's name, and ArgumentsOf has left
        // argv[0] out, so ProgramName is put back in front.
        parsed_ = parser_.parse(QStringList{QString::fromLatin1(ProgramName)} + arguments);
    }

    ParsedCommandLine result() {
        // An unknown option is named in the program's own wording; any other parse error uses the
        // parser's own text.
        if (!parsed_) {
            return refuse(parser_.unknownOptionNames().isEmpty()
                              ? parser_.errorText()
                              : Unknown(parser_.unknownOptionNames()));
        }
        // Help and version win over every other option, even conflicting ones, but only once the
        // parse has succeeded.
        if (parser_.isSet("help")) {
            return {CliAction::ShowHelp, {}, {}};
        }
        if (parser_.isSet("version")) {
            return {CliAction::ShowVersion, {}, {}};
        }
        // Refuses any option whose values() lists more than one value, naming it by its long name.
        for (const OptionRow &row : OptionRows) {
            if (parser_.values(row.names.first()).size() > 1) {
                return refuse(Text(QT_TRANSLATE_NOOP("CommandLine",
                                                     "Die Option --%1 darf nur einmal stehen."))
                                  .arg(row.names.last()));
            }
        }
        // The files are looked at only when every option has passed its checks.
        const QString problem = readOptions();
        return problem.isEmpty() ? readFiles() : refuse(problem);
    }

private:
    ParsedCommandLine refuse(const QString &error) { return {CliAction::Refuse, {}, error}; }

    // --info reads no password and writes no file: options for either mean a mistake.
    QString readInfo() {
        // The flag is recorded whether or not it is set, so readFiles can return ShowInfo.
        request_.info = parser_.isSet("info");
        if (!request_.info) {
            return {};
        }
        // Only options that read a password or write something conflict with --info; -q and -j are
        // allowed with it.
        for (const char *name :
             {"encrypt", "decrypt", "convert", "test", "hash", "output", "password-file",
              "password-fd", "new-password-file", "new-password-fd", "force"}) {
            if (parser_.isSet(name)) {
                return Text(QT_TRANSLATE_NOOP("CommandLine",
                                              "--info liest kein Passwort und schreibt keine "
                                              "Datei; %1 passt nicht dazu."))
                    .arg(Shown(QString::fromLatin1(name)));
            }
        }
        return {};
    }

    QString readDirection() {
        // Collects the set actions in the order encrypt, decrypt, convert, test; with two or more,
        // the message names the first two found.
        QStringList actions;
        for (const char *name : {"encrypt", "decrypt", "convert", "test"}) {
            if (parser_.isSet(name)) {
                actions << Shown(QString::fromLatin1(name));
            }
        }
        if (actions.size() > 1) {
            return Exclusive(actions[0], actions[1]);
        }
        // With no action set, ByName leaves the choice to each file's name.
        request_.direction = parser_.isSet("encrypt")   ? RunDirection::Encrypt
                             : parser_.isSet("decrypt") ? RunDirection::Decrypt
                             : parser_.isSet("convert") ? RunDirection::Convert
                             : parser_.isSet("test")    ? RunDirection::Test
                                                        : RunDirection::ByName;
        return {};
    }

    // A converted container takes the old one's place, and a test writes nothing: neither
    // has an output to name. The new password is a conversion's alone.
    QString readReplacing() {
        // These checks rely on request_.direction, so readDirection must run before this step.
        const bool converts = request_.direction == RunDirection::Convert;
        if (converts && parser_.isSet("output")) {
            return Text(QT_TRANSLATE_NOOP("CommandLine",
                                          "--convert schreibt jeden neuen Container unter dem "
                                          "Namen des alten; -o passt nicht dazu."));
        }
        if (request_.direction == RunDirection::Test) {
            for (const char *name : {"output", "hash"}) {
                if (parser_.isSet(name)) {
                    return Text(QT_TRANSLATE_NOOP("CommandLine",
                                                  "--test prüft jeden Container, wie er ist, "
                                                  "und schreibt nichts; %1 passt nicht dazu."))
                        .arg(Shown(QString::fromLatin1(name)));
                }
            }
        }
        for (const char *name : {"new-password-file", "new-password-fd"}) {
            if (!converts && parser_.isSet(name)) {
                return Text(QT_TRANSLATE_NOOP("CommandLine", "%1 gilt nur mit --convert."))
                    .arg(Shown(QString::fromLatin1(name)));
            }
        }
        return {};
    }

    QString readOptions() {
        // The order matters: readReplacing and readHashAndJobs both read the direction that
        // readDirection sets, and the first problem stops the rest.
        for (const auto step : {&Reading::readInfo, &Reading::readDirection,
                                &Reading::readReplacing, &Reading::readHashAndJobs}) {
            if (const QString problem = (this->*step)(); !problem.isEmpty()) {
                return problem;
            }
        }
        // The old and the new password sources are checked separately, each against its own pair
        // of options.
        if (const QString problem =
                readPasswordSource("password-file", "password-fd", request_.password);
            !problem.isEmpty()) {
            return problem;
        }
        return readPasswordSource("new-password-file", "new-password-fd", request_.newPassword);
    }

    QString readHashAndJobs() {
        request_.quiet = parser_.isSet("quiet");
        request_.force = parser_.isSet("force");
        // An explicit --hash wins, with --convert too; only when it is absent does a conversion
        // get Argon2id.
        if (parser_.isSet("hash")) {
            request_.algorithm = AlgorithmNamed(parser_.value("hash"));
            if (!request_.algorithm) {
                return Text(QT_TRANSLATE_NOOP("CommandLine",
                                              "Unbekannter Hash \"%1\"; möglich sind md2, md5, "
                                              "sha1 und argon2id."))
                    .arg(parser_.value("hash"));
            }
        } else if (request_.direction == RunDirection::Convert) {
            // Old containers move to the strong one, whatever the desktop would make.
            request_.algorithm = Algorithm::Argon2id;
        }
        if (parser_.isSet("jobs")) {
            // Without -j, request_.jobs keeps its default, and the caller picks a count of its
            // own.
            const auto jobs = NumberIn(parser_.value("jobs"), 1);
            if (!jobs) {
                return Text(QT_TRANSLATE_NOOP("CommandLine", "-j verlangt eine Zahl ab 1."));
            }
            request_.jobs = *jobs;
        }
        return {};
    }

    QString readPasswordSource(const QString &fileOption, const QString &descriptorOption,
                               PasswordSource &source) {
        // A file and a descriptor for the same password are refused together, before either is
        // read into the source.
        if (parser_.isSet(fileOption) && parser_.isSet(descriptorOption)) {
            return Exclusive(Shown(fileOption), Shown(descriptorOption));
        }
        if (parser_.isSet(fileOption)) {
            source.file = BytesOf(parser_.value(fileOption));
        }
        // The lowest value is 0, so standard input may carry the password.
        if (parser_.isSet(descriptorOption)) {
            source.descriptor = NumberIn(parser_.value(descriptorOption), 0);
            if (!source.descriptor) {
                return Text(QT_TRANSLATE_NOOP("CommandLine",
                                              "%1 verlangt die Nummer eines Dateideskriptors."))
                    .arg(Shown(descriptorOption));
            }
        }
        return {};
    }

    ParsedCommandLine readFiles() {
        // The positional arguments, kept as raw bytes in the order given.
        for (const QString &file : parser_.positionalArguments()) {
            request_.files.push_back(BytesOf(file));
        }
        if (parser_.isSet("output")) {
            request_.output = BytesOf(parser_.value("output"));
        }
        // Counts how many entries equal StandardStream, for the checks below.
        const auto standardInputs =
            std::count(request_.files.begin(), request_.files.end(), std::string(StandardStream));
        // The checks run from the general to the particular: no file, then -o with several files
        // or an empty name, then standard input named twice.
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
        // --info returns before the checks below, so "-" needs neither -e nor -d there and may be
        // read with --info.
        if (request_.info) {
            return {CliAction::ShowInfo, request_, {}};
        }
        // A conversion writes under the old container's name, which standard input does not have.
        if (standardInputs > 0 && request_.direction == RunDirection::Convert) {
            return refuse(Text(QT_TRANSLATE_NOOP("CommandLine",
                                                 "--convert ersetzt Container unter ihrem Namen; "
                                                 "die Standardeingabe (-) hat keinen.")));
        }
        // With ByName the choice follows the file's name, and standard input has none.
        if (standardInputs > 0 && request_.direction == RunDirection::ByName) {
            return refuse(Text(QT_TRANSLATE_NOOP(
                "CommandLine", "Für die Standardeingabe (-) bitte -e oder -d angeben.")));
        }
        return {CliAction::Run, request_, {}};
    }

    // The parser and the result of the single parse, both set in the constructor; request_ is
    // filled step by step by the read functions.
    QCommandLineParser parser_;
    bool parsed_ = false;
    CliRequest request_;
};

}  // namespace

// A Reading lives for one call: it parses when built, and result() is asked once.
ParsedCommandLine ParseCommandLine(const QStringList &arguments) {
    return Reading(arguments).result();
}

QStringList ArgumentsOf(int argc, char **argv) {
    QStringList arguments;
    // Starts at 1 to skip the program's own name; Latin-1 keeps every byte as one character.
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
        // A word that would pass width ends the current line. For example, with width 10, "aaa bbb
        // cccc" gives "aaa bbb" (7 characters), then 7 + 1 + 4 = 12 > 10 moves "cccc" to the next
        // line after indent. A single word longer than width still stands whole on its own line.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            wrapped += line + u'\n' + indent;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return wrapped + line;
}

QString HelpText() {
    // The options' descriptions begin at column 28 and wrap within the 52 columns left of 80.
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
                 "Neue Container sind ohne --hash und ohne gespeicherte Wahl die starken "
                 "(argon2id). Nach einem neuen Passwort steht seine Stärke auf der "
                 "Standardfehlerausgabe. Ein schwaches für den starken Container wird auf dem "
                 "Terminal erfragt (Nein ist die Vorgabe und fragt nach einem anderen); kommt es "
                 "aus einer Datei oder einem Dateideskriptor, folgt eine Warnung. Jeder neue "
                 "Container im Format 0100 bekommt dort eine Zeile: Er hält nur Neugierige "
                 "ab.")),
             Text(QT_TRANSLATE_NOOP(
                 "CommandLine",
                 "--info schreibt ohne Passwort je DATEI eine Zeile auf die Standardausgabe: "
                 "\"NAME: FORMAT; VERFAHREN; LÄNGE\", bei Format 0100 mit \"; schwach "
                 "(...)\", oder \"NAME: kein Nachtwache-Container (GRUND)\". Die Beschreibung "
                 "folgt dem letzten Doppelpunkt der Zeile, ihre Felder trennen Semikolons. Aus "
                 "einer Pipe ist die Länge nur bekannt, wenn sie in den ersten 64 KiB endet. "
                 "Rückgabewert 0 nur, wenn jede DATEI ein Container ist.")),
             Text(QT_TRANSLATE_NOOP(
                 "CommandLine",
                 "--convert ersetzt jeden Container DATEI durch einen neuen mit neuem Passwort; "
                 "der neue nimmt den Namen des alten erst ein, wenn er vollständig auf der "
                 "Platte liegt, bis dahin bleibt der alte unverändert. So wandern alte Container "
                 "in das starke Format: nachtwache-cli --convert *.nachtwache. Die Blöcke des "
                 "alten Containers bleiben auf der Platte, bis sie überschrieben werden; Kopien, "
                 "Sicherungen, Journale und SSDs können sie behalten. Das Passwort eines "
                 "Containers im Format 0100 ist preisgegeben und taugt nicht als neues.")),
             Text(QT_TRANSLATE_NOOP(
                 "CommandLine",
                 "--test liest jeden Container DATEI (auch \"-\") ganz und schreibt nichts; für "
                 "jeden, der besteht, eine Zeile auf die Standardausgabe: \"NAME: in Ordnung\" "
                 "(Format 0200: jeder Datensatz ist echt) oder \"NAME: sieht richtig aus "
                 "(Format 0100 kann es nicht beweisen)\", denn Format 0100 hat nichts, was "
                 "Passwort und Inhalt bestätigt. Rückgabewert 0 nur, wenn jeder Container "
                 "besteht.")),
         }) {
        // Each paragraph is wrapped to the full width without indent, with a blank line after it.
        text += Wrapped(paragraph, Columns, {}) + QStringLiteral("\n\n");
    }
    text += Text(QT_TRANSLATE_NOOP("CommandLine", "Optionen:\n"));
    for (const OptionRow &row : OptionRows) {
        QStringList names;
        for (const QString &name : row.names) {
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        }
        // Rows without a one-letter name get four more spaces, so that "--convert" lines up under
        // the long names of rows like "-o, --output".
        QString left = QStringLiteral("  ") + (row.names.first().size() == 1 ? "" : "    ") +
                       names.join(QStringLiteral(", "));
        if (row.valueName != nullptr) {
            left += u' ' + row.value();
        }
        // An option too long for its column has its description on the next line.
        if (left.size() >= OptionColumn) {
            // After the line break, 28 spaces bring the description to its column on the next
            // line.
            left += u'\n' + QString(OptionColumn, u' ');
        }
        // leftJustified pads short left parts to 28 characters and leaves longer ones as they are.
        text += left.leftJustified(OptionColumn) +
                Wrapped(row.said(), Columns - OptionColumn, QString(OptionColumn, u' ')) + u'\n';
    }
    // The two sentences about passwords are joined with a space and wrapped as one paragraph; the
    // closing text after them is not wrapped.
    text +=
        u'\n' +
        Wrapped(
            Text(QT_TRANSLATE_NOOP("CommandLine",
                                   "Ohne --password-file und --password-fd kommt das Passwort "
                                   "vom Terminal, ohne Echo und beim Verschlüsseln zweimal. Ein "
                                   "Passwort gilt für alle Dateien des Aufrufs.")) +
                u' ' +
                Text(QT_TRANSLATE_NOOP("CommandLine",
                                       "Mit --convert folgt ihm das neue, ebenso zweimal, wenn "
                                       "--new-password-file und --new-password-fd es nicht "
                                       "geben.")),
            Columns, {}) +
        Text(QT_TRANSLATE_NOOP("CommandLine",
                               "\n\nRückgabewert: 0 erledigt, 1 abgelehnt oder "
                               "fehlgeschlagen, 2 abgebrochen.\nMehr in: man nachtwache-cli\n"));
    return text;
}

QString VersionText() {
    // The program's name, then the three version numbers joined by dots.
    return QStringLiteral("%1 %2.%3.%4\n")
        .arg(QString::fromLatin1(ProgramName))
        .arg(AppVersionMajor)
        .arg(AppVersionMinor)
        .arg(AppVersionRevision);
}

}  // namespace nachtwache::cli
