#pragma once

#include "crypt/Algorithm.h"

namespace nachtwache {

// The state that the main window and the run share.
struct ProgramState {
    Algorithm CryptAlgId = Algorithm::Md2;  // for future encryptions
    bool LoadFinished = false;              // until then, selecting an algorithm stores nothing
};

}  // namespace nachtwache
