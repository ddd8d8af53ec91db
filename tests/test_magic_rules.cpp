/*
 * Builds a mime.cache image in memory that holds nothing but a magic section, loads it into
 * MagicRules and checks how matches are decided. The parameterized cases cover a value at its
 * offset, a range of offsets, a mask, nested rules and two entries for one type. Further tests
 * check that truncated or corrupted caches can only lose matches, that a different major version
 * yields no rules, and that the installed database knows common signatures.
 */
#include <gtest/gtest.h>

#include <vector>

#include "judge/MagicRules.h"

namespace nachtwache {
namespace {

// One magic rule. The value may start at any offset from rangeStart to rangeStart + rangeLength -
// 1. Children are further rules beneath this one.
struct Matchlet {
    std::uint32_t rangeStart = 0;
    std::uint32_t rangeLength = 1;
    QByteArray value;
    QByteArray mask;  // empty: none
    std::vector<Matchlet> children;
};

// One entry of the magic list. A type may appear in several entries, as x-twice does.
struct Match {
    QString mimeType;
    std::vector<Matchlet> matchlets;
};

// A mime.cache laid out as update-mime-database lays it out, with nothing but magic.
class CacheBuilder {
public:
    // Reserves a 44-byte header with the major version in its first two bytes, big-endian. The
    // magic list therefore always starts at offset 44.
    explicit CacheBuilder(std::uint16_t majorVersion = 1) {
        reserve(44);
        bytes_[0] = char(majorVersion >> 8);
        bytes_[1] = char(majorVersion & 0xFF);
        bytes_[3] = 2;
    }

    // The list header is 12 bytes, followed by 16 bytes for each match. Header offset 24 points at
    // the list, list+0 holds the count and list+8 points at the first match.
    QByteArray build(const std::vector<Match> &matches) {
        const std::uint32_t list = reserve(12);
        const std::uint32_t first = reserve(16 * static_cast<std::uint32_t>(matches.size()));
        put(24, list);
        put(list, static_cast<std::uint32_t>(matches.size()));
        put(list + 8, first);
        for (std::size_t index = 0; index < matches.size(); ++index) {
            // Each match records the constant 50, the offset of its NUL-terminated Latin-1 type
            // name, its rule count and the offset of its rules.
            const std::uint32_t match = first + 16 * static_cast<std::uint32_t>(index);
            put(match, 50);
            put(match + 4, append(matches[index].mimeType.toLatin1() + '\0'));
            put(match + 8, static_cast<std::uint32_t>(matches[index].matchlets.size()));
            put(match + 12, matchlets(matches[index].matchlets));
        }
        return bytes_;
    }

private:
    // Appends zeroed space and returns where it starts, so fields can be filled in later with put.
    std::uint32_t reserve(std::uint32_t size) {
        const auto at = static_cast<std::uint32_t>(bytes_.size());
        bytes_.append(QByteArray(size, '\0'));
        return at;
    }

    std::uint32_t append(const QByteArray &data) {
        const auto at = static_cast<std::uint32_t>(bytes_.size());
        bytes_.append(data);
        return at;
    }

    // Writes big-endian: 0x01020304 becomes the bytes 01 02 03 04 at positions at through at+3.
    void put(std::uint32_t at, std::uint32_t value) {
        for (int byte = 0; byte < 4; ++byte) {
            bytes_[at + byte] = char(value >> (24 - 8 * byte));
        }
    }

    // The whole 32-byte array is reserved before any value is appended, so sibling rules stay
    // contiguous. Values, masks and child arrays land after it, and children are handled
    // recursively.
    std::uint32_t matchlets(const std::vector<Matchlet> &list) {
        const std::uint32_t first = reserve(32 * static_cast<std::uint32_t>(list.size()));
        for (std::size_t index = 0; index < list.size(); ++index) {
            const Matchlet &matchlet = list[index];
            const std::uint32_t at = first + 32 * static_cast<std::uint32_t>(index);
            put(at, matchlet.rangeStart);
            put(at + 4, matchlet.rangeLength);
            put(at + 8, 1);
            put(at + 12, static_cast<std::uint32_t>(matchlet.value.size()));
            put(at + 16, append(matchlet.value));
            // A zero offset stands for "no mask" and "no children", which is why an empty mask is
            // never appended.
            put(at + 20, matchlet.mask.isEmpty() ? 0 : append(matchlet.mask));
            put(at + 24, static_cast<std::uint32_t>(matchlet.children.size()));
            put(at + 28, matchlet.children.empty() ? 0 : matchlets(matchlet.children));
        }
        return first;
    }

    QByteArray bytes_;
};

Matchlet Rule(std::uint32_t rangeStart, std::uint32_t rangeLength, const QByteArray &value,
              const QByteArray &mask = {}, std::vector<Matchlet> children = {}) {
    return {rangeStart, rangeLength, value, mask, std::move(children)};
}

// Rules for the parameterized cases. The mask 0xF0 on the first byte makes 0x40 through 0x4F
// match. Two entries for x-twice accept either "one" or "two".
const std::vector<Match> Rules = {
    {"application/x-start", {Rule(0, 1, "STA")}},
    {"application/x-ranged", {Rule(4, 8, "MID")}},
    {"application/x-masked", {Rule(0, 1, QByteArray("\x40\x00", 2), QByteArray("\xF0\xFF", 2))}},
    {"application/x-nested", {Rule(0, 1, "PK", {}, {Rule(30, 1, "inner"), Rule(40, 1, "other")})}},
    {"application/x-twice", {Rule(0, 1, "one")}},
    {"application/x-twice", {Rule(0, 1, "two")}},
};

struct RuleCase {
    const char *name;
    QString mimeType;
    QByteArray data;
    bool matches;
};

class MagicRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(MagicRuleTest, MatchesAsTheCacheSays) {
    const MagicRules rules({CacheBuilder().build(Rules)});
    EXPECT_EQ(rules.match(GetParam().mimeType, GetParam().data), GetParam().matches);
}

// 64 bytes of dots with the values written at their offsets.
QByteArray Data(std::initializer_list<std::pair<int, QByteArray>> values) {
    // replace overwrites in place, so the data stays 64 bytes long and the offsets stay exact.
    QByteArray data(64, '.');
    for (const auto &[offset, value] : values) {
        data.replace(offset, value.size(), value);
    }
    return data;
}

// x-ranged matches "MID" starting at offsets 4 through 11, so 3 and 12 fail. For the mask, 0x4F
// AND 0xF0 is 0x40, but 0x50 stays 0x50. Nested data needs "PK" and at least one of its children.
INSTANTIATE_TEST_SUITE_P(
    Cases, MagicRuleTest,
    testing::Values(
        RuleCase{"ValueAtItsOffset", "application/x-start", "STARTED", true},
        RuleCase{"ValueElsewhere", "application/x-start", ".STA", false},
        RuleCase{"DataShorterThanTheValue", "application/x-start", "ST", false},
        RuleCase{"RangeFirstOffset", "application/x-ranged", Data({{4, "MID"}}), true},
        RuleCase{"RangeLastOffset", "application/x-ranged", Data({{11, "MID"}}), true},
        RuleCase{"PastTheRange", "application/x-ranged", Data({{12, "MID"}}), false},
        RuleCase{"BeforeTheRange", "application/x-ranged", Data({{3, "MID"}}), false},
        RuleCase{"RangeRunsPastTheData", "application/x-ranged", "....MI", false},
        RuleCase{"UnderTheMask", "application/x-masked", QByteArray("\x4F\x00rest", 6), true},
        RuleCase{"OutsideTheMask", "application/x-masked", QByteArray("\x50\x00rest", 6), false},
        RuleCase{"ParentAndOneChild", "application/x-nested", Data({{0, "PK"}, {40, "other"}}),
                 true},
        RuleCase{"ParentWithoutChild", "application/x-nested", Data({{0, "PK"}}), false},
        RuleCase{"ChildWithoutParent", "application/x-nested", Data({{30, "inner"}}), false},
        RuleCase{"EitherOfTwoEntries", "application/x-twice", "two!", true},
        RuleCase{"NoRulesAtAll", "application/x-unknown", "STARTED", false}),
    [](const auto &info) { return std::string(info.param.name); });

// has reports whether any rule exists for a type, whatever the data.
TEST(MagicRules, KnowsWhichTypesHaveRules) {
    const MagicRules rules({CacheBuilder().build(Rules)});
    EXPECT_TRUE(rules.has("application/x-nested"));
    EXPECT_FALSE(rules.has("application/x-unknown"));
}

// A cache cut short or with a wild count can only lose rules: it never matches what the
// whole cache does not, and reading it neither hangs nor reads past it.
TEST(MagicRules, BrokenCachesOnlyLoseRules) {
    // The broken caches are the empty array, "MIME", every prefix of lengths 1, 4, 7 and so on,
    // and the whole cache with its count replaced.
    const QByteArray whole = CacheBuilder().build(Rules);
    std::vector<QByteArray> broken{QByteArray(), "MIME"};
    for (qsizetype length = 1; length < whole.size(); length += 3) {
        broken.push_back(whole.left(length));
    }
    QByteArray wildCount = whole;
    // Offset 44 is the list's match count, so this claims 0xFFFFFFFF matches in a cache that holds
    // six.
    wildCount.replace(44, 4, "\xFF\xFF\xFF\xFF");
    broken.push_back(wildCount);
    const std::pair<QString, QByteArray> probes[] = {
        {"application/x-start", "STARTED"},
        {"application/x-nested", Data({{0, "PK"}, {30, "inner"}})},
        {"application/x-nested", Data({{0, "PK"}})},
        {"application/x-masked", QByteArray(2, '\0')}};
    const MagicRules complete({whole});
    for (const QByteArray &cache : broken) {
        const MagicRules rules({cache});
        for (const auto &[mimeType, data] : probes) {
            // As booleans, false <= true, so a broken cache may fail where the whole one matches
            // but never match where it fails.
            EXPECT_LE(rules.match(mimeType, data), complete.match(mimeType, data))
                << mimeType.toStdString() << " in a cache of " << cache.size() << " bytes";
        }
    }
}

// The same rules written under major version 2 are rejected outright.
TEST(MagicRules, ForeignMajorVersionGivesNoRules) {
    EXPECT_FALSE(MagicRules({CacheBuilder(2).build(Rules)}).has("application/x-start"));
}

// Reads the system's own mime database, so the result depends on what is installed on the machine
// running the test.
TEST(MagicRules, InstalledDatabaseHasTheCommonSignatures) {
    const MagicRules &rules = MagicRules::Installed();
    EXPECT_TRUE(rules.match("application/pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"));
    EXPECT_TRUE(rules.match("image/png", "\x89PNG\r\n\x1A\n"));
    EXPECT_FALSE(rules.match("image/png", "%PDF-1.7\n"));
    EXPECT_FALSE(rules.has("text/csv"));
    EXPECT_FALSE(rules.has("application/vnd.ms-powerpoint"));
}

}  // namespace
}  // namespace nachtwache
