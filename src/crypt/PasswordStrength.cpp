#include "crypt/PasswordStrength.h"

#include <zxcvbn.h>

#include <algorithm>
#include <cmath>

#include "crypt/SecretStack.h"

namespace nachtwache {

namespace {

// The length of the password's start that is estimated: whole characters only.
std::size_t EstimatedLength(std::span<const std::uint8_t> bytes) {
    std::size_t length = std::min(bytes.size(), EstimatedBytes);
    constexpr std::uint8_t ContinuationMask = 0xC0, Continuation = 0x80;
    while (length > 0 && length < bytes.size() &&
           (bytes[length] & ContinuationMask) == Continuation) {
        --length;
    }
    return length;
}

}  // namespace

int ScoreOfGuesses(double guessesLog10) {
    // zxcvbn adds a few guesses to each bound, so that a score is not missed by one guess.
    constexpr double Margin = 5;
    const double guesses = std::pow(10.0, guessesLog10);
    int score = 0;
    for (const double bound : ScoreBoundsLog10) {
        if (guesses >= std::pow(10.0, bound) + Margin) {
            ++score;
        }
    }
    return score;
}

PasswordStrength EstimatePasswordStrength(const SecretBytes &utf8) {
    const std::size_t length = EstimatedLength(utf8.bytes());
    // zxcvbn takes a C string; the copy ends in a NUL and wipes itself.
    SecretBytes text(length + 1);
    std::copy_n(utf8.bytes().begin(), length, text.bytes().begin());
    text.bytes()[length] = 0;
    double bits = 0;
    // zxcvbn keeps pieces of the password on its stack: wiped before they can linger.
    RunAndWipe([&] {
        bits = ZxcvbnMatch(reinterpret_cast<const char *>(text.bytes().data()), nullptr, nullptr);
    });
    PasswordStrength strength;
    strength.guessesLog10 = std::max(0.0, bits * std::log10(2.0));
    strength.score = ScoreOfGuesses(strength.guessesLog10);
    return strength;
}

}  // namespace nachtwache
