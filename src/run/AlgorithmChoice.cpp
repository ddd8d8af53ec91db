/*
 * Reads and writes the encryption algorithm under one setting name, stored as its enum number. The
 * two readers treat a missing or unusable value differently: StoredAlgorithmChoice falls back to
 * MD2, while StoredAlgorithmIfChosen reports no choice. The latter reads with a default of 0, so a
 * missing value can be told apart from a stored 1.
 */
#include "run/AlgorithmChoice.h"

#include "crypt/CryptMod.h"
#include "formats/Format0100.h"
#include "routines/NumberRoutines.h"

namespace nachtwache {

namespace {

int Stored(Algorithm algorithm) {
    return static_cast<int>(algorithm);
}

}  // namespace

Algorithm StoredAlgorithmChoice(SettingsStore &store) {
    bool isNumber = false;
    // A stored text that is not a number, such as "abc", leaves isNumber false and is replaced by
    // MD2 before the range check.
    const int stored = store.read(QString::fromLatin1(AlgorithmSettingName), Stored(Algorithm::Md2))
                           .toInt(&isNumber);
    // The original wrote 1 to 3; 4, the strong container, is ours.
    return static_cast<Algorithm>(
        InRangeOrDefault(isNumber ? stored : Stored(Algorithm::Md2), Stored(Algorithm::Md2),
                         Stored(Algorithm::Argon2id), Stored(Algorithm::Md2)));
}

std::optional<Algorithm> StoredAlgorithmIfChosen(SettingsStore &store) {
    constexpr int NoChoice = 0;
    bool isNumber = false;
    const int stored =
        store.read(QString::fromLatin1(AlgorithmSettingName), NoChoice).toInt(&isNumber);
    // Out-of-range values such as 0 or 5 count as no choice, just like a value that is not a
    // number.
    if (!isNumber || stored < Stored(Algorithm::Md2) || stored > Stored(Algorithm::Argon2id)) {
        return std::nullopt;
    }
    return static_cast<Algorithm>(stored);
}

bool SelectAlgorithm(ProgramState &state, SettingsStore &store, Algorithm algorithm) {
    state.CryptAlgId = algorithm;
    // The state always takes the algorithm. While loading is unfinished, nothing is written and
    // the result is true; afterwards, the result is that of the save.
    return !state.LoadFinished ||
           store.save(QString::fromLatin1(AlgorithmSettingName), Stored(algorithm));
}

}  // namespace nachtwache
