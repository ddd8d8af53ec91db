#include "run/AlgorithmChoice.h"

#include "crypt/CryptMod.h"
#include "routines/NumberRoutines.h"
#include "run/Container.h"

namespace nachtwache {

std::int16_t StoredAlgorithmChoice(SettingsStore &store) {
    bool isNumber = false;
    const int stored =
        store.read(QString::fromLatin1(AlgorithmSettingName), AlgorithmMd2).toInt(&isNumber);
    // The original wrote 1 to 3; 4, the strong container, is ours.
    return static_cast<std::int16_t>(InRangeOrDefault(
        isNumber ? stored : AlgorithmMd2, AlgorithmMd2, AlgorithmArgon2id, AlgorithmMd2));
}

bool SelectAlgorithm(ProgramState &state, SettingsStore &store, std::int16_t index) {
    state.CryptAlgId = index;
    return !state.LoadFinished || store.save(QString::fromLatin1(AlgorithmSettingName), index);
}

}  // namespace nachtwache
