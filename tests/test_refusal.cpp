// The refusal table: each reason's sentence as both programs show it, with the name, the
// kind of file, the memory asked or the system's reason put in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <clocale>

#include "routines/UiLanguage.h"
#include "run/Refusal.h"

namespace nachtwache {
namespace {

// One row: a label for failure output, the refusal as built, and the exact sentence expected.
struct SentenceRow {
    const char *what;
    Refusal refusal;
    const char *sentence;  // UTF-8, with the message box's line breaks
};

// Builds a refusal with the given reason, name and errno and sets its fourth member to zero; the
// helpers below set fileType or memoryMiB on the result afterwards.
Refusal Of(Reason reason, std::string name, int errorNumber = 0) {
    return {reason, std::move(name), errorNumber, 0};
}

// fileType takes the S_IF* type bits from sys/stat.h; 0 matches none of them and gives the
// unknown-kind wording.
Refusal NotRegular(std::string name, unsigned fileType) {
    Refusal refusal = Of(Reason::NotRegularFile, std::move(name));
    refusal.fileType = fileType;
    return refusal;
}

// memoryMiB is put into the sentence as the amount the key asks for: 1024 is shown as "1024 MiB".
Refusal NoMemory(std::string name, std::uint32_t memoryMiB) {
    Refusal refusal = Of(Reason::KeyDerivationFailed, std::move(name));
    refusal.memoryMiB = memoryMiB;
    return refusal;
}

// The sentences carry the message box's line breaks; errno values appear as German system text,
// the names "." and "...nachtwache" are used as they stand, and a right-to-left override in a name
// is shown escaped as backslash, u, 202e so that it cannot take effect.
const SentenceRow SentenceRows[] = {
    {"a folder", Of(Reason::IsFolder, "."), ". ist ein Ordner."},
    {"a FIFO", NotRegular("Rohr", S_IFIFO),
     "Rohr ist keine gewöhnliche Datei (FIFO); für eine Pipe: -"},
    {"a character device", NotRegular("/dev/null", S_IFCHR),
     "/dev/null ist keine gewöhnliche Datei (zeichenorientiertes Gerät); für eine Pipe: -"},
    {"a block device", NotRegular("/dev/sda", S_IFBLK),
     "/dev/sda ist keine gewöhnliche Datei (blockorientiertes Gerät); für eine Pipe: -"},
    {"a socket", NotRegular("Steckdose", S_IFSOCK),
     "Steckdose ist keine gewöhnliche Datei (Socket); für eine Pipe: -"},
    {"a kind that changed under the run", NotRegular("weg", 0),
     "weg ist keine gewöhnliche Datei (unbekannter Dateityp); für eine Pipe: -"},
    {"no container", Of(Reason::NotContainer, "Brief.txt"),
     "Brief.txt ist kein Nachtwache-Container."},
    {"an unknown version", Of(Reason::UnknownContainer, "neu.nachtwache"),
     "neu.nachtwache ist ein Nachtwache-Container einer Version, die dieses Programm nicht "
     "lesen kann."},
    {"too little asked", Of(Reason::WeakParameters, "schwach.nachtwache"),
     "Die Datei\nschwach.nachtwache\nverlangt für ihren Schlüssel weniger Speicher oder "
     "Rechenzeit, als Nachtwache mindestens verlangt; sie ist beschädigt oder nicht von "
     "Nachtwache.\n\nEs wurde nichts geschrieben."},
    {"too much asked", Of(Reason::HostileParameters, "gierig.nachtwache"),
     "Die Datei\ngierig.nachtwache\nverlangt für ihren Schlüssel mehr Speicher oder "
     "Rechenzeit, als Nachtwache zulässt; sie ist beschädigt oder nicht von Nachtwache.\n\nEs "
     "wurde nichts geschrieben."},
    {"the memory a 1 GiB container asks", NoMemory("gross.nachtwache", 1024),
     "Für den Schlüssel der Datei\ngross.nachtwache\nfehlt der Arbeitsspeicher: er verlangt "
     "1024 MiB.\n\nEs wurde nichts geschrieben."},
    {"a name that leaves '..'", Of(Reason::NoPlainName, "...nachtwache"),
     "Aus dem Namen\n...nachtwache\nlässt sich kein Name für die entschlüsselte Datei bilden, "
     "weil vor \".nachtwache\" kein Name steht (nichts, \".\" oder \"..\").\n\nBitte benennen "
     "Sie die Datei um, zum Beispiel in \"Datei.nachtwache\"."},
    {"a reader that went away", Of(Reason::StreamWriteFailed, "Brief.txt", EPIPE),
     "Die Ausgabe von\nBrief.txt\nkonnte nicht zu Ende geschrieben werden:\nDer Leser der Pipe "
     "hat sie geschlossen\n\nSie ist unvollständig."},
    {"a descriptor open for reading only", Of(Reason::StreamWriteFailed, "Brief.txt", EBADF),
     "Die Ausgabe von\nBrief.txt\nkonnte nicht zu Ende geschrieben werden:\nUngültiger "
     "Dateideskriptor\n\nSie ist unvollständig."},
    {"a name with a right-to-left override",
     Of(Reason::NoSuchFile,
        "Rechnung\u202e"
        "fdp.exe"),
     "Die Datei\nRechnung\\u202efdp.exe\ngibt es nicht."},
    // The original's two fatal messages stay for the desktop program.
    {"only one file", Of(Reason::OneFileOnly, ""),
     "Bitte immer nur jeweils eine Datei bearbeiten lassen, nicht mehrere auf einmal."},
};

TEST(RefusalSentence, NamesTheRealReason) {
    // The language is process-wide, so the previous one is saved and put back; only EXPECT is used
    // in the loop, so the restore is always reached.
    const UiLanguage previous = ProgramLanguage();
    SetProgramLanguage(UiLanguage::German);
    for (const SentenceRow &row : SentenceRows) {
        EXPECT_EQ(Sentence(row.refusal), QString::fromUtf8(row.sentence)) << row.what;
    }
    SetProgramLanguage(previous);
}

// A refusal the user should read has a sentence; a cancel or a signal has nothing to say.
TEST(RefusalSentence, EveryReasonButACancelHasOne) {
    // This list is kept by hand, apart from the Reason enumeration; a reason missing here goes
    // unchecked.
    for (const Reason reason : {Reason::OneFileOnly,
                                Reason::IsFolder,
                                Reason::NotRegularFile,
                                Reason::NoSuchFile,
                                Reason::NoAccess,
                                Reason::Incompatible,
                                Reason::NotContainer,
                                Reason::UnknownContainer,
                                Reason::NoPlainName,
                                Reason::OutputTaken,
                                Reason::CannotRead,
                                Reason::CannotWrite,
                                Reason::SourceChanged,
                                Reason::CipherUnavailable,
                                Reason::StreamReadFailed,
                                Reason::StreamWriteFailed,
                                Reason::StreamSourceChanged,
                                Reason::PasswordNotUtf8,
                                Reason::PasswordGivenAway,
                                Reason::AlreadyEncrypted,
                                Reason::WrongPassword,
                                Reason::Damaged,
                                Reason::HostileParameters,
                                Reason::WeakParameters,
                                Reason::KeyDerivationFailed,
                                Reason::StreamDamaged}) {
        // Each reason gets a name but no errno, file type or memory, so a sentence must exist even
        // with those left at zero.
        EXPECT_FALSE(Sentence(Of(reason, "Brief.txt")).isEmpty()) << static_cast<int>(reason);
    }
    // Cancelled and Interrupted give empty sentences, which sets them apart from every refusal
    // above.
    EXPECT_TRUE(Sentence(Of(Reason::Cancelled, "Brief.txt")).isEmpty());
    EXPECT_TRUE(Sentence(Of(Reason::Interrupted, "Brief.txt")).isEmpty());
}

}  // namespace
}  // namespace nachtwache
