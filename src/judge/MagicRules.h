#pragma once

// The magic rules of the shared MIME database, read from the same mime.cache files that Qt
// reads. Qt tells only which type wins for some data; the judge also needs to know whether
// a given type has rules at all and whether the data meets them, whatever else it meets.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace nachtwache {

class MagicRules {
public:
    // The rules of every mime.cache in the desktop's data folders, read once.
    static const MagicRules &Installed();

    // Rules from the bytes of mime.cache files; a cache of another major version adds none.
    explicit MagicRules(std::vector<QByteArray> caches);

    [[nodiscard]] bool has(const QString &mimeType) const;
    // Whether data meets one of the type's own rules (its parents' rules do not count).
    [[nodiscard]] bool match(const QString &mimeType, QByteArrayView data) const;

private:
    // One rule: the top matchlets of a match entry in one cache.
    struct Rule {
        std::size_t cache = 0;
        std::uint32_t matchletCount = 0;
        std::uint32_t firstMatchlet = 0;
    };

    bool matchAny(const QByteArray &cache, std::uint32_t count, std::uint32_t first,
                  QByteArrayView data, int depth) const;

    std::vector<QByteArray> caches_;
    QMultiHash<QString, Rule> rules_;
};

}  // namespace nachtwache
