#pragma once

// Before a container is decrypted to its file, its start is decrypted in memory and judged
// by the plain name's type, so that a wrong password can be asked again while nothing has
// been written.

#include <cstdint>
#include <string>

#include "crypt/SecretBytes.h"
#include "io/InputFile.h"
#include "routines/StartJudge.h"
#include "run/UserInterface.h"

namespace nachtwache {

// Judges the first JudgedStartLength bytes ahead in input (the payload), decrypted with
// its own key for the password; input's position stays. A start that cannot be read or
// decrypted gets no judgement: the run that follows meets the same fault and reports it.
[[nodiscard]] StartJudgement JudgeDecryptedStart(const InputFile &input,
                                                 const std::string &plainPath,
                                                 std::int16_t algorithmId,
                                                 const SecretBytes &password);

// GoOn when the decrypted start fits or cannot be judged; otherwise the user's answer.
[[nodiscard]] DoubtfulPasswordAnswer CheckDecryptedStart(UserInterface &ui, const InputFile &input,
                                                         const std::string &plainPath,
                                                         std::int16_t algorithmId,
                                                         const SecretBytes &password);

}  // namespace nachtwache
