/*
 * Checks the password-asking loop AskForKey against a table of retry policies. Each row writes one
 * container into a fresh folder: either the md5 one from the test data, or a strong one built once
 * per suite. It prepares a job and hands Recording a script of typed passwords and doubt answers.
 * The test then compares the words Recording logged, how the loop ended, whether every scripted
 * entry was used, and whether any plaintext was written.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/Format0100.h"
#include "run/PasswordRetry.h"
#include "run/PasswordRule.h"
#include "support/ScriptedRun.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::TestData;
using test::WriteBytes;

// Brief-md5's password; any other is doubted by the decrypted start, or wrong for certain
// for the strong container made with it.
const QString Right = QStringLiteral("geheim");
// Every failed attempt in the table uses this password. With the md5 container it leads to a
// doubt. With the strong container it leads to "again:wrong" or "given up".
const QString Wrong = QStringLiteral("falsch");

// Records each question and message of the loop as one word, and answers from a script.
class Recording : public PasswordAsking {
public:
    // Taken from the front, one per question. A nullopt entry stands for the user cancelling the
    // dialog, and an empty deque also yields nullopt.
    std::deque<std::optional<QString>> passwords;
    // When this runs out, doubtful answers GoOn.
    std::deque<DoubtAnswer> answers;
    // Copied into the progress's cancel request during waitForKey, before the key is derived.
    bool cancelTheWait = false;
    // One word per call, in call order, compared whole against the row's expected list.
    std::vector<std::string> said;

    std::optional<SecretBytes> password() override {
        said.push_back("password");
        // The front is read before it is popped, so an empty deque gives nullopt without a pop.
        std::optional<QString> typed = passwords.empty() ? std::nullopt : passwords.front();
        if (!passwords.empty()) {
            passwords.pop_front();
        }
        if (!typed) {
            return std::nullopt;
        }
        // The run gets the typed text as UTF-8 secret bytes, converted from the QString's UTF-16.
        return Utf8Password(typed->toStdU16String());
    }
    void askingAgain(const NotTaken &why) override {
        // A Refusal means the password was found wrong. Any other NotTaken alternative is logged
        // as a doubt that the policy counted as wrong.
        said.push_back(std::holds_alternative<Refusal>(why) ? "again:wrong" : "again:doubt");
    }
    void givenUp(const Refusal &wrong) override {
        // The loop is expected to give up only over a wrong password, never over a doubt.
        EXPECT_EQ(wrong.reason, Reason::WrongPassword);
        said.push_back("given up");
    }
    // The logged word shows whether "ask again" was offered. In the rows, Desktop offers it and
    // the policies with zero retries do not.
    DoubtAnswer doubtful(const Judgement &judgement, bool mayAskAgain) override {
        // Only a judgement that did not fit should reach the doubt question.
        EXPECT_FALSE(judgement.fits);
        said.push_back(mayAskAgain ? "doubt:go on/again/skip" : "doubt:go on/skip");
        const DoubtAnswer answer = answers.empty() ? DoubtAnswer::GoOn : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }
    void waitForKey(const Job &, TransferProgress &progress,
                    const std::function<void()> &derive) override {
        // This is set before derive runs, so the derivation sees the cancel. The row
        // ACancelDuringTheWaitIsFinal shows this ends as a Refusal with reason Cancelled, even
        // with the right password.
        progress.cancelRequested = cancelTheWait;
        derive();
    }
};

// Flattens AskedKey's alternatives into one comparable value per row.
enum class Ends { Key, NoPassword, GivenUp, Cancelled, Refused };

Ends EndOf(const AskedKey &key) {
    if (std::holds_alternative<Key>(key)) {
        return Ends::Key;
    }
    if (std::holds_alternative<Refusal>(key)) {
        return Ends::Refused;
    }
    // NoKey::Cancelled breaks out of the switch to the final return. Any NoKey value outside the
    // three cases also ends there.
    switch (std::get<NoKey>(key)) {
        case NoKey::NoPassword:
            return Ends::NoPassword;
        case NoKey::GivenUp:
            return Ends::GivenUp;
        case NoKey::Cancelled:
            break;
    }
    return Ends::Cancelled;
}

// Each policy pairs a rule for doubtful passwords with a retry count. Unlimited lets Desktop ask
// again as often as the user chooses.
constexpr RetryPolicy Desktop{DoubtRule::Ask, RetryPolicy::Unlimited};
// With three retries, three doubts count as wrong and ask again. The fourth attempt then asks
// about the doubt without offering "again". For the strong container, four wrong passwords end in
// "given up".
constexpr RetryPolicy TwinTypedOneFile{DoubtRule::Wrong, 3};
// Zero retries allows a single attempt: a wrong strong password gives the file up at once.
constexpr RetryPolicy TwinOtherwise{DoubtRule::Wrong, 0};
// Fits takes a doubtful password without asking, but still cannot make a wrong strong password
// right.
constexpr RetryPolicy TwinForced{DoubtRule::Fits, 0};
constexpr RetryPolicy Scripted{DoubtRule::Ask, 0};

struct RetryCase {
    const char *name;
    bool strong;
    RetryPolicy policy;
    std::deque<std::optional<QString>> passwords;
    std::deque<DoubtAnswer> answers;
    std::vector<std::string> said;
    Ends ends;
    bool cancelTheWait = false;
};

// Lets gtest print a failing row by its name rather than as raw bytes.
void PrintTo(const RetryCase &row, std::ostream *out) {
    *out << row.name;
}

class PasswordRetryTable : public testing::TestWithParam<RetryCase> {
protected:
    // Encrypts Brief.txt once with Right and Argon2id through a scripted run. The resulting
    // container bytes are kept on the heap for every row and freed in TearDownTestSuite.
    static void SetUpTestSuite() {
        TempFolder maker;
        WriteBytes(maker / "Brief.txt", TestData("Brief.txt"));
        test::ScriptedRun run;
        run.passwords = {Right};
        ASSERT_EQ(run.run(maker / "Brief.txt", Algorithm::Argon2id).status, ExitStatus::Done);
        strongContainer = new Bytes(test::ReadBytes(maker / "Brief.txt.nachtwache"));
    }
    static void TearDownTestSuite() {
        delete strongContainer;
        strongContainer = nullptr;
    }
    static inline Bytes *strongContainer = nullptr;
};

TEST_P(PasswordRetryTable, AsksAsThePolicySaysAndEndsAsAnswered) {
    const RetryCase &row = GetParam();
    TempFolder folder;
    // Strong rows get the suite's Argon2id container; the others get the md5 container from the
    // test data.
    WriteBytes(folder / "Brief.txt.nachtwache",
               row.strong ? *strongContainer : TestData("Brief-md5.txt.nachtwache"));
    JobRequest request;
    request.path = folder / "Brief.txt.nachtwache";
    Outcome<Job> job = Prepare(request);
    ASSERT_TRUE(job.ok());
    Recording asking;
    asking.passwords = row.passwords;
    asking.answers = row.answers;
    asking.cancelTheWait = row.cancelTheWait;
    // Runs the whole loop against the scripted Recording under the row's policy.
    const AskedKey key = AskForKey(job.value(), asking, row.policy);
    EXPECT_EQ(asking.said, row.said);
    EXPECT_EQ(EndOf(key), row.ends);
    // A refusal is expected here only as the outcome of a cancel during the wait.
    if (row.ends == Ends::Refused) {
        EXPECT_EQ(std::get<Refusal>(key).reason, Reason::Cancelled);
    }
    // A leftover entry would mean the loop stopped asking earlier than the row expects.
    EXPECT_TRUE(asking.passwords.empty()) << "every scripted password was asked for";
    EXPECT_TRUE(asking.answers.empty()) << "every scripted answer was asked for";
    // Asking only derives a key, so the decrypted file must not appear.
    EXPECT_FALSE(fs::exists(folder / "Brief.txt")) << "asking writes nothing";
}

// Each row's name becomes its test name, so a failure points straight to its row.
INSTANTIATE_TEST_SUITE_P(
    Rows, PasswordRetryTable,
    testing::Values(
        RetryCase{"RightAtOnce", false, Desktop, {Right}, {}, {"password"}, Ends::Key},
        RetryCase{"StrongRightAtOnce", true, TwinOtherwise, {Right}, {}, {"password"}, Ends::Key},
        RetryCase{"DesktopAsksAgainAsOftenAsWanted",
                  false,
                  Desktop,
                  {Wrong, Wrong, Right},
                  {DoubtAnswer::AskAgain, DoubtAnswer::AskAgain},
                  {"password", "doubt:go on/again/skip", "password", "doubt:go on/again/skip",
                   "password"},
                  Ends::Key},
        RetryCase{"DesktopGoesOnDespiteTheDoubt",
                  false,
                  Desktop,
                  {Wrong},
                  {DoubtAnswer::GoOn},
                  {"password", "doubt:go on/again/skip"},
                  Ends::Key},
        RetryCase{"DesktopSaysAWrongStrongPasswordAndAsksAgain",
                  true,
                  Desktop,
                  {Wrong, Wrong, Right},
                  {},
                  {"password", "again:wrong", "password", "again:wrong", "password"},
                  Ends::Key},
        RetryCase{"CancellingTheNextPasswordEnds",
                  false,
                  Desktop,
                  {Wrong, std::nullopt},
                  {DoubtAnswer::AskAgain},
                  {"password", "doubt:go on/again/skip", "password"},
                  Ends::NoPassword},
        RetryCase{"ACancelDuringTheWaitIsFinal",
                  false,
                  Desktop,
                  {Right},
                  {},
                  {"password"},
                  Ends::Refused,
                  true},
        RetryCase{"TypedOneFileCountsADoubtAsWrongThreeTimesThenAsks",
                  false,
                  TwinTypedOneFile,
                  {Wrong, Wrong, Wrong, Wrong},
                  {DoubtAnswer::Skip},
                  {"password", "again:doubt", "password", "again:doubt", "password", "again:doubt",
                   "password", "doubt:go on/skip"},
                  Ends::GivenUp},
        RetryCase{"TypedOneFileTakesTheRightOneAfterADoubt",
                  false,
                  TwinTypedOneFile,
                  {Wrong, Right},
                  {},
                  {"password", "again:doubt", "password"},
                  Ends::Key},
        RetryCase{"TypedOneFileGivesUpAfterFourWrongStrongPasswords",
                  true,
                  TwinTypedOneFile,
                  {Wrong, Wrong, Wrong, Wrong},
                  {},
                  {"password", "again:wrong", "password", "again:wrong", "password", "again:wrong",
                   "password", "given up"},
                  Ends::GivenUp},
        RetryCase{"OtherwiseTheDoubtIsAskedOnceAndMayCancelAll",
                  false,
                  TwinOtherwise,
                  {Wrong},
                  {DoubtAnswer::Cancel},
                  {"password", "doubt:go on/skip"},
                  Ends::Cancelled},
        RetryCase{"OtherwiseAWrongStrongPasswordGivesTheFileUp",
                  true,
                  TwinOtherwise,
                  {Wrong},
                  {},
                  {"password", "given up"},
                  Ends::GivenUp},
        RetryCase{"ForcedTakesADoubtfulPasswordUnasked",
                  false,
                  TwinForced,
                  {Wrong},
                  {},
                  {"password"},
                  Ends::Key},
        RetryCase{"ForcedStillGivesUpAWrongStrongPassword",
                  true,
                  TwinForced,
                  {Wrong},
                  {},
                  {"password", "given up"},
                  Ends::GivenUp},
        RetryCase{"AskingAgainWhereItIsNotOfferedSkips",
                  false,
                  Scripted,
                  {Wrong},
                  {DoubtAnswer::AskAgain},
                  {"password", "doubt:go on/skip"},
                  Ends::GivenUp}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nachtwache
