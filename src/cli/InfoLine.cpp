/*
 * Builds the one-line description --info prints for a file from a ContainerInfo. InfoLine puts the
 * display name before what Described returns. Described either gives the reason the file is no
 * container or joins the container's fields with "; ". Each helper returns one field, translated
 * at run time in the InfoLine context; the QT_TRANSLATE_NOOP marks only let the texts be collected
 * for translation.
 */
#include "cli/InfoLine.h"

#include <QCoreApplication>
#include <QStringList>

#include "crypt/CryptMod.h"
#include "run/Refusal.h"

namespace nachtwache::cli {

namespace {

QString Text(const char *source) {
    return QCoreApplication::translate("InfoLine", source);
}

// Names the three hashes of format 0100; any other value is printed as its number, so an unnamed
// algorithm still yields a field.
QString HashName(Algorithm algorithm) {
    switch (algorithm) {
        case Algorithm::Md2:
            return QStringLiteral("MD2");
        case Algorithm::Md5:
            return QStringLiteral("MD5");
        case Algorithm::Sha1:
            return QStringLiteral("SHA-1");
        default:
            return QString::number(static_cast<int>(algorithm));
    }
}

// Whole mebibytes read as MiB, the rest as KiB: 262144 gives "256 MiB" and 1000 gives "1000 KiB".
QString Memory(std::uint32_t kiB) {
    return kiB % 1024 == 0 ? QStringLiteral("%1 MiB").arg(kiB / 1024)
                           : QStringLiteral("%1 KiB").arg(kiB);
}

QString Argon2id(format0200::Parameters parameters) {
    return Text(QT_TRANSLATE_NOOP("InfoLine", "Argon2id (Durchgänge %1, Speicher %2)"))
        .arg(parameters.passes)
        .arg(Memory(parameters.memoryKiB));
}

// An absent length gets its own wording, and exactly one byte is singular: 1 gives "1 Byte
// Klartext", 1234 gives "1234 Bytes Klartext".
QString PlainLength(const std::optional<std::uint64_t> &length) {
    if (!length) {
        return Text(QT_TRANSLATE_NOOP("InfoLine", "Klartextlänge unbekannt (ein Datenstrom)"));
    }
    return *length == 1 ? Text(QT_TRANSLATE_NOOP("InfoLine", "1 Byte Klartext"))
                        : Text(QT_TRANSLATE_NOOP("InfoLine", "%1 Bytes Klartext")).arg(*length);
}

QString NotContainer(const ContainerInfo &info) {
    switch (info.reason) {
        case NoContainer::TooShort:
            return Text(QT_TRANSLATE_NOOP("InfoLine", "kein Nachtwache-Container (zu kurz)"));
        case NoContainer::NoMagic:
            return Text(
                QT_TRANSLATE_NOOP("InfoLine", "kein Nachtwache-Container (andere Kennung)"));
        case NoContainer::UnknownKind:
            return Text(QT_TRANSLATE_NOOP("InfoLine",
                                          "kein Nachtwache-Container, den diese Version lesen "
                                          "kann (unbekanntes Format oder Verfahren)"));
        case NoContainer::Damaged:
            return Text(QT_TRANSLATE_NOOP(
                "InfoLine",
                "kein Nachtwache-Container (Format 0200, aber beschädigt oder unvollständig)"));
        case NoContainer::ParametersRefused:
            return Text(QT_TRANSLATE_NOOP("InfoLine",
                                          "kein Nachtwache-Container (Format 0200, aber %1 "
                                          "außerhalb der zulässigen Grenzen)"))
                .arg(Argon2id(info.parameters));
        // None carries no reason and yields the empty text below.
        case NoContainer::None:
            break;
    }
    return {};
}

QString Described(const ContainerInfo &info) {
    if (!info.isContainer()) {
        return NotContainer(info);
    }
    // The strong format lists Argon2id's passes and memory; every other container is described as
    // format 0100 with its hash and a fixed note on its weakness.
    if (info.format == DescribedFormat::Strong0200) {
        return QStringList{QStringLiteral("0200"), Argon2id(info.parameters),
                           PlainLength(info.plainLength)}
            .join(QStringLiteral("; "));
    }
    return QStringList{
        QStringLiteral("0100"), HashName(info.algorithm), PlainLength(info.plainLength),
        Text(QT_TRANSLATE_NOOP("InfoLine",
                               "schwach (das Format des Originals, ohne Salz und Prüfwert)"))}
        .join(QStringLiteral("; "));
}

}  // namespace

QString InfoLine(const std::string &name, const ContainerInfo &info) {
    return DisplayName(name) + QStringLiteral(": ") + Described(info);
}

}  // namespace nachtwache::cli
