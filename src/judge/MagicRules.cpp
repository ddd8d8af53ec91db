/*
 * Reads the magic rules straight from the bytes of mime.cache files and tests data against the
 * rules of one type. The constructor walks each cache's magic list once and records, per type
 * name, which cache holds its top matchlets and where. The caches are kept, so that match can
 * later walk those matchlets and their children on demand. Every read of a cache goes through
 * Card32, Slice or NameAt, which give nothing rather than run past the end, so a truncated cache
 * yields fewer rules or failed matches.
 */
#include "judge/MagicRules.h"

#include <QFile>
#include <QStandardPaths>

#include <optional>

namespace nachtwache {

namespace {

// The layout of mime.cache: big-endian 32-bit fields that point at other parts of it.
constexpr std::uint16_t CacheMajorVersion = 1;
constexpr std::uint32_t MagicListField = 24;
constexpr std::uint32_t MatchSize = 16;
constexpr std::uint32_t MatchletSize = 32;
// Real rules nest a few levels; a deeper chain can only come from a broken cache.
constexpr int DeepestMatchlet = 32;

// A big-endian 32-bit field at offset, or nothing when its four bytes would pass the end; the
// 64-bit offset keeps offset plus 4 from wrapping for any 32-bit field value.
std::optional<std::uint32_t> Card32(const QByteArray &cache, std::uint64_t offset) {
    if (offset + 4 > static_cast<std::uint64_t>(cache.size())) {
        return std::nullopt;
    }
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(cache.constData()) + offset;
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The cache's bytes at offset, or nothing when they would run past its end.
std::optional<QByteArrayView> Slice(const QByteArray &cache, std::uint64_t offset,
                                    std::uint64_t length) {
    // Comparing the length with the room left, instead of comparing offset plus length with the
    // size, keeps the sum from wrapping.
    if (offset > static_cast<std::uint64_t>(cache.size()) ||
        length > static_cast<std::uint64_t>(cache.size()) - offset) {
        return std::nullopt;
    }
    return QByteArrayView(cache).sliced(static_cast<qsizetype>(offset),
                                        static_cast<qsizetype>(length));
}

// A NUL-terminated Latin-1 name, or nothing when the offset lies past the end or no NUL follows
// it.
std::optional<QString> NameAt(const QByteArray &cache, std::uint32_t offset) {
    if (offset >= static_cast<std::uint32_t>(cache.size())) {
        return std::nullopt;
    }
    const qsizetype end = cache.indexOf('\0', offset);
    if (end < 0) {
        return std::nullopt;
    }
    return QString::fromLatin1(cache.constData() + offset, end - offset);
}

// The caller must ensure that data and the mask hold at least value.size() bytes; without a mask
// every bit is compared.
bool EqualUnderMask(QByteArrayView data, QByteArrayView value, std::optional<QByteArrayView> mask) {
    for (qsizetype index = 0; index < value.size(); ++index) {
        const char bits = mask ? (*mask)[index] : char(0xFF);
        if ((data[index] & bits) != (value[index] & bits)) {
            return false;
        }
    }
    return true;
}

// One matchlet alone, without its children: the value (under the mask) at any offset of
// its range. The word size is left aside, as Qt leaves it.
bool MatchletMeets(const QByteArray &cache, std::uint64_t matchlet, QByteArrayView data) {
    const auto rangeStart = Card32(cache, matchlet);
    const auto rangeLength = Card32(cache, matchlet + 4);
    const auto valueLength = Card32(cache, matchlet + 12);
    const auto valueOffset = Card32(cache, matchlet + 16);
    const auto maskOffset = Card32(cache, matchlet + 20);
    if (!rangeStart || !rangeLength || !valueLength || !valueOffset || !maskOffset) {
        return false;
    }
    const auto value = Slice(cache, *valueOffset, *valueLength);
    // A mask offset of 0 means no mask; a mask is as long as the value.
    const auto mask = *maskOffset != 0 ? Slice(cache, *maskOffset, *valueLength)
                                       : std::optional<QByteArrayView>();
    if (!value || (*maskOffset != 0 && !mask)) {
        return false;
    }
    const std::uint64_t rangeEnd = std::uint64_t{*rangeStart} + *rangeLength;
    for (std::uint64_t at = *rangeStart; at < rangeEnd; ++at) {
        // Later offsets only run further, so the first offset where the value would pass the
        // data's end ends the test. For example, range start 0, range length 4, a 4-byte value and
        // 6 bytes of data try offsets 0, 1 and 2. A range length of 0 tries none.
        if (at + value->size() > static_cast<std::uint64_t>(data.size())) {
            return false;
        }
        if (EqualUnderMask(data.sliced(static_cast<qsizetype>(at)), *value, mask)) {
            return true;
        }
    }
    return false;
}

QByteArray ReadCache(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

const MagicRules &MagicRules::Installed() {
    // Built once on first use, even when several threads call at the same time; a cache that
    // cannot be read comes in empty and adds no rules.
    static const MagicRules installed = [] {
        std::vector<QByteArray> caches;
        for (const QString &path : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("mime/mime.cache"))) {
            caches.push_back(ReadCache(path));
        }
        return MagicRules(std::move(caches));
    }();
    return installed;
}

MagicRules::MagicRules(std::vector<QByteArray> caches) : caches_(std::move(caches)) {
    for (std::size_t index = 0; index < caches_.size(); ++index) {
        const QByteArray &cache = caches_[index];
        const auto version = Card32(cache, 0);
        const auto list = Card32(cache, MagicListField);
        // The major version sits in the upper 16 bits of the first field.
        if (!version || *version >> 16 != CacheMajorVersion || !list) {
            continue;
        }
        // The magic list begins with its entry count, and 8 bytes further on comes the offset of
        // its first 16-byte match entry; the priority at the start of each entry is not kept.
        const auto count = Card32(cache, *list);
        const auto first = Card32(cache, std::uint64_t{*list} + 8);
        for (std::uint32_t entry = 0; count && first && entry < *count; ++entry) {
            const std::uint64_t match = *first + std::uint64_t{entry} * MatchSize;
            const auto nameOffset = Card32(cache, match + 4);
            const auto matchletCount = Card32(cache, match + 8);
            const auto firstMatchlet = Card32(cache, match + 12);
            const auto name = nameOffset ? NameAt(cache, *nameOffset) : std::nullopt;
            // A broken entry ends this cache's list, but the rules found before it stay.
            if (!name || !matchletCount || !firstMatchlet) {
                break;
            }
            // A type can get several rules, from one cache or from several caches.
            rules_.insert(*name, {index, *matchletCount, *firstMatchlet});
        }
    }
}

bool MagicRules::has(const QString &mimeType) const {
    return rules_.contains(mimeType);
}

bool MagicRules::match(const QString &mimeType, QByteArrayView data) const {
    // In a QMultiHash the entries of one key lie next to each other, so this loop visits every
    // rule of the type; meeting any one of them is enough.
    for (auto rule = rules_.constFind(mimeType); rule != rules_.cend() && rule.key() == mimeType;
         ++rule) {
        if (matchAny(caches_[rule->cache], rule->matchletCount, rule->firstMatchlet, data, 0)) {
            return true;
        }
    }
    return false;
}

// A matchlet meets the data when its own test passes and, if it has children, one of them
// meets it too.
bool MagicRules::matchAny(const QByteArray &cache, std::uint32_t count, std::uint32_t first,
                          QByteArrayView data, int depth) const {
    // Top matchlets are at depth 0, so at most 33 levels are followed.
    if (depth > DeepestMatchlet) {
        return false;
    }
    for (std::uint32_t index = 0; index < count; ++index) {
        const std::uint64_t matchlet = first + std::uint64_t{index} * MatchletSize;
        if (matchlet + MatchletSize > static_cast<std::uint64_t>(cache.size())) {
            return false;  // a broken count: the rest lies beyond the cache
        }
        if (!MatchletMeets(cache, matchlet, data)) {
            continue;
        }
        // The child count and the offset of the first child sit at bytes 24 and 28 of the 32-byte
        // matchlet.
        const auto childCount = Card32(cache, matchlet + 24);
        const auto firstChild = Card32(cache, matchlet + 28);
        if (!childCount || !firstChild) {
            continue;
        }
        // A matchlet without children decides on its own; a matchlet with children also needs one
        // child to meet the data.
        if (*childCount == 0 || matchAny(cache, *childCount, *firstChild, data, depth + 1)) {
            return true;
        }
    }
    return false;
}

}  // namespace nachtwache
