/*
 * Reads a stored desktop-program setting for a file's run through GetAppSetting.
 */
#include "cli/FileConsole.h"

#include "routines/AppSettings.h"

namespace nachtwache::cli {

QString FileConsole::readSetting(const QString &valueName, const QVariant &fallback) {
    return GetAppSetting(valueName, fallback);
}

}  // namespace nachtwache::cli
