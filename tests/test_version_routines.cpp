/*
 * Checks how the version routines shape text: AppVersionText under flag bits and revision numbers,
 * the packing of OS version records, the trailing separator and the running program's folder. The
 * parameterised cases fix the version at 2.1 and vary only revision and flags. The last tests read
 * the live system, so they rely on /proc and the host kernel.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "routines/VersionRoutines.h"

namespace nachtwache {
namespace {

struct VersionCase {
    std::int16_t revision;
    std::int32_t flags;
    const char *expected;
};

class AppVersionTextTest : public testing::TestWithParam<VersionCase> {};

TEST_P(AppVersionTextTest, ShapesTheVersion) {
    const ProgramVersion version{2, 1, GetParam().revision};
    EXPECT_EQ(AppVersionText(GetParam().flags, version), QString::fromUtf8(GetParam().expected));
}

// In these rows, flag 2 gives empty text, 1 drops the " (V…)" wrapper, 256 shows the revision as a
// letter (nothing below 100) and 512 changes nothing. The letters agree with revision/100 rounded
// half to even, with 1 as 'a': 150→2 (b), 250→2 (b), 2650→26 (z), and 3200→32, which is byte 0x80.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppVersionTextTest,
    testing::Values(VersionCase{0, 0, " (V2.1.0)"}, VersionCase{0, 1, "2.1.0"},
                    VersionCase{0, 256, " (V2.1)"}, VersionCase{0, 257, "2.1"},
                    VersionCase{0, 2, ""}, VersionCase{0, 258, ""},
                    VersionCase{0, 512, " (V2.1.0)"}, VersionCase{0, 768, " (V2.1)"},
                    VersionCase{7, 1, "2.1.7"}, VersionCase{7, 257, "2.1"},
                    VersionCase{99, 256, " (V2.1)"}, VersionCase{100, 256, " (V2.1a)"},
                    VersionCase{149, 256, " (V2.1a)"}, VersionCase{150, 256, " (V2.1b)"},
                    VersionCase{250, 256, " (V2.1b)"}, VersionCase{251, 256, " (V2.1c)"},
                    VersionCase{350, 257, "2.1d"}, VersionCase{2650, 257, "2.1z"},
                    VersionCase{2651, 257, "2.1{"},
                    // 128 is the euro sign in Windows-1252.
                    VersionCase{3200, 257, "2.1\u20ac"},
                    // Past the 8-bit range the number itself is shown.
                    VersionCase{16000, 257, "2.1.16000"}));

TEST(AppVersionText, ReportsTheBuiltVersion) {
    EXPECT_EQ(AppVersionText(1), "2.1.0");
    EXPECT_EQ(AppVersionText(257), "2.1");
}

TEST(PackedWindowsVersion, PacksMajorMinorAndLowBuildBits) {
    EXPECT_EQ(WindowsVersionText(PackedWindowsVersion({2, 5, 1, 2600})), "5.1.2600");
    // Only the build's low 16 bits survive packing: 70000 − 65536 = 4464.
    EXPECT_EQ(WindowsVersionText(PackedWindowsVersion({2, 6, 0, 70000})), "6.0.4464");
    // With 1 as the first field, the fourth is already the packed value: 0x040A08AE reads as 4,
    // 0x0A = 10 and 0x08AE = 2222.
    EXPECT_EQ(PackedWindowsVersion({1, 0, 0, 0x040A08AE}), 0x040A08AE);
    EXPECT_EQ(WindowsVersionText(PackedWindowsVersion({1, 0, 0, 0x040A08AE})), "4.10.2222");
    EXPECT_EQ(WindowsVersionText(PackedWindowsVersion({2, 200, 3, 1})), "200.3.1");
    EXPECT_EQ(WindowsVersionText(PackedWindowsVersion(OsVersionRecord{})), "0.0.0");
}

TEST(WindowsVersionText, IsTheKernelRelease) {
    const OsVersionRecord record = QueryOsVersion();
    EXPECT_GE(record.major, 2u);
    EXPECT_TRUE(WindowsVersionText().startsWith(QString::number(record.major) + "."));
}

TEST(WithTrailingBackslash, AppendsTheSeparatorOnlyWhenMissing) {
    EXPECT_EQ(WithTrailingBackslash("/opt/nachtwache"), "/opt/nachtwache/");
    EXPECT_EQ(WithTrailingBackslash("/"), "/");
    EXPECT_EQ(WithTrailingBackslash("/opt/nachtwache/"), "/opt/nachtwache/");
    EXPECT_EQ(WithTrailingBackslash(""), "/");
}

TEST(AppFolder, IsTheFolderOfTheRunningExecutable) {
    // canonical follows the link to the real path, so the comparison holds whatever path the test
    // was started through.
    const auto executable = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(AppFolder(), executable.parent_path().string() + "/");
}

}  // namespace
}  // namespace nachtwache
