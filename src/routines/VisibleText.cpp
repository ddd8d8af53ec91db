/*
 * Walks a raw name and builds display text from it. ASCII goes through AppendAscii, valid UTF-8 is
 * decoded by SequenceLength, and anything that would not show as itself is escaped by
 * AppendHexEscape. An invalid byte consumes only itself, so decoding picks up again at the next
 * byte instead of losing a whole run. The QByteArray overload views the same bytes.
 */
#include "routines/VisibleText.h"

#include <cstdint>

namespace nachtwache {

namespace {

void AppendHexEscape(QString &shown, std::uint32_t value, char kind) {
    static constexpr char Digits[] = "0123456789abcdef";
    shown += u'\\';
    shown += QLatin1Char(kind);
    for (int shift = kind == 'u' ? 12 : 4; shift >= 0; shift -= 4) {
        shown += QLatin1Char(Digits[(value >> shift) & 15]);
    }
}

void AppendAscii(QString &shown, std::uint8_t byte) {
    switch (byte) {
        case '\\':
            shown += QStringLiteral("\\\\");
            return;
        case '\x1b':
            shown += QStringLiteral("\\e");
            return;
        case '\n':
            shown += QStringLiteral("\\n");
            return;
        case '\t':
            shown += QStringLiteral("\\t");
            return;
        case '\r':
            shown += QStringLiteral("\\r");
            return;
        default:
            break;
    }
    // The named escapes above come first. The remaining C0 controls and DEL get hex, e.g. 0x07
    // becomes \x07.
    if (byte < 0x20 || byte == 0x7f) {
        AppendHexEscape(shown, byte, 'x');
    } else {
        shown += QLatin1Char(static_cast<char>(byte));
    }
}

// The length of the valid UTF-8 sequence at the start of bytes, 0 when there is none
// (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF, cut short).
std::size_t SequenceLength(std::string_view bytes, char32_t &codePoint) {
    // Called only with a non-empty view whose first byte is 0x80 or more. Leads 0xc0 and 0xc1
    // (only overlong two-byte forms) and 0xf5 and above fall to the branch that returns 0.
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        codePoint = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        codePoint = lead & 0x0f;
        // Narrows the second byte: after 0xe0 it must be at least 0xa0, which rejects overlong
        // forms, and after 0xed at most 0x9f, which rejects surrogates.
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        codePoint = lead & 0x07;
        // After 0xf0 the second byte must be at least 0x90, which rejects overlong forms. After
        // 0xf4 it must be at most 0x8f, which rejects values above U+10FFFF.
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t index = 1; index < length; ++index) {
        const auto next = static_cast<std::uint8_t>(bytes[index]);
        // Only the second byte uses the narrowed range; later bytes accept 0x80 to 0xbf. Tracing
        // e2 80 ae: the code point is 0x2, then 0x80, then 0x202e.
        if (next < (index == 1 ? low : 0x80) || next > (index == 1 ? high : 0xbf)) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3f);
    }
    return length;
}

bool IsLineBreak(char32_t codePoint) {
    return codePoint == 0x2028 || codePoint == 0x2029;
}

// Marks, embeddings, overrides and isolates reorder what follows them: shown as they are,
// a name could read backwards or pass for another.
bool IsBidiControl(char32_t codePoint) {
    return codePoint == 0x200e || codePoint == 0x200f ||
           (codePoint >= 0x202a && codePoint <= 0x202e) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

}  // namespace

QString VisibleName(std::string_view rawName) {
    QString shown;
    shown.reserve(static_cast<qsizetype>(rawName.size()));
    while (!rawName.empty()) {
        const auto byte = static_cast<std::uint8_t>(rawName[0]);
        if (byte < 0x80) {
            AppendAscii(shown, byte);
            rawName.remove_prefix(1);
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = SequenceLength(rawName, codePoint);
        // Only the lead byte is escaped and skipped, so a valid sequence that follows a stray byte
        // still shows.
        if (length == 0) {
            AppendHexEscape(shown, byte, 'x');
            rawName.remove_prefix(1);
            continue;
        }
        // A decoded code point of 0x9f or less can only be a C1 control, since ASCII never reaches
        // this point. For example, c2 9b gives \x9b.
        if (codePoint <= 0x9f) {
            AppendHexEscape(shown, codePoint, 'x');
        } else if (IsLineBreak(codePoint) || IsBidiControl(codePoint)) {
            AppendHexEscape(shown, codePoint, 'u');
        } else {
            // Everything else, including characters beyond the BMP such as emoji, is appended
            // whole, and fromUcs4 builds the surrogate pair.
            shown += QString::fromUcs4(&codePoint, 1);
        }
        rawName.remove_prefix(length);
    }
    return shown;
}

QString VisibleName(const QByteArray &rawName) {
    return VisibleName(
        std::string_view(rawName.constData(), static_cast<std::size_t>(rawName.size())));
}

}  // namespace nachtwache
