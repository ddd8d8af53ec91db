/*
 * Checks the notice shown after a file is written and the file URI built for it. NoticeOfWritten
 * gives no notice for RunDirection::Test; otherwise it gives a German summary naming the
 * direction, with the file's base name as the body. That body is entity-escaped when it is markup,
 * and in plain form a line feed or a non-UTF-8 byte appears as an escape. FileUri percent-encodes
 * bytes a URI path cannot carry.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "support/TempFolder.h"
#include "ui/WrittenNotice.h"

namespace nachtwache {
namespace {

struct NoticeRow {
    const char *path;
    RunDirection direction;
    bool bodyIsMarkup;
    const char *summary;  // nullptr: no notice
    const char *body;
};

// Names are bytes: a quote, markup, a control character and a byte that is no UTF-8 each
// reach the notice as text that shows them and cannot be taken for markup.
const NoticeRow NoticeRows[] = {
    {"/home/ich/Mein Bericht(1).pdf", RunDirection::Decrypt, false, "Entschlüsselt",
     "Mein Bericht(1).pdf"},
    {"Brief.txt.nachtwache", RunDirection::Encrypt, false, "Verschlüsselt", "Brief.txt.nachtwache"},
    {"a/Alt.nachtwache", RunDirection::Convert, false, "Umgewandelt", "Alt.nachtwache"},
    {"/t/<b>fett<i> & \"so\".txt", RunDirection::Decrypt, true, "Entschlüsselt",
     "&lt;b&gt;fett&lt;i&gt; &amp; &quot;so&quot;.txt"},
    {"/t/<b>fett<i> & \"so\".txt", RunDirection::Decrypt, false, "Entschlüsselt",
     "<b>fett<i> & \"so\".txt"},
    {"/t/zwei\nZeilen \xff.txt", RunDirection::Encrypt, false, "Verschlüsselt",
     "zwei\\nZeilen \\xff.txt"},
    {"/t/Brief.txt", RunDirection::Test, false, nullptr, nullptr},
};

TEST(WrittenNotice, SaysWhatHappenedAndShowsTheNameAsText) {
    for (const NoticeRow &row : NoticeRows) {
        const auto notice = NoticeOfWritten(row.path, row.direction, row.bodyIsMarkup);
        if (row.summary == nullptr) {
            EXPECT_FALSE(notice) << row.path;
            continue;
        }
        ASSERT_TRUE(notice) << row.path;
        EXPECT_EQ(notice->summary, QString::fromUtf8(row.summary)) << row.path;
        EXPECT_EQ(notice->body, QString::fromUtf8(row.body)) << row.path;
    }
}

// Letters, digits, '-', '_', '.', '~' and '/' stay as they are. Every other byte, including
// quotes, '%' and a lone 0xff, becomes its own %XX in upper-case hex.
TEST(WrittenNotice, FileUriKeepsEveryByte) {
    const std::pair<const char *, const char *> rows[] = {
        {"/tmp/Mein Bericht(1).pdf", "file:///tmp/Mein%20Bericht%281%29.pdf"},
        {"/t/'q' \"<b>\"&%.txt", "file:///t/%27q%27%20%22%3Cb%3E%22%26%25.txt"},
        {"/t/gr\xc3\xbcn\xff\n.txt", "file:///t/gr%C3%BCn%FF%0A.txt"},
        {"/a-b_c.d~e/f", "file:///a-b_c.d~e/f"},
    };
    for (const auto &[path, uri] : rows) {
        EXPECT_EQ(FileUri(path), QString::fromLatin1(uri)) << path;
    }
}

TEST(WrittenNotice, RelativeNamesAreTakenFromTheCurrentFolder) {
    const test::TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder is process-wide, so it is restored before the check; a failed EXPECT then
    // cannot leave later tests in the temporary folder.
    std::filesystem::current_path(folder.path());
    const auto uri = FileUri("./Brief (1).txt");
    std::filesystem::current_path(before);
    // The expected URI has no ./ segment. The relative name is resolved against the current
    // folder, whose path is percent-encoded with '/' kept.
    EXPECT_EQ(uri, QStringLiteral("file://") +
                       QString::fromLatin1(
                           QByteArray::fromStdString(folder.path()).toPercentEncoding("/")) +
                       QStringLiteral("/Brief%20%281%29.txt"));
}

}  // namespace
}  // namespace nachtwache
