#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "round/QuestionRules.h"
#include "round/QuestionsScrObj.h"

namespace tw {

// The deck the players write themselves ("Our questions"): its questions, kept in a file of
// their own in the data folder, data folder + "/ourQuestions.txt", in the question banks'
// format (UTF-8, one question a line). Every question keeps QuestionRules (1 to 100
// characters, one line, nothing invisible), no two are the same question once normalised, and
// the deck holds at most MAX_QUESTIONS.
//
// Kept like the player record: read when the service is created, replaced atomically (a
// temporary file and a rename) at every change, under the data folder's lock. A file that
// cannot be one of ours (not UTF-8, far too large) is moved aside to
// "ourQuestions.txt.unreadable-<n>" and the deck starts empty; a file with some lines the
// rules refuse (edited by hand, written by a later version) is kept aside the same way and
// its good lines are kept. A file that cannot be read at all is left alone and this run keeps
// the deck in memory only.
class OurQuestions : public Singleton<OurQuestions> {
public:
    static constexpr std::string_view FILE_NAME = "ourQuestions.txt";
    static constexpr std::size_t MAX_QUESTIONS = 500;
    // A round asks six different questions.
    static constexpr std::size_t MIN_TO_PLAY = 6;
    static constexpr std::size_t MAX_FILE_BYTES = 512u << 10;
    static constexpr int MAX_UNREADABLE_COPIES = 1000;

    // Why a question was refused.
    enum class Refusal {
        None,
        Empty,
        TooLong,
        NotOneLine,
        Invisible, // a control, direction or invisible character (or not UTF-8)
        Markup,    // an HTML tag
        Duplicate, // the same question once normalised as one in the deck
        Full,      // the deck holds MAX_QUESTIONS
    };

    struct Change {
        Refusal refusal = Refusal::None;
        std::size_t index = 0; // where the question now is (or the duplicate is)
        std::string question;  // as stored: trimmed
        bool ok() const { return refusal == Refusal::None; }
    };

    // What merging a text (a file, a shared link) did. A text with a line the rules refuse,
    // or with more lines than a deck can hold, is refused whole: nothing is added.
    struct Merge {
        std::size_t added = 0;
        std::size_t duplicates = 0;      // already in the deck, or twice in what came
        std::size_t overCap = 0;         // good and new, but the deck was full
        std::size_t lines = 0;           // questions in the text
        Refusal refusal = Refusal::None; // why the text was refused whole
        std::size_t refusedLine = 0;     // the first refused line, from 1
        bool refusedWhole() const { return refusal != Refusal::None; }
    };

    const std::vector<std::string>& Questions() const { return questions; }
    std::size_t Count() const { return questions.size(); }
    // Questions still to add before a round can be played (0 when it can).
    std::size_t MissingToPlay() const {
        return questions.size() >= MIN_TO_PLAY ? 0 : MIN_TO_PLAY - questions.size();
    }

    // Each change is saved at once (when this run saves at all).
    Change Add(std::string_view text);
    Change Replace(std::size_t index, std::string_view text);
    // Removes the question at `index` and returns it (empty when there is none).
    std::string Remove(std::size_t index);
    // Puts back a removed question where it was (an undo); refused like Add.
    Change Insert(std::size_t index, std::string_view text);
    // Adds the questions of a text in the banks' format (blank lines dropped), skipping
    // duplicates, up to the cap; saved when any was added.
    Merge MergeText(std::string_view text);
    // The same without changing anything: what MergeText would do.
    Merge PlanMerge(std::string_view text) const;

    // Checks a question against the rules and the deck, without changing anything; `except`
    // is the index of a question being replaced (its own text is no duplicate).
    Change Check(std::string_view text, std::size_t except = static_cast<std::size_t>(-1)) const;

    // The deck as a question bank for a round (null when it is empty).
    QuestionBank AsBank() const;
    // The deck in the banks' format, one question a line.
    std::string ToText() const;

    // Reads the file again (or starts empty).
    void Load();
    bool Save();

    const std::filesystem::path& FilePath() const { return path; }
    const std::string& MemoryOnlyReason() const { return memoryOnly; }
    // What the last failed save said; empty after a good one.
    const std::string& LastSaveError() const { return lastSaveError; }

    // The lines of a text in the banks' format, each through QuestionRules; for readers of a
    // file or a link. `refused` counts the lines the rules refuse; `firstRefused` (from 1) and
    // `why` tell the first of them.
    static std::vector<std::string> ParseLines(std::string_view text, std::size_t& refused,
                                               std::size_t* firstRefused = nullptr, Refusal* why = nullptr);
    static Refusal RefusalOf(QuestionRules::Problem problem);
    // What a merge did, in English, for the command line: "added 23, skipped 2 duplicates".
    static std::string Describe(const Merge& merge);

    static void BindMethods();

protected:
    void Awake() override { Load(); }

private:
    std::vector<std::string> questions;
    std::filesystem::path path;
    std::string memoryOnly;
    std::string lastSaveError;

    void MoveAside(std::string_view reason);
    Merge Plan(std::string_view text, std::vector<std::string>* toAdd) const;
};

} // namespace tw
