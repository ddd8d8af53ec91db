// Message expansion: a template and up to ten arguments, separated by NUL bytes, as UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QStringList>

#include "routines/TextRoutines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace nachtwache;
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QStringList parts;
    for (const QByteArray &part : input.split('\0')) {
        parts.append(QString::fromUtf8(part));
    }
    const QString messageTemplate = parts.takeFirst();
    const QString expanded = ExpandMessage(messageTemplate, parts.mid(0, 10));
    const QString filled = FillPlaceholders(messageTemplate, parts.mid(0, 10));
    if (expanded != ExpandEscapes(filled) || ExpandEscapes(filled).size() > filled.size()) {
        std::abort();  // expansion is filling then escapes, and escapes never lengthen a text
    }
    return 0;
}
