// The terminal twin's password: one line from a descriptor, the Windows-1252 rule of the
// password dialog, and one password shared by the runs of a call.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "cli/CallPassword.h"
#include "cli/SecretLine.h"
#include "cli/Session.h"
#include "cli/StrengthNotice.h"
#include "crypt/Bytes.h"
#include "support/TempFolder.h"

namespace nachtwache::cli {
namespace {

using test::BytesOf;
using test::TempFolder;

// A pipe holding text, its writing end closed unless more is to come.
class FilledPipe {
public:
    explicit FilledPipe(const std::string &text, bool closeWriting = true) {
        // Room for the longest password and more, before anyone reads.
        if (::pipe2(ends_, O_CLOEXEC) != 0 || ::fcntl(ends_[1], F_SETPIPE_SZ, 1 << 20) < 0 ||
            ::write(ends_[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("pipe failed");
        }
        if (closeWriting) {
            ::close(std::exchange(ends_[1], -1));
        }
    }
    ~FilledPipe() {
        for (const int end : ends_) {
            if (end >= 0) {
                ::close(end);
            }
        }
    }
    int reading() const { return ends_[0]; }
    std::string rest() const {
        std::string rest;
        char byte = 0;
        while (::read(ends_[0], &byte, 1) == 1) {
            rest += byte;
        }
        return rest;
    }

private:
    int ends_[2] = {-1, -1};
};

std::string TextOf(const SecretBytes &secret) {
    return {secret.bytes().begin(), secret.bytes().end()};
}

struct LineCase {
    std::string input;
    LineOutcome outcome;
    std::string line;
    std::string rest;  // what stays in the pipe for the next reader
};

class CliSecretLine : public testing::TestWithParam<LineCase> {};

TEST_P(CliSecretLine, TakesTheFirstLineAndNothingMore) {
    const FilledPipe pipe(GetParam().input);
    const SecretLine line = ReadSecretLine(pipe.reading());
    EXPECT_EQ(line.outcome, GetParam().outcome);
    EXPECT_EQ(TextOf(line.bytes), GetParam().line);
    EXPECT_EQ(pipe.rest(), GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(Rows, CliSecretLine,
                         testing::Values(LineCase{"geheim\nDaten", LineOutcome::Line, "geheim",
                                                  "Daten"},
                                         LineCase{"geheim\r\n", LineOutcome::Line, "geheim", ""},
                                         LineCase{"geheim", LineOutcome::Line, "geheim", ""},
                                         LineCase{"ge\rheim\n", LineOutcome::Line, "ge\rheim", ""},
                                         LineCase{"\nzweite\n", LineOutcome::Line, "", "zweite\n"},
                                         LineCase{"", LineOutcome::NothingThere, "", ""},
                                         LineCase{std::string(1000, 'x') + "\ny", LineOutcome::Line,
                                                  std::string(1000, 'x'), "y"}));

const std::string Mark = "\xef\xbb\xbf";

// What an editor adds, a byte-order mark before and a line end after, is no part of the
// password; everything else is, a lone "\r" at the very end and a second mark included.
INSTANTIATE_TEST_SUITE_P(
    EditorsBytes, CliSecretLine,
    testing::Values(LineCase{Mark + "geheim\r\n", LineOutcome::Line, "geheim", ""},
                    LineCase{Mark + "\n", LineOutcome::Line, "", ""},
                    LineCase{Mark + "\r\n", LineOutcome::Line, "", ""},
                    LineCase{Mark, LineOutcome::Line, "", ""},
                    LineCase{Mark + Mark + "\n", LineOutcome::Line, Mark, ""},
                    LineCase{"ge" + Mark + "heim\n", LineOutcome::Line, "ge" + Mark + "heim", ""},
                    LineCase{"geheim\r", LineOutcome::Line, "geheim\r", ""},
                    LineCase{"\xef\xbb" + std::string("x\n"), LineOutcome::Line,
                             "\xef\xbb" + std::string("x"), ""}));

// 64 KiB of password at most, counted without the editor's bytes; the reading stops soon
// after, so that a source without a line end is never taken into memory.
INSTANTIATE_TEST_SUITE_P(
    Longest, CliSecretLine,
    testing::Values(LineCase{std::string(LongestLine, 'x') + "\n", LineOutcome::Line,
                             std::string(LongestLine, 'x'), ""},
                    LineCase{Mark + std::string(LongestLine, 'x') + "\r\nrest", LineOutcome::Line,
                             std::string(LongestLine, 'x'), "rest"},
                    LineCase{std::string(LongestLine, 'x'), LineOutcome::Line,
                             std::string(LongestLine, 'x'), ""},
                    LineCase{std::string(LongestLine + 1, 'x') + "\n", LineOutcome::TooLong, "",
                             ""},
                    LineCase{std::string(LongestLine, 'x') + "\r", LineOutcome::TooLong, "", ""}));

TEST(CliSecretLine, StopsReadingSoonAfterTheLongestLine) {
    // Half a MiB of zeros without a line end, as /dev/zero gives them without end.
    const FilledPipe zeros(std::string(std::size_t{1} << 19, '\0'));
    const SecretLine line = ReadSecretLine(zeros.reading());
    EXPECT_EQ(line.outcome, LineOutcome::TooLong);
    EXPECT_TRUE(line.bytes.empty());
    EXPECT_GE(zeros.rest().size(), (std::size_t{1} << 19) - (LongestLine + 5));

    const std::string text = std::string(LongestLine + 100, 'x') + "\nweiter";
    const FilledPipe pipe(text);
    EXPECT_EQ(ReadSecretLine(pipe.reading()).outcome, LineOutcome::TooLong);
    // A byte-order mark and "\r" might have come, and the byte that told: no more.
    EXPECT_GE(pipe.rest().size(), text.size() - (LongestLine + 5))
        << "the rest of the line stays unread";
}

TEST(CliSecretLine, StopsWhenAsked) {
    const FilledPipe input("ohne Zeilenende", false);
    int asked = 0;
    const SecretLine line = ReadSecretLine(input.reading(), [&asked] { return ++asked > 2; });
    EXPECT_EQ(line.outcome, LineOutcome::Interrupted);
    EXPECT_TRUE(line.bytes.empty());
}

PasswordSource FromDescriptor(int fd) {
    PasswordSource source;
    source.descriptor = fd;
    return source;
}

TEST(CliGivenPassword, IsCheckedBeforeAnyFile) {
    const FilledPipe good("geheim\n");
    const CallPassword known =
        ReadGivenPassword(FromDescriptor(good.reading()), PasswordPurpose::NewContainer, nullptr);
    EXPECT_EQ(known.state, PasswordState::Known);
    EXPECT_EQ(TextOf(known.bytes), "geheim");

    // Without a terminal to confirm it, an empty password never makes a container.
    const FilledPipe empty("\n");
    EXPECT_EQ(
        ReadGivenPassword(FromDescriptor(empty.reading()), PasswordPurpose::NewContainer, nullptr)
            .state,
        PasswordState::Refused);
    const FilledPipe emptyToOpen("\n");
    EXPECT_EQ(ReadGivenPassword(FromDescriptor(emptyToOpen.reading()),
                                PasswordPurpose::OpenContainer, nullptr)
                  .state,
              PasswordState::Known);

    const FilledPipe nothing("");
    EXPECT_EQ(ReadGivenPassword(FromDescriptor(nothing.reading()), PasswordPurpose::OpenContainer,
                                nullptr)
                  .state,
              PasswordState::Refused);
    EXPECT_EQ(
        ReadGivenPassword(FromDescriptor(987), PasswordPurpose::OpenContainer, nullptr).refusal,
        QString::fromUtf8("Der Dateideskriptor 987 ist nicht geöffnet."));

    // The rule of new passwords is the desktop's; the refusal names none of the characters.
    const FilledPipe russian("\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c\n");
    const CallPassword refused = ReadGivenPassword(FromDescriptor(russian.reading()),
                                                   PasswordPurpose::NewContainer, nullptr);
    EXPECT_EQ(refused.state, PasswordState::Refused);
    EXPECT_TRUE(refused.refusal.contains(QStringLiteral("6 Zeichen")))
        << qPrintable(refused.refusal);
    EXPECT_FALSE(refused.refusal.contains(QString::fromUtf8("п"))) << qPrintable(refused.refusal);
    EXPECT_FALSE(refused.refusal.contains(u'\n')) << "one line";
    EXPECT_TRUE(refused.refusal.contains(QStringLiteral("--hash argon2id")))
        << "the terminal's way to the container that takes any character";
    const FilledPipe latin1("Schl\xfcssel\n");
    EXPECT_EQ(
        ReadGivenPassword(FromDescriptor(latin1.reading()), PasswordPurpose::NewContainer, nullptr)
            .state,
        PasswordState::Refused);

    // What is left of a byte-order mark and a line end is the empty password.
    const FilledPipe marked("\xef\xbb\xbf\r\n");
    const CallPassword markedOnly = ReadGivenPassword(FromDescriptor(marked.reading()),
                                                      PasswordPurpose::NewStrongContainer, nullptr);
    EXPECT_EQ(markedOnly.state, PasswordState::Refused);
    EXPECT_TRUE(markedOnly.refusal.contains(QStringLiteral("leer")))
        << qPrintable(markedOnly.refusal);

    const FilledPipe tooLong(std::string(LongestLine + 1, 'x') + "\n");
    const CallPassword longRefused = ReadGivenPassword(FromDescriptor(tooLong.reading()),
                                                       PasswordPurpose::OpenContainer, nullptr);
    EXPECT_EQ(longRefused.state, PasswordState::Refused);
    EXPECT_TRUE(longRefused.refusal.contains(QStringLiteral("64 KiB")))
        << qPrintable(longRefused.refusal);

    TempFolder folder;
    PasswordSource missing;
    missing.file = folder / "fehlt";
    EXPECT_EQ(ReadGivenPassword(missing, PasswordPurpose::OpenContainer, nullptr).state,
              PasswordState::Refused);
}

// A second byte-order mark is the password's own first character: the key is made of it,
// not of the empty password the check would not have let through.
TEST(CliGivenPassword, KeepsASecondByteOrderMarkForTheKey) {
    const FilledPipe twice("\xef\xbb\xbf\xef\xbb\xbf\n");
    const CallPassword password = ReadGivenPassword(FromDescriptor(twice.reading()),
                                                    PasswordPurpose::NewStrongContainer, nullptr);
    ASSERT_EQ(password.state, PasswordState::Known);
    EXPECT_EQ(TextOf(password.bytes), "\xef\xbb\xbf");
    const std::optional<SecretBytes> keyed = NfcPassword(password.bytes);
    ASSERT_TRUE(keyed);
    EXPECT_EQ(TextOf(*keyed), "\xef\xbb\xbf");
    // Format 0100 has no byte for it: refused as a character it cannot tell apart.
    EXPECT_EQ(CheckNewPassword(password.bytes, password.bytes).verdict,
              NewPasswordVerdict::Unmappable);
}

CallPassword Known(const std::string &text) {
    CallPassword given;
    given.state = PasswordState::Known;
    given.bytes = SecretBytes(text.size());
    std::ranges::copy(text, given.bytes.bytes().begin());
    return given;
}

// Every run of the call gets the same password, however many ask at once, and its source
// is read once.
TEST(CliSession, SharesOnePasswordAmongConcurrentRuns) {
    std::atomic<int> reads = 0;
    Session session({}, std::nullopt, [&reads](PasswordPurpose, Terminal *) {
        ++reads;
        return Known("geheim");
    });
    std::vector<std::future<std::string>> asked;
    for (int run = 0; run < 8; ++run) {
        asked.push_back(std::async(std::launch::async, [&session] {
            std::string seen;
            for (int time = 0; time < 100; ++time) {
                const std::optional<SecretBytes> password = session.password();
                seen = password ? TextOf(*password) : "nichts";
            }
            return seen;
        }));
    }
    for (auto &answer : asked) {
        EXPECT_EQ(answer.get(), "geheim");
    }
    EXPECT_FALSE(session.stopping());
    EXPECT_EQ(reads, 1);
}

// Nothing asks for the password's source before a run needs it: a call whose files all
// fail never names the missing terminal. Once refused, the further files are still looked
// at, so that each names its own fault.
TEST(CliSession, WithoutTerminalOrGivenPasswordNoRunGetsOne) {
    Session session({}, std::nullopt, {});
    EXPECT_FALSE(session.passwordRefused()) << "not asked yet";
    EXPECT_FALSE(session.stopping());
    EXPECT_FALSE(session.password());
    EXPECT_TRUE(session.passwordRefused());
    EXPECT_FALSE(session.stopping());
    EXPECT_FALSE(session.password()) << "and it stays refused";
}

// A cancelled password ends the call: no further file starts.
TEST(CliSession, ACancelledPasswordStopsTheCall) {
    int reads = 0;
    Session session({}, std::nullopt, [&reads](PasswordPurpose, Terminal *) {
        ++reads;
        return CallPassword{PasswordState::Cancelled, {}, {}};
    });
    EXPECT_FALSE(session.password());
    EXPECT_FALSE(session.passwordRefused());
    EXPECT_TRUE(session.stopping());
    EXPECT_FALSE(session.password());
    EXPECT_EQ(reads, 1);
}

// The twin's retry policy without a terminal (the terminal's three retries for a single
// typed file are driven end to end): nobody to ask again, whatever else; --force takes a
// doubtful password.
TEST(CliSession, WithoutATerminalNoPasswordIsAskedAgain) {
    struct Row {
        bool typed;
        int files;
        bool force;
        DoubtRule doubt;
    };
    const Row rows[] = {
        {true, 1, false, DoubtRule::Wrong},
        {false, 1, false, DoubtRule::Wrong},
        {false, 2, false, DoubtRule::Wrong},
        {false, 1, true, DoubtRule::Fits},
    };
    for (const Row &row : rows) {
        SessionSetup setup;
        setup.files = row.files;
        setup.force = row.force;
        GivenPassword given;
        if (!row.typed) {
            given = [](PasswordPurpose, Terminal *) { return Known("geheim"); };
        }
        const Session session(setup, std::nullopt, given);
        const RetryPolicy policy = session.retryPolicy();
        EXPECT_EQ(policy.doubt, row.doubt) << row.typed << row.files << row.force;
        EXPECT_EQ(policy.retries, 0) << row.typed << row.files << row.force;
    }
}

// Converting: the new password has a source of its own, read once for the whole call by
// the target's rules; the current one is not disturbed by it. One refused fails the files
// that need it, one cancelled ends the call.
TEST(CliSession, TheNewPasswordIsReadOnceFromItsOwnSource) {
    SessionSetup setup;
    setup.newPurpose = PasswordPurpose::NewContainer;
    int currentReads = 0;
    std::vector<PasswordPurpose> newReads;
    Session session(
        setup, std::nullopt,
        [&currentReads](PasswordPurpose, Terminal *) {
            ++currentReads;
            return Known("alt");
        },
        [&newReads](PasswordPurpose purpose, Terminal *) {
            newReads.push_back(purpose);
            return Known("neu");
        });
    for (int file = 0; file < 3; ++file) {
        const std::optional<SecretBytes> current = session.password();
        const std::optional<SecretBytes> next = session.newPassword();
        ASSERT_TRUE(current && next);
        EXPECT_EQ(TextOf(*current), "alt");
        EXPECT_EQ(TextOf(*next), "neu");
    }
    EXPECT_EQ(currentReads, 1);
    EXPECT_EQ(newReads, std::vector<PasswordPurpose>{PasswordPurpose::NewContainer});

    Session refused({}, std::nullopt, {}, [](PasswordPurpose, Terminal *) {
        return CallPassword{PasswordState::Refused, {}, QStringLiteral("zu kurz")};
    });
    EXPECT_FALSE(refused.newPassword());
    EXPECT_TRUE(refused.passwordRefused());
    EXPECT_FALSE(refused.stopping());

    Session cancelled({}, std::nullopt, {}, [](PasswordPurpose, Terminal *) {
        return CallPassword{PasswordState::Cancelled, {}, {}};
    });
    EXPECT_FALSE(cancelled.newPassword());
    EXPECT_FALSE(cancelled.passwordRefused());
    EXPECT_TRUE(cancelled.stopping());
}

// A renamed container that is not encrypted again leaves the call with nothing to encrypt:
// the password is then read as for decrypting, with no new-password rules.
TEST(CliSession, APasswordForDecryptingOnlyOnceNothingIsLeftToEncrypt) {
    for (const int filesToEncrypt : {1, 2}) {
        SessionSetup setup;
        setup.purpose = PasswordPurpose::NewContainer;
        setup.filesToEncrypt = filesToEncrypt;
        std::optional<PasswordPurpose> asked;
        Session session(setup, std::nullopt, [&asked](PasswordPurpose purpose, Terminal *) {
            asked = purpose;
            return Known("geheim");
        });
        EXPECT_EQ(session.renamedContainer("Ablage.bin"), DoubtAnswer::Skip);
        ASSERT_TRUE(session.password());
        EXPECT_EQ(asked, filesToEncrypt == 1 ? PasswordPurpose::OpenContainer
                                             : PasswordPurpose::NewContainer)
            << filesToEncrypt;
    }
}

// What follows a new password: its strength unless quiet, and a weak one asked about or
// warned of only for the container that could keep a secret. An empty one was asked about
// as such and is not asked about again; -q never silences the warning.
TEST(CliStrengthNotes, FollowTheContainerMadeAndTheQuietOption) {
    struct Row {
        std::string password;
        PasswordPurpose purpose;
        bool quiet;
        QString strength;  // empty: none said
        bool weak;
    };
    const Row rows[] = {
        {"geheim", PasswordPurpose::NewStrongContainer, false,
         QStringLiteral("Stärke: schwach – sofort erraten"), true},
        {"Sommer2019!", PasswordPurpose::NewStrongContainer, false,
         QStringLiteral("Stärke: mäßig – in Minuten erraten"), true},
        {"Zebra!42", PasswordPurpose::NewStrongContainer, false,
         QStringLiteral("Stärke: gut – in Stunden erraten"), false},
        {"geheim", PasswordPurpose::NewStrongContainer, true, {}, true},
        {"Zebra!42", PasswordPurpose::NewStrongContainer, true, {}, false},
        {"", PasswordPurpose::NewStrongContainer, false,
         QStringLiteral("Stärke: keine – jeder kann sie öffnen"), false},
        {"geheim", PasswordPurpose::NewContainer, false,
         QStringLiteral("Stärke: schwach – sofort erraten"), false},
        {"Kupfer Wolke rennt leise Tapete", PasswordPurpose::NewContainer, false,
         QStringLiteral("Stärke: begrenzt – Schlüssel nur 40 Bit"), false},
    };
    for (const Row &row : rows) {
        const StrengthNotes notes = NotesOn(Known(row.password).bytes, row.purpose, row.quiet);
        const std::string label = row.password + (row.quiet ? " -q" : "");
        EXPECT_EQ(notes.strength, row.strength) << label;
        EXPECT_EQ(notes.weak, row.weak) << label;
        EXPECT_EQ(notes.warning.isEmpty(), !row.weak) << label;
        EXPECT_EQ(notes.question.isEmpty(), !row.weak) << label;
    }
}

// Only the original's kind is named, with its key's length; the strong container goes unsaid.
TEST(CliStrengthNotes, NameOnlyTheKindThatKeepsOutTheCurious) {
    EXPECT_EQ(KindNotice(Algorithm::Md2),
              QStringLiteral("MD2 – Format 0100 (40-Bit-Schlüssel, hält nur Neugierige ab)"));
    EXPECT_EQ(KindNotice(Algorithm::Md5),
              QStringLiteral("MD5 – Format 0100 (40-Bit-Schlüssel, hält nur Neugierige ab)"));
    EXPECT_EQ(KindNotice(Algorithm::Sha1),
              QStringLiteral("SHA – Format 0100 (40-Bit-Schlüssel, hält nur Neugierige ab)"));
    EXPECT_FALSE(KindNotice(Algorithm::Argon2id));
}

}  // namespace
}  // namespace nachtwache::cli
