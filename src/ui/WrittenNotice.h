#pragma once

// What the desktop is told once a file run has written a file: the words of the
// notification and the address a file manager shows it by. No D-Bus here, so that the
// words can be checked without a notification service.

#include <optional>
#include <string>

#include <QString>

#include "run/Module1.h"

namespace nachtwache {

struct WrittenNotice {
    QString summary;  // what happened: "Verschlüsselt"
    QString body;     // the written file's name, as written, control characters escaped
};

// Nothing for a run that writes no file (testing).
[[nodiscard]] std::optional<WrittenNotice> NoticeOfWritten(const std::string &path,
                                                           RunDirection direction,
                                                           bool bodyIsMarkup);

// The label of the notification's one action.
[[nodiscard]] QString ShowInFolderLabel();

// The file's address for a file manager: "file://" and its absolute path, every byte but
// the unreserved ones and "/" percent-encoded, so that any name (not UTF-8, say) is kept.
// Nothing when a relative path cannot be made absolute (the current folder is gone).
[[nodiscard]] std::optional<QString> FileUri(const std::string &path);

}  // namespace nachtwache
