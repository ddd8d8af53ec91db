#pragma once

// Judges whether the start of a file's content fits the type its name implies, by the
// shared MIME database the desktop uses. A container carries no check value; this is how
// a wrong password is caught before its noise is written under the plain name.
//
// The judge reads no file of the user's and writes none. The type's description is in the
// language of the default locale, which the programs set to German.

#include <cstdint>
#include <span>

#include <QString>

namespace nachtwache {

// How much of the start is judged, and how little leaves nothing to judge.
inline constexpr std::size_t JudgedStartLength = std::size_t{64} * 1024;
inline constexpr std::size_t ShortestJudgedStart = 16;
// Without a type from the name, more is needed: a short file may be nothing but a magic of
// its own that looks random (Qt's 16-byte translation files, say).
inline constexpr std::size_t ShortestUntypedStart = 32;

enum class StartFit {
    // A short start, or a start that does not fit the name's type but is structured
    // content of some other kind.
    NoJudgement,
    Fits,
    DoesNotFit,  // and looks random, as what a wrong password gives does
};

struct StartJudgement {
    StartFit fit = StartFit::NoJudgement;
    QString typeDescription;  // the name's type in words ("PDF-Dokument"); empty without one
};

// The start fits when it meets the magic rules of the name's type or of a type it derives
// from, when Qt's reading of the start is that type or one related to it, or, for a text
// type, when it reads as text. The types of the whole name and of its last extension alone
// are claimed; the start fits when it fits any of them, and if any of them cannot be
// judged, there is no judgement. A start that fits none is judged not to fit only when it
// looks random; the description names the whole name's types. A name that tells no
// judgeable type (none at all, an unknown extension, a type with neither magic nor text)
// leaves the judgement to the content alone.
[[nodiscard]] StartJudgement JudgeStart(const QString &fileName,
                                        std::span<const std::uint8_t> start);

// By the content alone: text, or any type the shared MIME database knows by its magic,
// fits; a start that is neither and looks random does not, with no type to describe.
[[nodiscard]] StartJudgement JudgeByContent(std::span<const std::uint8_t> start);

// Text in UTF-8, in UTF-16 with its byte-order mark, or else in Windows-1252, with at most
// one character in 32 a control character other than tab, line feed, form feed and
// carriage return. A character cut off at the end does not count.
[[nodiscard]] bool ReadsAsText(std::span<const std::uint8_t> bytes);

// Text beyond doubt: UTF-8 or UTF-16 with its byte-order mark read as ReadsAsText reads
// them, or Windows-1252 that is at least three quarters ASCII. Random bytes often pass for
// Windows-1252 text when there are few of them; this they pass only by a rare chance.
[[nodiscard]] bool PlainlyText(std::span<const std::uint8_t> bytes);

// Whether bytes look like what a wrong password gives: random, without the repeated bytes
// and the ASCII tags that the start of real content has. Looked at on the first 64, 512 and
// 4096 bytes; random bytes look otherwise at odds below one in a million.
[[nodiscard]] bool LooksRandom(std::span<const std::uint8_t> bytes);

}  // namespace nachtwache
