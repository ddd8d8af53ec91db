/*
 * Turns a password strength estimate into the words the user sees: a strength line, and a question
 * and a warning for weak passwords. Guesses arrive as log10 and are turned into time at 10^4
 * guesses per second. The time is then matched to the first bucket whose bound lies above it. The
 * line is capped by the container's key bits: when guessing the password would take more tries
 * than the key has values, the line names the key's size instead.
 */
#include "run/StrengthWords.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QCoreApplication>

namespace nachtwache {

namespace {

QString Text(const char *source) {
    return QCoreApplication::translate("StrengthWords", source);
}

// zxcvbn's slow-hash attacker: a key that takes long to derive, tried on many machines.
constexpr double GuessesPerSecondLog10 = 4;

struct TimeWords {
    double belowSecondsLog10;
    const char *words;
};

QString TimeToGuess(double guessesLog10) {
    static const TimeWords table[] = {
        {0, QT_TRANSLATE_NOOP("StrengthWords", "sofort")},
        {std::log10(60.0), QT_TRANSLATE_NOOP("StrengthWords", "in Sekunden")},
        {std::log10(3600.0), QT_TRANSLATE_NOOP("StrengthWords", "in Minuten")},
        {std::log10(86400.0), QT_TRANSLATE_NOOP("StrengthWords", "in Stunden")},
        {std::log10(86400.0 * 31), QT_TRANSLATE_NOOP("StrengthWords", "in Tagen")},
        {std::log10(86400.0 * 365.25), QT_TRANSLATE_NOOP("StrengthWords", "in Monaten")},
        {std::log10(86400.0 * 365.25 * 100), QT_TRANSLATE_NOOP("StrengthWords", "in Jahren")},
    };
    // For example, 10^7 guesses give a log10 time of 3 seconds. That is below log10(3600) ≈ 3.56
    // but not below log10(60) ≈ 1.78, so the result is "in Minuten".
    const double secondsLog10 = guessesLog10 - GuessesPerSecondLog10;
    // The bounds rise, so the first bound above the time wins. A time beyond a hundred years falls
    // through to centuries.
    for (const TimeWords &entry : table) {
        if (secondsLog10 < entry.belowSecondsLog10) {
            return Text(entry.words);
        }
    }
    return Text(QT_TRANSLATE_NOOP("StrengthWords", "in Jahrhunderten"));
}

QString ScoreWord(int score) {
    static const char *const words[] = {
        QT_TRANSLATE_NOOP("StrengthWords", "sehr schwach"),
        QT_TRANSLATE_NOOP("StrengthWords", "schwach"),
        QT_TRANSLATE_NOOP("StrengthWords", "mäßig"),
        QT_TRANSLATE_NOOP("StrengthWords", "gut"),
        QT_TRANSLATE_NOOP("StrengthWords", "stark"),
    };
    const auto last = static_cast<int>(std::size(words)) - 1;
    // Scores outside 0 to 4 are clamped, so -1 reads as the weakest word and 7 as the strongest.
    return Text(words[std::clamp(score, 0, last)]);
}

double KeyGuessesLog10(const FormatTraits &format) {
    // A key of n bits has 2^n values, so its log10 is n·log10 2; for example, 128 bits give about
    // 38.5.
    return format.keyBits * std::log10(2.0);
}

}  // namespace

QString ContainerKindName(Algorithm algorithm) {
    switch (algorithm) {
        case Algorithm::Md2:
            return Text(QT_TRANSLATE_NOOP("StrengthWords", "MD2 – Format 0100"));
        case Algorithm::Md5:
            return Text(QT_TRANSLATE_NOOP("StrengthWords", "MD5 – Format 0100"));
        case Algorithm::Sha1:
            return Text(QT_TRANSLATE_NOOP("StrengthWords", "SHA – Format 0100"));
        case Algorithm::Argon2id:
            break;
    }
    // Argon2id gets the same untranslated text in every language, and any value the switch does
    // not match ends up here too.
    return QStringLiteral("Argon2id (256 Bit)");
}

QString StrengthLine(const PasswordStrength &strength, bool empty, const FormatTraits &format) {
    if (empty) {
        return Text(QT_TRANSLATE_NOOP("StrengthWords", "Stärke: keine – jeder kann sie öffnen"));
    }
    // The keyBits check stops a format with 0 key bits from giving a bound of 0, which would cap
    // almost every password.
    if (strength.guessesLog10 >= KeyGuessesLog10(format) && format.keyBits > 0) {
        return Text(QT_TRANSLATE_NOOP("StrengthWords", "Stärke: begrenzt – Schlüssel nur %1 Bit"))
            .arg(format.keyBits);
    }
    return Text(QT_TRANSLATE_NOOP("StrengthWords", "Stärke: %1 – %2 erraten"))
        .arg(ScoreWord(strength.score), TimeToGuess(strength.guessesLog10));
}

bool TooWeakFor(const PasswordStrength &strength, const FormatTraits &format) {
    // A format that gives its password away gains nothing from a stronger one, so its passwords
    // are never judged too weak.
    return !format.givesPasswordAway && strength.score < FairScore;
}

QString WeakPasswordQuestion(const PasswordStrength &strength) {
    return Text(QT_TRANSLATE_NOOP(
                    "StrengthWords",
                    "Dieses Passwort ist %1: Wer die Datei bekommt, kann es %2 erraten.\n\n"
                    "Ein Satz aus vier oder mehr Wörtern, die nicht zusammengehören, ist leicht "
                    "zu merken und schwer zu erraten.\n\nTrotzdem mit diesem Passwort "
                    "verschlüsseln?"))
        .arg(ScoreWord(strength.score), TimeToGuess(strength.guessesLog10));
}

QString WeakPasswordWarning(const PasswordStrength &strength) {
    return Text(QT_TRANSLATE_NOOP("StrengthWords",
                                  "Warnung: Dieses Passwort ist %1: Wer die Datei bekommt, "
                                  "kann es %2 erraten."))
        .arg(ScoreWord(strength.score), TimeToGuess(strength.guessesLog10));
}

}  // namespace nachtwache
