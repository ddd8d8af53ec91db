// The terminal twin's arguments: what a call asks for, and the calls it refuses before
// touching anything.
#include <gtest/gtest.h>

#include <unistd.h>

#include "cli/CommandLine.h"
#include "cli/Plan.h"
#include "crypt/CryptMod.h"

namespace nachtwache::cli {
namespace {

// Builds the parser's input from exactly the given texts, in order, with nothing put in front.
// fromLatin1 maps each byte to one character, so these ASCII rows arrive unchanged.
QStringList Arguments(const std::vector<const char *> &texts) {
    QStringList arguments;
    for (const char *text : texts) {
        arguments << QString::fromLatin1(text);
    }
    return arguments;
}

// Parses a call that must be accepted. A refusal is reported with the parser's own reason, but
// EXPECT does not end the test, so the request is still returned and the caller's checks run
// against whatever the parser filled in.
CliRequest Accepted(const std::vector<const char *> &texts) {
    const ParsedCommandLine parsed = ParseCommandLine(Arguments(texts));
    EXPECT_EQ(parsed.action, CliAction::Run) << qPrintable(parsed.error);
    return parsed.request;
}

TEST(CliCommandLine, ReadsEveryOption) {
    // Every option in one call: "-j2" shows that a short option's value may follow it without a
    // blank, and --password-fd fills the descriptor while leaving the password file unset.
    const CliRequest request = Accepted(
        {"-e", "--hash", "SHA1", "-o", "aus.bin", "-j2", "-q", "--password-fd", "3", "Brief.txt"});
    EXPECT_EQ(request.direction, RunDirection::Encrypt);
    EXPECT_EQ(request.algorithm, Algorithm::Sha1);
    EXPECT_EQ(request.output, "aus.bin");
    EXPECT_EQ(request.jobs, 2);
    EXPECT_TRUE(request.quiet);
    EXPECT_EQ(request.password.descriptor, 3);
    EXPECT_FALSE(request.password.file);
    // No --new-password option was given, so the new-password source reports that nothing was
    // given.
    EXPECT_FALSE(request.newPassword.given());
    EXPECT_EQ(request.files, std::vector<std::string>{"Brief.txt"});

    // Without -e or -d the direction is left to each file's name (ByName). With no --hash the
    // algorithm optional stays empty, and jobs stays 0 when -j is absent.
    const CliRequest defaults = Accepted({"a.nachtwache", "b.txt"});
    EXPECT_EQ(defaults.direction, RunDirection::ByName);
    EXPECT_FALSE(defaults.algorithm);
    EXPECT_EQ(defaults.jobs, 0);
    EXPECT_FALSE(defaults.quiet);
}

// Names reach the run byte for byte, also when they are no UTF-8 and look like options.
TEST(CliCommandLine, FileNamesPassUnchanged) {
    // ArgumentsOf is handed an array of char pointers the way main gets argv, with the program
    // name first. The count of 6 covers all six entries.
    char program[] = "nachtwache-cli";
    // The literal is split because a hex escape takes every following hex digit. Joined, the "e"
    // would become part of the last escape instead of a letter of its own.
    char odd[] =
        "Gr\xfc\xdf"
        "e.txt";
    // After "--" nothing is read as an option, so "-q.txt" behind it is a file name and quiet
    // stays false. The "-" before it is a file name too, standing for standard input.
    char dashes[] = "--";
    char optionLike[] = "-q.txt";
    char standardInput[] = "-";
    char decrypt[] = "-d";
    char *argv[] = {program, decrypt, odd, standardInput, dashes, optionLike};
    const ParsedCommandLine parsed = ParseCommandLine(ArgumentsOf(6, argv));
    ASSERT_EQ(parsed.action, CliAction::Run) << qPrintable(parsed.error);
    // Expected: the odd name compared byte for byte, "-" kept, the "--" marker itself dropped, and
    // "-q.txt" taken as a name.
    EXPECT_EQ(parsed.request.files, (std::vector<std::string>{odd, "-", "-q.txt"}));
    EXPECT_FALSE(parsed.request.quiet);
}

TEST(CliCommandLine, HelpAndVersionWin) {
    // Help wins over anything else in the call, here over -e and a file that would otherwise make
    // a run.
    EXPECT_EQ(ParseCommandLine(Arguments({"-h"})).action, CliAction::ShowHelp);
    EXPECT_EQ(ParseCommandLine(Arguments({"--help", "-e", "x"})).action, CliAction::ShowHelp);
    EXPECT_EQ(ParseCommandLine(Arguments({"-V"})).action, CliAction::ShowVersion);
    // Each help line must fit 80 columns. size() counts UTF-16 units, so an umlaut counts as one
    // column.
    for (const QString &line : HelpText().split(u'\n')) {
        EXPECT_LE(line.size(), 80) << qPrintable(line);
    }
}

// One refused call: its arguments, without a program name, and the exact reason expected. The
// reason is written as UTF-8 because many reasons carry umlauts.
struct RefusedCall {
    std::vector<const char *> arguments;
    const char *error;
};

class CliRefusedCall : public testing::TestWithParam<RefusedCall> {};

TEST_P(CliRefusedCall, IsRefusedWithAReason) {
    const ParsedCommandLine parsed = ParseCommandLine(Arguments(GetParam().arguments));
    // Both the action and the reason's exact wording are checked, so rewording a message fails its
    // row.
    EXPECT_EQ(parsed.action, CliAction::Refuse);
    EXPECT_EQ(parsed.error, QString::fromUtf8(GetParam().error));
}

// The rows show several rules. "-q" alone, or "--info" alone, still lacks a file. "-j" rejects
// both 0 and a non-number with one reason. A negative or non-numeric descriptor is refused. A
// repeated -o is named by its long form --output. An unknown option is refused as written, even
// when it is close to a real one. --info refuses each option that reads a password or writes,
// naming that option. --convert and --test exclude each other and both directions. The
// --new-password options are only accepted with --convert.
INSTANTIATE_TEST_SUITE_P(
    Rows, CliRefusedCall,
    testing::Values(
        RefusedCall{{}, "Keine Datei angegeben."}, RefusedCall{{"-q"}, "Keine Datei angegeben."},
        RefusedCall{{"-o", "x", "a", "b"}, "-o geht nur mit genau einer Datei."},
        RefusedCall{{"-o", "", "a"}, "-o verlangt einen Namen."},
        RefusedCall{{"-"}, "Für die Standardeingabe (-) bitte -e oder -d angeben."},
        RefusedCall{{"-e", "-", "-"}, "Die Standardeingabe (-) lässt sich nur einmal lesen."},
        RefusedCall{{"--hash", "sha256", "a"},
                    "Unbekannter Hash \"sha256\"; möglich sind md2, md5, sha1 und argon2id."},
        RefusedCall{{"-e", "-d", "a"}, "-e und -d schließen einander aus."},
        RefusedCall{{"-j", "0", "a"}, "-j verlangt eine Zahl ab 1."},
        RefusedCall{{"-j", "zwei", "a"}, "-j verlangt eine Zahl ab 1."},
        RefusedCall{{"--password-file", "p", "--password-fd", "3", "a"},
                    "--password-file und --password-fd schließen einander aus."},
        RefusedCall{{"--password-fd", "-1", "a"},
                    "--password-fd verlangt die Nummer eines Dateideskriptors."},
        RefusedCall{{"-o", "x", "-o", "y", "a"}, "Die Option --output darf nur einmal stehen."},
        RefusedCall{{"--passwort", "geheim", "a"}, "Unbekannte Option: --passwort"},
        RefusedCall{{"-x", "a"}, "Unbekannte Option: -x"},
        RefusedCall{{"--info"}, "Keine Datei angegeben."},
        RefusedCall{{"--info", "-", "-"}, "Die Standardeingabe (-) lässt sich nur einmal lesen."},
        RefusedCall{{"--info", "-e", "a"},
                    "--info liest kein Passwort und schreibt keine Datei; -e passt nicht dazu."},
        RefusedCall{{"-d", "--info", "a"},
                    "--info liest kein Passwort und schreibt keine Datei; -d passt nicht dazu."},
        RefusedCall{{"--info", "-o", "-", "a"},
                    "--info liest kein Passwort und schreibt keine Datei; -o passt nicht dazu."},
        RefusedCall{{"--info", "--hash", "md5", "a"},
                    "--info liest kein Passwort und schreibt keine Datei; --hash passt nicht "
                    "dazu."},
        RefusedCall{{"--info", "--password-file", "p", "a"},
                    "--info liest kein Passwort und schreibt keine Datei; --password-file passt "
                    "nicht dazu."},
        RefusedCall{{"--info", "--password-fd", "3", "a"},
                    "--info liest kein Passwort und schreibt keine Datei; --password-fd passt "
                    "nicht dazu."},
        RefusedCall{{"--info", "--force", "a"},
                    "--info liest kein Passwort und schreibt keine Datei; --force passt nicht "
                    "dazu."},
        RefusedCall{{"--info", "--convert", "a"},
                    "--info liest kein Passwort und schreibt keine Datei; --convert passt nicht "
                    "dazu."},
        RefusedCall{{"--test", "--info", "a"},
                    "--info liest kein Passwort und schreibt keine Datei; --test passt nicht "
                    "dazu."},
        RefusedCall{{"--info", "--new-password-fd", "3", "a"},
                    "--info liest kein Passwort und schreibt keine Datei; --new-password-fd "
                    "passt nicht dazu."},
        RefusedCall{{"--convert", "--test", "a"}, "--convert und --test schließen einander aus."},
        RefusedCall{{"--convert", "-e", "a"}, "-e und --convert schließen einander aus."},
        RefusedCall{{"--test", "-d", "a"}, "-d und --test schließen einander aus."},
        RefusedCall{{"--convert", "-o", "x", "a"},
                    "--convert schreibt jeden neuen Container unter dem Namen des alten; -o "
                    "passt nicht dazu."},
        RefusedCall{{"--convert", "-"},
                    "--convert ersetzt Container unter ihrem Namen; die Standardeingabe (-) hat "
                    "keinen."},
        RefusedCall{{"--test", "-o", "-", "a"},
                    "--test prüft jeden Container, wie er ist, und schreibt nichts; -o passt "
                    "nicht dazu."},
        RefusedCall{{"--test", "--hash", "md5", "a"},
                    "--test prüft jeden Container, wie er ist, und schreibt nichts; --hash passt "
                    "nicht dazu."},
        RefusedCall{{"--new-password-file", "p", "a.nachtwache"},
                    "--new-password-file gilt nur mit --convert."},
        RefusedCall{{"--test", "--new-password-fd", "3", "a"},
                    "--new-password-fd gilt nur mit --convert."},
        RefusedCall{{"--convert", "--new-password-file", "p", "--new-password-fd", "3", "a"},
                    "--new-password-file und --new-password-fd schließen einander aus."},
        RefusedCall{{"--convert", "--new-password-fd", "drei", "a"},
                    "--new-password-fd verlangt die Nummer eines Dateideskriptors."}));

// Converting moves old containers to the strong one unless --hash says otherwise, whatever
// the desktop program would choose; the new password comes from its own options.
TEST(CliCommandLine, ConvertAndTestAreDirections) {
    // Several container names are accepted at once. With no --hash the request already carries
    // Argon2id, while a ByName call leaves the algorithm empty.
    const CliRequest converting = Accepted({"--convert", "a.nachtwache", "b.nachtwache"});
    EXPECT_EQ(converting.direction, RunDirection::Convert);
    EXPECT_EQ(converting.algorithm, Algorithm::Argon2id);

    // --hash md5 overrides that target. The current password comes from the file "alt" and the new
    // one from its own descriptor 4; setting that descriptor leaves the new password file unset.
    const CliRequest scripted = Accepted({"--convert", "--hash", "md5", "--password-file", "alt",
                                          "--new-password-fd", "4", "a.nachtwache"});
    EXPECT_EQ(scripted.algorithm, Algorithm::Md5);
    EXPECT_EQ(scripted.password.file, "alt");
    EXPECT_EQ(scripted.newPassword.descriptor, 4);
    EXPECT_FALSE(scripted.newPassword.file);

    // --test accepts -j and standard input, which --convert refuses, and chooses no algorithm.
    const CliRequest testing = Accepted({"--test", "-j", "2", "a.nachtwache", "-"});
    EXPECT_EQ(testing.direction, RunDirection::Test);
    EXPECT_FALSE(testing.algorithm);
}

// --info takes any names and standard input without a direction; -q and -j do no harm.
TEST(CliCommandLine, InfoIsAnActionOfItsOwn) {
    // Accepted cannot be used here because it expects CliAction::Run, while --info is answered
    // with ShowInfo. The info flag is also set on the request, and it is false on an ordinary
    // call.
    const ParsedCommandLine parsed =
        ParseCommandLine(Arguments({"--info", "-q", "-j", "2", "a.nachtwache", "-", "b.txt"}));
    ASSERT_EQ(parsed.action, CliAction::ShowInfo) << qPrintable(parsed.error);
    EXPECT_TRUE(parsed.request.info);
    EXPECT_EQ(parsed.request.files, (std::vector<std::string>{"a.nachtwache", "-", "b.txt"}));
    EXPECT_FALSE(Accepted({"a.nachtwache"}).info);
}

// Requires a plan without error and exactly one job. EXPECT does not stop the test, so an empty
// plan returns a default FileJob instead of calling front() on an empty vector.
FileJob OnlyJob(const Plan &plan) {
    EXPECT_TRUE(plan.error.isEmpty()) << qPrintable(plan.error);
    EXPECT_EQ(plan.jobs.size(), 1u);
    return plan.jobs.empty() ? FileJob{} : plan.jobs.front();
}

// The second argument of MakePlan says which standard streams are terminals: input first, output
// second, as the rows of the next test show. {} marks neither, so these plans are judged only by
// the call.
TEST(CliPlan, StandardStreamsGoWhereTheCallSays) {
    // With -d and "-" the data comes from descriptor 0 and, with no -o, goes to descriptor 1.
    const FileJob piped = OnlyJob(MakePlan(Accepted({"-d", "-"}), {}));
    EXPECT_EQ(piped.request.sourceDescriptor, STDIN_FILENO);
    EXPECT_EQ(piped.request.outputDescriptor, STDOUT_FILENO);

    // -o with a name replaces standard output: outputDescriptor -1 means no descriptor, and the
    // name is carried instead.
    const FileJob named = OnlyJob(MakePlan(Accepted({"-e", "-o", "neu.nachtwache", "-"}), {}));
    EXPECT_EQ(named.request.outputDescriptor, -1);
    EXPECT_EQ(named.request.outputName, "neu.nachtwache");

    // "-o -" sends the result to standard output while the source is a named file, so
    // sourceDescriptor is -1.
    const FileJob toPipe = OnlyJob(MakePlan(Accepted({"-o", "-", "a.nachtwache"}), {}));
    EXPECT_EQ(toPipe.request.sourceDescriptor, -1);
    EXPECT_EQ(toPipe.request.outputDescriptor, STDOUT_FILENO);

    // Without -o or "-", neither an output descriptor nor an output name is set.
    const FileJob beside = OnlyJob(MakePlan(Accepted({"a.nachtwache"}), {}));
    EXPECT_EQ(beside.request.outputDescriptor, -1);
    EXPECT_TRUE(beside.request.outputName.empty());
}

// Typed text is no file to encrypt, and a decrypted file is not shown on the screen.
TEST(CliPlan, TerminalsAreNoDataStreams) {
    // Encrypting standard input while it is a terminal is refused.
    EXPECT_FALSE(MakePlan(Accepted({"-e", "-o", "x", "-"}), {true, false}).error.isEmpty());
    // Decrypting to standard output while it is a terminal is refused when "-o -" sends it there.
    EXPECT_FALSE(
        MakePlan(Accepted({"-d", "-o", "-", "a.nachtwache"}), {false, true}).error.isEmpty());
    // It is also refused when the output goes to standard output implicitly, because the source is
    // standard input.
    EXPECT_FALSE(MakePlan(Accepted({"-d", "-"}), {false, true}).error.isEmpty());
    // Both streams being terminals is fine when the call uses neither: named files and no -o.
    EXPECT_TRUE(MakePlan(Accepted({"a.nachtwache", "b.txt"}), {true, true}).error.isEmpty());
}

// One password serves the whole call: typed twice as soon as one file is encrypted.
TEST(CliPlan, PasswordFitsTheStrictestFile) {
    // Both names carry the container ending, the second in capitals, so every file is decrypted
    // and the password only opens containers.
    const Plan decrypting = MakePlan(Accepted({"a.nachtwache", "b.NACHTWACHE"}), {});
    EXPECT_EQ(PurposeOf(decrypting), PasswordPurpose::OpenContainer);
    EXPECT_EQ(PromptOf(decrypting), QString::fromUtf8("Passwort zum Entschlüsseln: "));
    // One .txt among the files means a container will be made, so the password must meet the
    // new-container rules and the prompt names both directions.
    const Plan mixed = MakePlan(Accepted({"a.nachtwache", "b.txt"}), {});
    EXPECT_EQ(PurposeOf(mixed), PasswordPurpose::NewContainer);
    EXPECT_EQ(PromptOf(mixed), QString::fromUtf8("Passwort zum Ver- und Entschlüsseln: "));
    // -e forces encryption even of a name with the container ending, so the prompt mentions only
    // encrypting.
    const Plan forced = MakePlan(Accepted({"-e", "a.nachtwache"}), {});
    EXPECT_EQ(PurposeOf(forced), PasswordPurpose::NewContainer);
    EXPECT_EQ(PromptOf(forced), QString::fromUtf8("Passwort zum Verschlüsseln: "));
}

// A test writes nothing, not even to standard output, which may be a terminal; converting
// asks the current password once and the new one by the target's rules.
TEST(CliPlan, TestAndConvertWriteNoStream) {
    // A test reads standard input but gets no output descriptor, so a terminal on standard output
    // does not stop it, and its password only opens.
    const Plan testing = MakePlan(Accepted({"--test", "-"}), {false, true});
    const FileJob piped = OnlyJob(testing);
    EXPECT_EQ(piped.request.sourceDescriptor, STDIN_FILENO);
    EXPECT_EQ(piped.request.outputDescriptor, -1);
    EXPECT_EQ(PurposeOf(testing), PasswordPurpose::OpenContainer);

    // Converting writes no stream either. The current password is asked for opening, with the
    // target algorithm passed along. The new password's rules depend on the target: Argon2id needs
    // the strong-container rules, SHA-1 the ordinary new-container rules.
    const Plan converting = MakePlan(Accepted({"--convert", "a.nachtwache"}), {});
    EXPECT_EQ(OnlyJob(converting).request.outputDescriptor, -1);
    EXPECT_EQ(PurposeOf(converting, Algorithm::Argon2id), PasswordPurpose::OpenContainer);
    EXPECT_EQ(NewPasswordPurpose(Algorithm::Argon2id), PasswordPurpose::NewStrongContainer);
    EXPECT_EQ(NewPasswordPurpose(Algorithm::Sha1), PasswordPurpose::NewContainer);
}

}  // namespace
}  // namespace nachtwache::cli
