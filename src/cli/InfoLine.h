#pragma once

// The line --info writes for a file: its name, then what it is, in fields that scripts can
// split. The layout, in the help and the man pages:
//
//   NAME: 0100; MD5; 1234 Bytes Klartext; schwach (...)
//   NAME: 0200; Argon2id (Durchgänge 3, Speicher 256 MiB); 1234 Bytes Klartext
//   NAME: kein Nachtwache-Container (GRUND)
//
// The description follows the last colon of the line and holds none itself (nor may its
// translation); its fields are separated by "; ".

#include <string>

#include <QString>

#include "run/ContainerInfo.h"

namespace nachtwache::cli {

[[nodiscard]] QString InfoLine(const std::string &name, const ContainerInfo &info);

}  // namespace nachtwache::cli
