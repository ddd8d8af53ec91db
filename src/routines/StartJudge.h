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

enum class StartFit {
    NoJudgement,  // an unknown name, a type with neither magic nor text, or a short start
    Fits,
    DoesNotFit,
};

struct StartJudgement {
    StartFit fit = StartFit::NoJudgement;
    QString typeDescription;  // the name's type in words ("PDF-Dokument"); empty without one
};

// The start fits when it meets the magic rules of the name's type or of a type it derives
// from, when Qt's reading of the start is that type or one related to it, or, for a text
// type, when it reads as text. A name that several types claim fits when any of them fits;
// if any of them cannot be judged, there is no judgement.
[[nodiscard]] StartJudgement JudgeStart(const QString &fileName,
                                        std::span<const std::uint8_t> start);

// Text in UTF-8, in UTF-16 with its byte-order mark, or else in Windows-1252, with at most
// one character in 32 a control character other than tab, line feed, form feed and
// carriage return. A character cut off at the end does not count.
[[nodiscard]] bool ReadsAsText(std::span<const std::uint8_t> bytes);

}  // namespace nachtwache
