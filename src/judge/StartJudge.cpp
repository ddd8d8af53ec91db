#include "judge/StartJudge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include "judge/MagicRules.h"
#include "routines/UiLanguage.h"

namespace nachtwache {

namespace {

// Every type derives from these; they say nothing about a file.
bool IsGeneric(const QString &mimeType) {
    return mimeType == u"application/octet-stream" || mimeType == u"text/plain";
}

// The type and the types it derives from, without the generic ones.
QStringList SpecificLineage(const QMimeType &type) {
    QStringList lineage = type.allAncestors();
    lineage.prepend(type.name());
    lineage.removeIf(IsGeneric);
    return lineage;
}

bool IsText(const QMimeType &type) {
    return type.inherits(QStringLiteral("text/plain"));
}

bool HasMagic(const QMimeType &type) {
    const QStringList lineage = SpecificLineage(type);
    return std::ranges::any_of(
        lineage, [](const QString &name) { return MagicRules::Installed().has(name); });
}

bool Judgeable(const QMimeType &type) {
    return !type.isDefault() && (IsText(type) || HasMagic(type));
}

// The same type, one derived from the other, or both from a common specific type: a .docx
// that Qt reads as a zip archive fits, as does a .zip that it reads as an OpenDocument.
bool Related(const QMimeType &named, const QMimeType &read) {
    if (!read.isValid() || IsGeneric(read.name())) {
        return false;
    }
    const QStringList readLineage = SpecificLineage(read);
    const QStringList namedLineage = SpecificLineage(named);
    return std::ranges::any_of(
        namedLineage, [&readLineage](const QString &name) { return readLineage.contains(name); });
}

// Qt names only the rule of the highest priority that the data meets; the named type's
// own rules may be met as well.
bool MeetsMagic(const QMimeType &named, QByteArrayView data) {
    const QStringList lineage = SpecificLineage(named);
    return std::ranges::any_of(
        lineage, [data](const QString &name) { return MagicRules::Installed().match(name, data); });
}

QByteArrayView ViewOf(std::span<const std::uint8_t> bytes) {
    return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

bool Fits(const QMimeType &named, const QMimeType &read, std::span<const std::uint8_t> start) {
    return Related(named, read) || MeetsMagic(named, ViewOf(start)) ||
           (IsText(named) && ReadsAsText(start));
}

bool IsStrayControl(char32_t character) {
    const bool control = character < 0x20 || (character >= 0x7F && character <= 0x9F);
    return control && character != '\t' && character != '\n' && character != '\f' &&
           character != '\r';
}

bool FewStrays(std::size_t strays, std::size_t characters) {
    constexpr std::size_t OneIn = 32;
    return strays * OneIn <= characters;
}

// Counts characters, not code units; a surrogate without its partner is a stray.
bool FewStrayControls(QStringView text) {
    std::size_t characters = 0;
    std::size_t strays = 0;
    for (qsizetype index = 0; index < text.size(); ++index, ++characters) {
        const QChar unit = text[index];
        if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            ++index;
        } else if (unit.isSurrogate() || IsStrayControl(unit.unicode())) {
            ++strays;
        }
    }
    return FewStrays(strays, characters);
}

// Windows-1252 gives every byte a character but these five.
bool IsUnassignedInWindows1252(std::uint8_t byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

bool FewStrayBytesInWindows1252(std::span<const std::uint8_t> bytes) {
    const auto strays = std::ranges::count_if(bytes, [](std::uint8_t byte) {
        return (byte < 0x80 && IsStrayControl(byte)) || IsUnassignedInWindows1252(byte);
    });
    return FewStrays(static_cast<std::size_t>(strays), bytes.size());
}

// The odds, per test, that random bytes pass for structured ones.
constexpr double Improbable = 1e-7;

// The probability that a count of successes in n trials of probability p reaches k.
double UpperTail(std::size_t n, double p, std::size_t k) {
    double tail = 0;
    for (std::size_t successes = k; successes <= n; ++successes) {
        const double logTerm = std::lgamma(n + 1.0) - std::lgamma(successes + 1.0) -
                               std::lgamma(n - successes + 1.0) + successes * std::log(p) +
                               (n - successes) * std::log1p(-p);
        const double term = std::exp(logTerm);
        tail += term;
        if (successes > n * p && term < tail * 1e-12) {
            break;
        }
    }
    return tail;
}

// Headers repeat bytes, zeros above all, and spell names and tags in ASCII; random bytes
// do neither more than chance allows.
bool HasStructure(std::span<const std::uint8_t> bytes) {
    std::array<std::size_t, 256> counts{};
    std::size_t ascii = 0;
    for (const std::uint8_t byte : bytes) {
        ++counts[byte];
        ascii += (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r';
    }
    constexpr double AsciiShare = 98.0 / 256;
    const std::size_t most = *std::ranges::max_element(counts);
    return counts.size() * UpperTail(bytes.size(), 1.0 / 256, most) < Improbable ||
           UpperTail(bytes.size(), AsciiShare, ascii) < Improbable;
}

// A stateful decoder keeps a character cut off at the end pending instead of failing on it.
std::optional<QString> Decoded(QStringDecoder::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// A name like "Schrift.pcf.gz" stands for a font, and its content may also be just what
// ".gz" alone says.
QString LastExtensionAlone(const QString &fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? QStringLiteral("x") + fileName.sliced(dot) : QString();
}

// The comment of a type in the program's language from the shared MIME database's own XML,
// which holds every language's (English without a language attribute);
// QMimeType::comment() follows the locale, English under C.
QString CommentInDatabase(const QString &mimeType, UiLanguage language) {
    const QString wanted = language == UiLanguage::German ? QStringLiteral("de") : QString();
    const QStringList files =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                  QStringLiteral("mime/") + mimeType + QStringLiteral(".xml"));
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        QXmlStreamReader xml(&file);
        while (xml.readNextStartElement()) {
            if (xml.name() != u"mime-type") {
                xml.skipCurrentElement();
                continue;
            }
            while (xml.readNextStartElement()) {
                if (xml.name() == u"comment" &&
                    xml.attributes().value(QLatin1StringView("xml:lang")) == wanted) {
                    return xml.readElementText().simplified();
                }
                xml.skipCurrentElement();
            }
        }
    }
    return {};
}

// Read once per type: the judge runs for every file, and on several threads.
QString Comment(const QMimeType &type) {
    static std::mutex cacheMutex;
    static QHash<QString, QString> cache;
    const UiLanguage language = ProgramLanguage();
    const QString key = QString::fromLatin1(LanguageCode(language)) + u' ' + type.name();
    const std::lock_guard lock(cacheMutex);
    const auto known = cache.constFind(key);
    if (known != cache.constEnd()) {
        return *known;
    }
    QString comment = CommentInDatabase(type.name(), language);
    // Without a comment in the language the type's own name reads neutrally: "vom Typ
    // application/x-foo".
    if (comment.isEmpty()) {
        comment = type.name();
    }
    cache.insert(key, comment);
    return comment;
}

// Mostly one type; a few extensions stand for several ("OpenType-Schrift" and a template).
QString Described(const QList<QMimeType> &types) {
    QStringList descriptions;
    for (const QMimeType &type : types) {
        descriptions.append(Comment(type));
    }
    descriptions.sort();
    return descriptions.join(QCoreApplication::translate("StartJudge", " oder "));
}

}  // namespace

bool ReadsAsText(std::span<const std::uint8_t> bytes) {
    const QByteArrayView view = ViewOf(bytes);
    if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        const auto text =
            Decoded(view.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                    view.sliced(2));
        return text && FewStrayControls(*text);
    }
    if (const auto text = Decoded(QStringDecoder::Utf8, view)) {
        return FewStrayControls(*text);
    }
    return FewStrayBytesInWindows1252(bytes);
}

bool PlainlyText(std::span<const std::uint8_t> bytes) {
    const QByteArrayView view = ViewOf(bytes);
    if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        return ReadsAsText(bytes);
    }
    if (const auto text = Decoded(QStringDecoder::Utf8, view)) {
        return FewStrayControls(*text);
    }
    constexpr std::size_t MostlyAsciiOutOf4 = 3;
    const auto ascii = std::ranges::count_if(bytes, [](std::uint8_t byte) {
        return (byte >= 0x20 && byte < 0x7F) || (byte >= '\t' && byte <= '\r');
    });
    return FewStrayBytesInWindows1252(bytes) &&
           static_cast<std::size_t>(ascii) * 4 >= bytes.size() * MostlyAsciiOutOf4;
}

bool LooksRandom(std::span<const std::uint8_t> bytes) {
    for (const std::size_t window : {64, 512, 4096}) {
        if (HasStructure(bytes.first(std::min(window, bytes.size())))) {
            return false;
        }
        if (window >= bytes.size()) {
            break;
        }
    }
    return true;
}

StartJudgement JudgeByContent(std::span<const std::uint8_t> start) {
    if (start.size() < ShortestUntypedStart) {
        return {};
    }
    if (PlainlyText(start)) {
        return {StartFit::Fits, {}};
    }
    // Qt calls anything without control characters text; only a type found by its magic
    // tells something here.
    const QMimeDatabase database;
    const QMimeType read = database.mimeTypeForData(ViewOf(start).toByteArray());
    if (!read.isDefault() && !read.inherits(QStringLiteral("text/plain"))) {
        return {StartFit::Fits, {}};
    }
    return {LooksRandom(start) ? StartFit::DoesNotFit : StartFit::Fits, {}};
}

StartJudgement JudgeStart(const QString &fileName, std::span<const std::uint8_t> start) {
    if (start.size() < ShortestJudgedStart) {
        return {};
    }
    const QMimeDatabase database;
    const QList<QMimeType> named =
        fileName.isEmpty() ? QList<QMimeType>() : database.mimeTypesForFileName(fileName);
    QList<QMimeType> claimed = named;
    for (const QMimeType &type : database.mimeTypesForFileName(LastExtensionAlone(fileName))) {
        if (!claimed.contains(type)) {
            claimed.append(type);
        }
    }
    if (named.isEmpty() || !std::ranges::all_of(claimed, Judgeable)) {
        return JudgeByContent(start);
    }
    const QMimeType read = database.mimeTypeForData(ViewOf(start).toByteArray());
    if (std::ranges::any_of(claimed,
                            [&](const QMimeType &type) { return Fits(type, read, start); })) {
        return {StartFit::Fits, Described(named)};
    }
    // Structured content of another kind: the name may lie, or the database may not know
    // this variant of the type (Excel 97, ELF libraries, Python 3 bytecode, ...).
    if (!LooksRandom(start)) {
        return {};
    }
    return {StartFit::DoesNotFit, Described(named)};
}

}  // namespace nachtwache
