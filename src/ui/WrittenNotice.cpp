#include "ui/WrittenNotice.h"

#include <filesystem>
#include <system_error>

#include <QByteArray>
#include <QCoreApplication>

#include "routines/VisibleText.h"

namespace nachtwache {

namespace {

// Looked up in the "WrittenNotice" translation context, the same one QT_TRANSLATE_NOOP marks the
// strings with.
QString Text(const char *source) {
    return QCoreApplication::translate("WrittenNotice", source);
}

std::optional<QString> SummaryOf(RunDirection direction) {
    switch (direction) {
        case RunDirection::Encrypt:
            return Text(QT_TRANSLATE_NOOP("WrittenNotice", "Verschlüsselt"));
        case RunDirection::Decrypt:
            return Text(QT_TRANSLATE_NOOP("WrittenNotice", "Entschlüsselt"));
        case RunDirection::Convert:
            return Text(QT_TRANSLATE_NOOP("WrittenNotice", "Umgewandelt"));
        // ByName and Test yield no summary, so NoticeOfWritten returns nothing for them.
        case RunDirection::ByName:
        case RunDirection::Test:
            break;
    }
    return std::nullopt;
}

// The run names what it wrote as the source was named, relative to the folder the program
// started in when the source was.
std::optional<std::string> Absolute(const std::string &path) {
    if (path.starts_with('/')) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) {
        return std::nullopt;
    }
    // For example, folder "/home/a" and path "../b/x" give "/home/b/x".
    return (folder / path).lexically_normal().native();
}

}  // namespace

std::optional<WrittenNotice> NoticeOfWritten(const std::string &path, RunDirection direction,
                                             bool bodyIsMarkup) {
    std::optional<QString> summary = SummaryOf(direction);
    if (!summary) {
        return std::nullopt;
    }
    // Without a "/", rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    const QString name = VisibleName(path.substr(path.rfind('/') + 1));
    return WrittenNotice{*summary, bodyIsMarkup ? name.toHtmlEscaped() : name};
}

QString ShowInFolderLabel() {
    return Text(QT_TRANSLATE_NOOP("WrittenNotice", "Im Ordner zeigen"));
}

std::optional<QString> FileUri(const std::string &path) {
    const std::optional<std::string> absolute = Absolute(path);
    if (!absolute) {
        return std::nullopt;
    }
    const QByteArray bytes(absolute->data(), static_cast<qsizetype>(absolute->size()));
    return QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

}  // namespace nachtwache
