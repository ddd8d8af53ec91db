/*
 * Checks new passwords and turns typed passwords into the bytes a container's key is made from,
 * keeping every decoded copy in buffers that wipe themselves. Utf16Secret decodes the UTF-8 bytes
 * once into such a buffer; CheckNewPassword, Windows1252Password and NfcPassword each start from
 * it. CheckNewPassword gives a verdict with counts and kind names only, and VerdictSentence turns
 * that verdict into a translated message. ReusedPasswordRefusal compares the NFC forms from
 * NfcPassword, falling back to raw bytes.
 */
#include "run/PasswordRule.h"

#include <algorithm>
#include <map>

#include <string.h>

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include "crypt/Windows1252.h"
#include "routines/TextRoutines.h"

namespace nachtwache {

namespace {

// Decoded into a buffer that wipes itself, never into a QString that would not.
class Utf16Secret {
public:
    // The buffer is sized from requiredSpace plus one unit, so it can be longer than the text;
    // length_ records where the decoder actually stopped, and text() shows only that much.
    explicit Utf16Secret(const SecretBytes &utf8) {
        // A byte-order mark that is still there is part of the password: the reader took
        // off the one an editor writes, and none may vanish between check and key.
        QStringDecoder decoder(
            QStringConverter::Utf8,
            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const auto bytes = utf8.bytes();
        const QByteArrayView input(bytes.data(), static_cast<qsizetype>(bytes.size()));
        units_ = SecretBytes(static_cast<std::size_t>(decoder.requiredSpace(input.size()) + 1) *
                             sizeof(char16_t));
        auto *begin = reinterpret_cast<QChar *>(units_.bytes().data());
        const QChar *end = decoder.appendToBuffer(begin, input);
        // Any invalid sequence marks the whole password invalid. Because the decoder is stateless
        // and keeps nothing for a later call, a sequence cut off at the end counts as an error
        // too.
        valid_ = !decoder.hasError();
        length_ = static_cast<std::size_t>(end - begin);
    }
    bool valid() const { return valid_; }
    std::u16string_view text() const {
        return {reinterpret_cast<const char16_t *>(units_.bytes().data()), length_};
    }

private:
    SecretBytes units_;
    std::size_t length_ = 0;
    bool valid_ = false;
};

// Returns the code point starting at index and leaves index on its last unit, so the caller's
// ++index moves past a whole pair. For example, U+1F600 is stored as D83D DE00: the call returns
// 0x1F600 and moves index to the DE00 unit. A surrogate without its partner is returned as that
// unit alone.
char32_t CodePointAt(std::u16string_view text, std::size_t &index) {
    const char16_t unit = text[index];
    if (QChar::isHighSurrogate(unit) && index + 1 < text.size() &&
        QChar::isLowSurrogate(text[index + 1])) {
        return QChar::surrogateToUcs4(unit, text[++index]);
    }
    return unit;
}

QString Translated(const char *source) {
    return QCoreApplication::translate("PasswordRule", source);
}

// Kinds a user recognises his characters by, in a fixed order.
QString KindOf(char32_t codePoint) {
    // The ranges are tried in order, and the first match names the kind. Anything outside all of
    // them falls to "andere Zeichen", including Latin letters that have no Windows-1252 byte.
    if (codePoint >= 0x0370 && codePoint <= 0x03FF) {
        return Translated(QT_TRANSLATE_NOOP("PasswordRule", "griechische Buchstaben"));
    }
    if (codePoint >= 0x0400 && codePoint <= 0x052F) {
        return Translated(QT_TRANSLATE_NOOP("PasswordRule", "kyrillische Buchstaben"));
    }
    if (codePoint >= 0x0590 && codePoint <= 0x05FF) {
        return Translated(QT_TRANSLATE_NOOP("PasswordRule", "hebräische Buchstaben"));
    }
    if (codePoint >= 0x0600 && codePoint <= 0x06FF) {
        return Translated(QT_TRANSLATE_NOOP("PasswordRule", "arabische Buchstaben"));
    }
    if ((codePoint >= 0x2E80 && codePoint <= 0x9FFF) ||
        (codePoint >= 0xAC00 && codePoint <= 0xD7AF) ||
        (codePoint >= 0xF900 && codePoint <= 0xFAFF) ||
        (codePoint >= 0x20000 && codePoint <= 0x3FFFF)) {
        return Translated(QT_TRANSLATE_NOOP(
            "PasswordRule", "chinesische, japanische oder koreanische Schriftzeichen"));
    }
    if ((codePoint >= 0x1F000 && codePoint <= 0x1FAFF) ||
        (codePoint >= 0x2600 && codePoint <= 0x27BF)) {
        return Translated(QT_TRANSLATE_NOOP("PasswordRule", "Emoji"));
    }
    return Translated(QT_TRANSLATE_NOOP("PasswordRule", "andere Zeichen"));
}

QString CountedCharacters(int count) {
    return count == 1 ? Translated(QT_TRANSLATE_NOOP("PasswordRule", "1 Zeichen"))
                      : Translated(QT_TRANSLATE_NOOP("PasswordRule", "%1 Zeichen")).arg(count);
}

QString MismatchWarning() {
    return Translated(QT_TRANSLATE_NOOP("PasswordRule",
                                        "WARNUNG:\\n\\nDie beiden Passwort-Eingaben sind nicht "
                                        "identisch!\\n\\nBitte wiederholen Sie die Eingabe."));
}

QString EmptyPasswordQuestion() {
    return Translated(QT_TRANSLATE_NOOP(
        "PasswordRule",
        "WARNUNG:\\n\\nSie haben KEINE Eingabe gemacht! Das heißt, dass die Daten OHNE Passwort "
        "verschlüsselt werden.\\n\\nBitte beachten Sie, dass in diesem Fall JEDER die "
        "verschlüsselten Daten lesbar machen kann, der ebenfalls KEIN Passwort eingibt.\\n\\nSind "
        "Sie sicher, dass "
        "Sie fortfahren wollen?"));
}

// Names no character of the password: the message may be seen by others.
QString UnmappableWarning() {
    // %1 is filled with the counted characters, %2 with the kind names and %3 with strongChoice by
    // VerdictSentence.
    return Translated(QT_TRANSLATE_NOOP(
        "PasswordRule",
        "WARNUNG:\\n\\nDas Passwort enthält %1 (%2), die Nachtwache in diesem Containerformat "
        "nicht "
        "voneinander unterscheiden kann.\\n\\nBitte verwenden Sie nur Buchstaben, Ziffern und "
        "Zeichen westeuropäischer Tastaturen, oder wählen Sie %3: Dieser Container "
        "unterscheidet jedes Zeichen."));
}

QString NotUtf8Warning() {
    return Translated(
        QT_TRANSLATE_NOOP("PasswordRule", "Das Passwort ist kein gültiger UTF-8-Text."));
}

}  // namespace

NewPasswordCheck CheckNewPassword(const SecretBytes &first, const SecretBytes &second,
                                  PasswordPurpose purpose) {
    // The raw bytes are compared before anything is decoded, so two entries that differ only in
    // normalisation count as a mismatch.
    if (!std::ranges::equal(first.bytes(), second.bytes())) {
        return {NewPasswordVerdict::Mismatch, 0, {}};
    }
    const Utf16Secret text(first);
    if (!text.valid()) {
        return {NewPasswordVerdict::NotUtf8, 0, {}};
    }
    // Counted unit by unit: a list of the characters would be one more copy of them.
    if (purpose == PasswordPurpose::NewContainer) {
        // The map is keyed by the translated name, so each kind is named once however many of its
        // characters occur, and the names come out in the map's string order.
        std::map<QString, int> kinds;
        int count = 0;
        for (std::size_t index = 0; index < text.text().size(); ++index) {
            const char16_t unit = text.text()[index];
            const char32_t codePoint = CodePointAt(text.text(), index);
            // A code point above 0xFFFF is counted without testing its first unit. Each character
            // adds one to count, not one per unit. For example, "aé€😀" gives count 1 with the kind
            // Emoji, because é and € have Windows-1252 bytes.
            if (codePoint > 0xFFFF || !Windows1252Byte(unit)) {
                ++count;
                kinds.emplace(KindOf(codePoint), 0);
            }
        }
        if (count > 0) {
            QStringList named;
            for (const auto &[kind, unused] : kinds) {
                named << kind;
            }
            return {NewPasswordVerdict::Unmappable, count, named.join(QStringLiteral(", "))};
        }
    }
    // Empty is checked last, so equal empty entries pass the character check with nothing counted
    // and end here. Unequal entries have already returned Mismatch above.
    if (first.empty()) {
        return {NewPasswordVerdict::AskIfMeantEmpty, 0, {}};
    }
    return {};
}

QString VerdictSentence(const NewPasswordCheck &check, const QString &strongChoice) {
    // Accepted, and any verdict not listed, gives an empty string. NotUtf8 is returned without any
    // of the line-feed handling the other messages get.
    switch (check.verdict) {
        case NewPasswordVerdict::Mismatch:
            return WithLineFeeds(ExpandMessage(MismatchWarning()));
        case NewPasswordVerdict::Unmappable:
            return WithLineFeeds(ExpandEscapes(UnmappableWarning()))
                .arg(CountedCharacters(check.unmappableCount), check.unmappableKinds, strongChoice);
        case NewPasswordVerdict::NotUtf8:
            return NotUtf8Warning();
        case NewPasswordVerdict::AskIfMeantEmpty:
            return WithLineFeeds(ExpandMessage(EmptyPasswordQuestion()));
        case NewPasswordVerdict::Accepted:
            break;
    }
    return {};
}

std::optional<SecretBytes> Windows1252Password(const SecretBytes &utf8) {
    const Utf16Secret text(utf8);
    if (!text.valid()) {
        return std::nullopt;
    }
    // Only a password that decoded cleanly reaches the encoding; bytes that are not valid UTF-8
    // give nullopt, so no key is built from a guess.
    return EncodeWindows1252Secret(text.text());
}

SecretBytes Utf8Password(std::u16string_view typed) {
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QStringView input(typed.data(), static_cast<qsizetype>(typed.size()));
    // Encodes into a wiping buffer sized for the worst case, then copies just the written bytes
    // into a second one. The oversized room is a SecretBytes, so it is wiped as well.
    SecretBytes room(static_cast<std::size_t>(encoder.requiredSpace(input.size())));
    auto *begin = reinterpret_cast<char *>(room.bytes().data());
    const char *end = encoder.appendToBuffer(begin, input);
    SecretBytes exact(static_cast<std::size_t>(end - begin));
    std::copy(begin, const_cast<char *>(end), reinterpret_cast<char *>(exact.bytes().data()));
    return exact;
}

std::optional<SecretBytes> NfcPassword(const SecretBytes &utf8) {
    const Utf16Secret text(utf8);
    if (!text.valid()) {
        return std::nullopt;
    }
    // The raw units stay in the wiping buffer; only the normalised copy is Qt's, and it is
    // wiped before it is freed.
    const QString typed = QString::fromRawData(reinterpret_cast<const QChar *>(text.text().data()),
                                               static_cast<qsizetype>(text.text().size()));
    // normalized can be the only heap copy that Qt owns, which is why it is wiped once its UTF-8
    // is taken.
    QString normalized = typed.normalized(QString::NormalizationForm_C);
    SecretBytes bytes = Utf8Password({reinterpret_cast<const char16_t *>(normalized.utf16()),
                                      static_cast<std::size_t>(normalized.size())});
    // When normalisation returns typed's own data unchanged, that data is Utf16Secret's buffer,
    // which wipes itself. It is therefore left alone here.
    if (normalized.constData() != typed.constData()) {
        explicit_bzero(const_cast<QChar *>(normalized.constData()),
                       static_cast<std::size_t>(normalized.size()) * sizeof(QChar));
    }
    return bytes;
}

std::optional<Refusal> ReusedPasswordRefusal(const FormatTraits &source, const SecretBytes &current,
                                             const SecretBytes &newPassword,
                                             const std::string &file) {
    // For a source format that keeps its password secret, the new password may be the same as the
    // old one.
    if (!source.givesPasswordAway) {
        return std::nullopt;
    }
    const std::optional<SecretBytes> currentText = NfcPassword(current);
    const std::optional<SecretBytes> newText = NfcPassword(newPassword);
    // Both passwords are compared as NFC UTF-8 when both decode, so precomposed é (C3 A9) and e
    // plus a combining accent (65 CC 81) count as the same. If either is not valid UTF-8, the raw
    // bytes are compared instead.
    const bool same = currentText && newText ? SameSecret(*currentText, *newText)
                                             : SameSecret(current, newPassword);
    if (!same) {
        return std::nullopt;
    }
    return Refusal{Reason::PasswordGivenAway, file, 0, 0};
}

}  // namespace nachtwache
