// What the terminal twin writes on standard error: the run's messages as single lines,
// and the progress line.
#include <gtest/gtest.h>

#include "cli/MessageLine.h"
#include "cli/ProgressLine.h"
#include "routines/TextRoutines.h"

namespace nachtwache::cli {
namespace {

// Holds the message escapes as written, a backslash and a letter, and the one line expected for
// it.
struct MessageCase {
    const char *message;  // with the run's escapes
    const char *line;
};

class CliMessageLine : public testing::TestWithParam<MessageCase> {};

TEST_P(CliMessageLine, IsOneLine) {
    // ExpandEscapes first makes the message as a run produces it, and OneLine then joins it.
    EXPECT_EQ(OneLine(ExpandEscapes(QString::fromUtf8(GetParam().message))),
              QString::fromUtf8(GetParam().line));
}

// Single breaks become one blank. After a blank line a period is added only where the paragraph
// has no closing mark, as "Frage:" shows. The third row drops its trailing paragraph.
INSTANTIATE_TEST_SUITE_P(
    Rows, CliMessageLine,
    testing::Values(
        MessageCase{"Die Datei\\n/a/b c.txt\\nkonnte nicht gelesen werden:\\nKeine Berechtigung"
                    "\\n\\nEs wurde nichts geschrieben.",
                    "Die Datei /a/b c.txt konnte nicht gelesen werden: Keine Berechtigung. Es "
                    "wurde nichts geschrieben."},
        // The file name keeps its blanks, however many.
        MessageCase{"Den Namen\\n  zwei  Blanks \\ngibt es schon.",
                    "Den Namen   zwei  Blanks  gibt es schon."},
        MessageCase{"Die ausgewählte Datei wurde nicht verschlüsselt oder\\nist nicht "
                    "kompatibel.\\n\\nDas Programm wird daher beendet.",
                    "Die ausgewählte Datei wurde nicht verschlüsselt oder ist nicht kompatibel."},
        MessageCase{"Frage:\\n\\nWirklich?", "Frage: Wirklich?"},
        MessageCase{"Eine Zeile", "Eine Zeile"}));

struct ProgressCase {
    ProgressFigures figures;
    const char *line;
};

class CliProgressLine : public testing::TestWithParam<ProgressCase> {};

TEST_P(CliProgressLine, ShowsWhatIsKnown) {
    EXPECT_EQ(ProgressLine(GetParam().figures), QString::fromUtf8(GetParam().line));
}

// These are decimal megabytes, as the line prints them: 385e6 bytes per second reads as 385 MB/s.
constexpr std::uint64_t Megabyte = 1'000'000;

// Figures are bytes done, total bytes (none if unknown), rate per second, files done, and files in
// all. In the first row, 630 MB left at 385 MB/s shows as 0:02. In the last row, 7200 MB at 1 MB/s
// gives 2:00:00. The file count is omitted for a single file. Rate and time left are omitted at
// rate 0 or when nothing is left.
INSTANTIATE_TEST_SUITE_P(
    Rows, CliProgressLine,
    testing::Values(
        ProgressCase{{370 * Megabyte, 1000 * Megabyte, 385e6, 3, 20},
                     " 37 % · 3 von 20 Dateien · 385 MB/s · noch 0:02"},
        ProgressCase{{0, 1000 * Megabyte, 0, 0, 1}, "  0 %"},
        ProgressCase{{1000 * Megabyte, 1000 * Megabyte, 100e6, 1, 1}, "100 % · 100 MB/s"},
        // More than the sizes said: files that grew while they were read.
        ProgressCase{{1200 * Megabyte, 1000 * Megabyte, 100e6, 0, 2},
                     "100 % · 0 von 2 Dateien · 100 MB/s"},
        ProgressCase{{512 * Megabyte, std::nullopt, 256e6, 0, 1}, "512 MB · 256 MB/s"},
        ProgressCase{{Megabyte, 7201 * Megabyte, 1e6, 0, 1}, "  0 % · 1 MB/s · noch 2:00:00"}));

// While keys are derived hardly a byte moves: a rate from that would promise hours.
TEST(CliProgressLine, NoRateBeforeAMebibyteMoved) {
    // TransferRate stays 0 below one MiB moved and when no time has passed. From one MiB on it is
    // bytes over seconds, 2 MiB/s here.
    EXPECT_EQ(TransferRate(55, 2.0), 0.0) << "a small file done while the next key is derived";
    EXPECT_EQ(TransferRate((1 << 20) - 1, 0.5), 0.0);
    EXPECT_EQ(TransferRate(1 << 20, 0.5), 2.0 * (1 << 20));
    EXPECT_EQ(TransferRate(1 << 20, 0.0), 0.0);
    // With rate 0 the line shows neither speed nor time left, only the percentage and the files.
    ProgressFigures keying{55, 30 * Megabyte, TransferRate(55, 2.0), 1, 2};
    EXPECT_EQ(ProgressLine(keying), QStringLiteral("  0 % · 1 von 2 Dateien"));
}

TEST(CliProgressLine, DurationsReadAsClocks) {
    // Under an hour the text is minutes and two-digit seconds. 3725 s is 1 h 2 min 5 s, which
    // gives 1:02:05.
    EXPECT_EQ(DurationText(0), QStringLiteral("0:00"));
    EXPECT_EQ(DurationText(59), QStringLiteral("0:59"));
    EXPECT_EQ(DurationText(725), QStringLiteral("12:05"));
    EXPECT_EQ(DurationText(3725), QStringLiteral("1:02:05"));
}

}  // namespace
}  // namespace nachtwache::cli
