#pragma once

#include <cstdint>

namespace nachtwache {

// The state that the main window and the run share.
struct ProgramState {
    std::int16_t CryptAlgId = 0;  // hash for future encryptions: 1 MD2, 2 MD5, 3 SHA-1
    bool LoadFinished = false;    // until then, selecting an algorithm stores nothing
};

}  // namespace nachtwache
