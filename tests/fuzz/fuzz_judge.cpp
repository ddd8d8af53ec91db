// The wrong-password judge over any decrypted start: the first byte chooses the name the
// container had (or none, for a pipe), the rest is the start, up to what the run judges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include <QString>

#include "judge/StartJudge.h"

namespace {

// Names of every kind the judge tells apart: magic, text, derived types, two extensions,
// types without magic, an unknown extension, none at all.
constexpr const char *Names[] = {
    "",           "Vertrag.pdf",    "Bild.png",     "Foto.jpg",  "Brief.txt",
    "Seite.html", "Daten.json",     "Bericht.docx", "Text.odt",  "Archiv.zip",
    "Paket.gz",   "Schrift.pcf.gz", "Vortrag.ppt",  "Daten.xyz", "Skript.sh",
    "Bild.svg",   "Liste.csv",      "Programm.so",  "Modul.pyc", "Ohne Endung",
};
constexpr std::size_t NameCount = std::size(Names);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace nachtwache;
    if (size == 0) {
        return 0;
    }
    const QString name = QString::fromUtf8(Names[data[0] % NameCount]);
    std::span<const std::uint8_t> start(data + 1, size - 1);
    if (start.size() > JudgedStartLength) {
        start = start.first(JudgedStartLength);
    }
    const StartJudgement byName = JudgeStart(name, start);
    const StartJudgement byContent = JudgeByContent(start);
    for (const StartJudgement &judgement : {byName, byContent}) {
        // Too short to tell anything, or a verdict of doubt on what could be text: both
        // would be the judge's fault.
        if (start.size() < ShortestJudgedStart && judgement.fit != StartFit::NoJudgement) {
            std::abort();
        }
        if (judgement.fit == StartFit::DoesNotFit && !LooksRandom(start)) {
            std::abort();
        }
    }
    // The caches of types and descriptions must not change a verdict.
    const StartJudgement again = JudgeStart(name, start);
    if (again.fit != byName.fit || again.typeDescription != byName.typeDescription) {
        std::abort();
    }
    // Content alone has no type to name.
    if (!byContent.typeDescription.isEmpty() && byContent.fit == StartFit::DoesNotFit) {
        std::abort();
    }
    return 0;
}
