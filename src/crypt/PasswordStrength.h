#pragma once

// How hard a new password is to guess, as zxcvbn estimates it: the number of guesses an
// attacker who knows how people choose passwords would need.

#include "crypt/SecretBytes.h"

namespace nachtwache {

struct PasswordStrength {
    double guessesLog10 = 0;  // the estimated guesses, as a power of ten
    int score = 0;            // zxcvbn's score: 0 (guessed at once) to 4 (very hard)
};

// zxcvbn's own bounds between the scores, as powers of ten of the guesses.
inline constexpr double ScoreBoundsLog10[] = {3, 6, 8, 10};

// A score of at least this keeps a slow key safe from a graphics card.
inline constexpr int FairScore = 3;

// utf8: the password as typed. Only its first EstimatedBytes count: zxcvbn's work grows
// faster than the length, and a longer password is rated by its start, never above it.
[[nodiscard]] PasswordStrength EstimatePasswordStrength(const SecretBytes &utf8);

inline constexpr std::size_t EstimatedBytes = 100;

// The score of a number of guesses, by zxcvbn's bounds.
[[nodiscard]] int ScoreOfGuesses(double guessesLog10);

}  // namespace nachtwache
