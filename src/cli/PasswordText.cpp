/*
 * Turns password bytes into key bytes by decoding the UTF-8 straight into a SecretBytes buffer,
 * checking it and re-encoding it as Windows-1252 secret bytes. RefusalText words the two refusals
 * in German.
 */
#include "cli/PasswordText.h"

#include <QStringDecoder>
#include <QStringList>

#include "crypt/Windows1252.h"

namespace nachtwache::cli {

CheckedPassword CheckPassword(std::span<const std::uint8_t> utf8, PasswordPurpose purpose) {
    // Decoded into a buffer that wipes itself, never into a QString that would not.
    QStringDecoder decoder(QStringConverter::Utf8);
    const QByteArrayView input(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // requiredSpace gives an upper bound in UTF-16 units; one more unit is added and the count
    // converted to bytes, since appendToBuffer writes QChars into the raw buffer.
    SecretBytes units(static_cast<std::size_t>(decoder.requiredSpace(input.size()) + 1) *
                      sizeof(char16_t));
    auto *begin = reinterpret_cast<QChar *>(units.bytes().data());
    const QChar *end = decoder.appendToBuffer(begin, input);
    if (decoder.hasError()) {
        return {PasswordCheck::NotUtf8, {}, {}};
    }
    const std::u16string_view text(reinterpret_cast<const char16_t *>(begin),
                                   static_cast<std::size_t>(end - begin));
    // Only NewContainer requires every character to map to Windows-1252; opening a container and
    // NewStrongContainer skip this test.
    if (purpose == PasswordPurpose::NewContainer) {
        std::u16string unmappable = UnmappableWindows1252(text);
        if (!unmappable.empty()) {
            return {PasswordCheck::Unmappable, {}, std::move(unmappable)};
        }
    }
    return {PasswordCheck::Accepted, EncodeWindows1252Secret(text), {}};
}

QString RefusalText(const CheckedPassword &checked) {
    switch (checked.check) {
        case PasswordCheck::NotUtf8:
            return QStringLiteral("Das Passwort ist kein gültiger UTF-8-Text.");
        case PasswordCheck::Unmappable: {
            QStringList listed;
            const auto characters = QString::fromStdU16String(checked.unmappable);
            // A high surrogate and the unit after it are listed as one character, so a character
            // beyond the Basic Multilingual Plane appears once and not as two halves.
            for (qsizetype index = 0; index < characters.size(); ++index) {
                const bool pair = characters.at(index).isHighSurrogate();
                listed << characters.mid(index, pair ? 2 : 1);
                index += pair ? 1 : 0;
            }
            return QStringLiteral(
                       "Das Passwort enthält Zeichen, die Nachtwache nicht voneinander "
                       "unterscheiden kann: %1 – bitte nur Buchstaben, Ziffern und Zeichen "
                       "westeuropäischer Tastaturen verwenden.")
                .arg(listed.join(u' '));
        }
        case PasswordCheck::Accepted:
            break;
    }
    return {};
}

}  // namespace nachtwache::cli
