#include "routines/StartJudge.h"

#include <algorithm>

#include <QByteArray>
#include <QMimeDatabase>
#include <QStringDecoder>

#include "routines/MagicRules.h"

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

// A stateful decoder keeps a character cut off at the end pending instead of failing on it.
std::optional<QString> Decoded(QStringDecoder::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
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

StartJudgement JudgeStart(const QString &fileName, std::span<const std::uint8_t> start) {
    if (start.size() < ShortestJudgedStart) {
        return {};
    }
    const QMimeDatabase database;
    const QList<QMimeType> claimed = database.mimeTypesForFileName(fileName);
    if (claimed.isEmpty() || !std::ranges::all_of(claimed, Judgeable)) {
        return {};
    }
    const QMimeType read = database.mimeTypeForData(ViewOf(start).toByteArray());
    const bool fits = std::ranges::any_of(
        claimed, [&](const QMimeType &named) { return Fits(named, read, start); });
    return {fits ? StartFit::Fits : StartFit::DoesNotFit,
            database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).comment()};
}

}  // namespace nachtwache
