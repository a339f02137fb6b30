#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/templates/FieldCodec.h"

namespace tw {

// A question bank: the question texts of one set in one language, read from a UTF-8 text
// resource with one question a line ("questions/Standard_English" is
// assets/questions/Standard_English.txt). Blank lines and the white space around each line are
// dropped; everything else is shown exactly as written.
//
// Banks are template settings (the round controller names its Polish and English bank). The
// template loader reads the bank when the template is loaded, and refuses the template, naming
// the bank's file, when the bank is missing, unreadable, not UTF-8 or holds no question: a
// round can never start with nothing to ask.
class QuestionsScrObj {
public:
    // Longest accepted question, in bytes; longer lines make the bank unreadable.
    static constexpr std::size_t MAX_QUESTION_BYTES = 1024;

    std::vector<std::string> questions;

    // One entry of `questions`, drawn uniformly with the shared random generator, that is not
    // among `askedInRound` (indices into `questions`, to which the drawn one is added): a
    // round never asks a question twice. Among those, the questions not yet asked in this run
    // of the game come first, until the bank has been gone through; then the run starts over
    // (the bank remembers what it was asked). Only a bank smaller than a round repeats within
    // it, once every question has been asked. The empty text when the bank is empty (loaded
    // banks never are).
    std::string GetRandomQuestion(std::vector<std::size_t>& askedInRound) const;

    // The resource path the bank was loaded from.
    const std::string& Path() const { return path; }

    // The bank at a resource path, parsed once and kept (until the resource root changes).
    // Null with `error` set (naming the path and the file) when it cannot be used.
    static std::shared_ptr<const QuestionsScrObj> Load(std::string_view resourcePath, std::string& error);
    // Parses bank text; null with `error` set when it is not UTF-8, has an overlong line or
    // holds no question. `origin` names the bank in messages.
    static std::shared_ptr<const QuestionsScrObj> Parse(std::string_view text, std::string_view origin,
                                                        std::string& error);
    static void ClearCache();

private:
    std::string path;
    // The run's memory of what it asked (main thread only, like every draw).
    mutable std::vector<bool> askedInRun;
};

using QuestionBank = std::shared_ptr<const QuestionsScrObj>;

// A bank as a template setting: its resource path, or null for none.
template <> struct FieldCodec<QuestionBank> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static std::string Name() { return "question bank"; }
    static bool Read(const Json& j, QuestionBank& v, std::string& e);
    static Json Write(const QuestionBank& v) { return v ? Json(v->Path()) : Json(nullptr); }
};

} // namespace tw
