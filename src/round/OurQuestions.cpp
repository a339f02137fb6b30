/*
 * Keeps the players' deck in memory and in step with its text file. Single changes pass through
 * Check, whole texts through ParseLines and Plan, and both compare questions by their normalised
 * form. What passes is put into the list first and then written out whole by Save. Load fills the
 * list from the file and decides whether this run may write at all: a non-empty memoryOnly holds
 * the reason why not, and Save then leaves the disk alone.
 */
#include "round/OurQuestions.h"

#include <iterator>
#include <set>
#include <system_error>

#include "core/KeptAside.h"
#include "engine/system/Device.h"
#include "engine/system/Files.h"
#include "engine/system/Log.h"
#include "engine/system/Utf8.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void OurQuestions::BindMethods() {
    Registry::Class<OurQuestions>("OurQuestions").Field("questions", &OurQuestions::questions);
}

OurQuestions::Refusal OurQuestions::RefusalOf(QuestionRules::Problem problem) {
    switch (problem) {
    case QuestionRules::Problem::None:
        return Refusal::None;
    case QuestionRules::Problem::Empty:
        return Refusal::Empty;
    case QuestionRules::Problem::TooLong:
        return Refusal::TooLong;
    case QuestionRules::Problem::LineBreak:
        return Refusal::NotOneLine;
    // Both problems share one refusal, so a caller cannot tell broken UTF-8 from a control
    // character.
    case QuestionRules::Problem::NotUtf8:
    case QuestionRules::Problem::ControlCharacter:
        return Refusal::Invisible;
    case QuestionRules::Problem::Markup:
        return Refusal::Markup;
    }
    // Reached only by a value that no case names; it still counts as a refusal, so an unknown
    // problem never lets a question in.
    return Refusal::Invisible;
}

// Tests in a fixed order: the rules, then duplicates, then room. A question that is already in a
// full deck is therefore reported as Duplicate, with the index of its twin, and not as Full.
OurQuestions::Change OurQuestions::Check(std::string_view text, std::size_t except) const {
    Change change;
    change.refusal = RefusalOf(QuestionRules::Check(text, change.question));
    if (!change.ok()) return change;
    const std::string key = QuestionRules::Normalise(change.question);
    for (std::size_t i = 0; i < questions.size(); ++i)
        if (i != except && QuestionRules::Normalise(questions[i]) == key) {
            change.refusal = Refusal::Duplicate;
            change.index = i;
            return change;
        }
    // The default `except` is the largest size_t, beyond any index, and so marks an addition. A
    // replacement has a valid index and skips the cap, which keeps a full deck of 500 editable.
    if (except >= questions.size() && questions.size() >= MAX_QUESTIONS) change.refusal = Refusal::Full;
    return change;
}

OurQuestions::Change OurQuestions::Add(std::string_view text) {
    return Insert(questions.size(), text);
}

OurQuestions::Change OurQuestions::Insert(std::size_t index, std::string_view text) {
    Change change = Check(text);
    if (!change.ok()) return change;
    // An undo may come after the deck has shrunk; an index past the end then means the end.
    change.index = std::min(index, questions.size());
    questions.insert(questions.begin() + static_cast<std::ptrdiff_t>(change.index), change.question);
    // The result does not stop the change: if saving fails, the question stays in the deck and
    // LastSaveError tells why.
    Save();
    return change;
}

OurQuestions::Change OurQuestions::Replace(std::size_t index, std::string_view text) {
    // Without a question at this index the text is added instead, and then the cap applies too.
    if (index >= questions.size()) return Add(text);
    Change change = Check(text, index);
    if (!change.ok()) return change;
    change.index = index;
    questions[index] = change.question;
    Save();
    return change;
}

std::string OurQuestions::Remove(std::size_t index) {
    if (index >= questions.size()) return {};
    std::string removed = std::move(questions[index]);
    questions.erase(questions.begin() + static_cast<std::ptrdiff_t>(index));
    Save();
    return removed;
}

std::vector<std::string> OurQuestions::ParseLines(std::string_view text, std::size_t& refused,
                                                  std::size_t* firstRefused, Refusal* why) {
    refused = 0;
    std::size_t lineNo = 0;
    std::vector<std::string> lines;
    // Some editors put a UTF-8 byte order mark at the start; left in, it would become part of the
    // first question.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Steps over the line break. After a final "\n" start equals the size and the loop ends,
        // so no extra empty line is counted.
        start = end + 1;
        ++lineNo;
        // Files with Windows line ends leave a '\r' before each '\n'.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string question;
        const QuestionRules::Problem problem = QuestionRules::Check(line, question);
        if (problem == QuestionRules::Problem::Empty) continue; // blank lines are no questions
        if (problem != QuestionRules::Problem::None) {
            if (refused++ == 0) {
                if (firstRefused) *firstRefused = lineNo;
                if (why) *why = RefusalOf(problem);
            }
            continue;
        }
        lines.push_back(std::move(question));
    }
    return lines;
}

// Works out a merge without touching the deck; the accepted questions go to `toAdd` unless it is
// null. Unless the text is refused whole, added, duplicates and overCap together make up lines.
OurQuestions::Merge OurQuestions::Plan(std::string_view text, std::vector<std::string>* toAdd) const {
    Merge merge;
    std::size_t refused = 0;
    std::vector<std::string> lines = ParseLines(text, refused, &merge.refusedLine, &merge.refusal);
    merge.lines = lines.size() + refused;
    if (refused > 0) return merge;
    // Counts the lines before duplicates are taken out, so 501 copies of one question are refused
    // too. refusedLine stays 0 here, by which Describe tells this case from a refused line.
    if (lines.size() > MAX_QUESTIONS) {
        merge.refusal = Refusal::Full;
        return merge;
    }
    std::set<std::string> seen;
    for (const std::string& q : questions)
        seen.insert(QuestionRules::Normalise(q));
    for (std::string& question : lines) {
        // `seen` starts with the deck's own questions and grows with each line, so one test finds
        // repeats of the deck and repeats within the text.
        if (!seen.insert(QuestionRules::Normalise(question)).second) {
            ++merge.duplicates;
            continue;
        }
        // With 498 questions in the deck and 5 new ones coming, added stops at 2 and overCap ends
        // at 3.
        if (questions.size() + merge.added >= MAX_QUESTIONS) {
            ++merge.overCap;
            continue;
        }
        ++merge.added;
        if (toAdd) toAdd->push_back(std::move(question));
    }
    return merge;
}

OurQuestions::Merge OurQuestions::PlanMerge(std::string_view text) const {
    return Plan(text, nullptr);
}

OurQuestions::Merge OurQuestions::MergeText(std::string_view text) {
    std::vector<std::string> toAdd;
    const Merge merge = Plan(text, &toAdd);
    if (toAdd.empty()) return merge;
    // The plan was finished before the deck changes, so the whole merge costs a single save.
    questions.insert(questions.end(), std::make_move_iterator(toAdd.begin()),
                     std::make_move_iterator(toAdd.end()));
    Save();
    return merge;
}

std::string OurQuestions::Describe(const Merge& merge) {
    if (merge.refusedWhole()) {
        if (merge.refusal == Refusal::Full && merge.refusedLine == 0)
            return "it holds " + std::to_string(merge.lines) + " questions, and a deck holds at most " +
                   std::to_string(MAX_QUESTIONS);
        std::string why;
        switch (merge.refusal) {
        case Refusal::TooLong:
            why = "is longer than " + std::to_string(QuestionRules::MAX_CHARACTERS) + " characters";
            break;
        case Refusal::Markup:
            why = "holds an HTML tag";
            break;
        case Refusal::NotOneLine:
            why = "holds a line break";
            break;
        default:
            why = "holds a control, direction or invisible character";
            break;
        }
        return "line " + std::to_string(merge.refusedLine) + " " + why;
    }
    std::string text = "added " + std::to_string(merge.added);
    if (merge.duplicates > 0)
        text += ", skipped " + std::to_string(merge.duplicates) +
                (merge.duplicates == 1 ? " duplicate" : " duplicates");
    if (merge.overCap > 0)
        text += ", " + std::to_string(merge.overCap) + " did not fit (a deck holds at most " +
                std::to_string(MAX_QUESTIONS) + ")";
    return text;
}

QuestionBank OurQuestions::AsBank() const {
    if (questions.empty()) return nullptr;
    std::string error;
    return QuestionsScrObj::Parse(ToText(), "our questions", error);
}

std::string OurQuestions::ToText() const {
    std::string text;
    for (const std::string& q : questions)
        text += q + "\n";
    return text;
}

void OurQuestions::Load() {
    const Device* device = Device::Current();
    const std::string folder = device ? device->PersistentDataPath() : std::string();
    // Everything from an earlier load goes first, memoryOnly included, so loading again can bring
    // a run back to saving.
    questions.clear();
    path.clear();
    memoryOnly.clear();
    if (folder.empty()) {
        Log::Error("[Our questions] No persistent data folder; the deck is kept in memory only");
        memoryOnly = "no persistent data folder";
        return;
    }
    path = folder + "/" + std::string(FILE_NAME);
    files::RemoveStaleTemporary(path);
    // A full deck of 500 questions with 100 characters of 4 bytes and a line break each takes
    // 200,500 bytes, well below the limit of 524,288.
    const files::ReadResult read = files::ReadWholeChecked(path, MAX_FILE_BYTES);
    switch (read.status) {
    case files::ReadResult::Status::Missing:
        // No file yet: the deck is empty but path is set and memoryOnly is not, so the first
        // change creates the file.
        return;
    case files::ReadResult::Status::Failed:
        // Setting this keeps Save from replacing a file whose content was never seen with a nearly
        // empty deck.
        memoryOnly = "the deck's file cannot be read";
        Log::Error("[Our questions] " + path.string() + " cannot be read (" + read.error +
                   "); it is left as it is, and this run keeps the deck in memory only: nothing is saved");
        return;
    case files::ReadResult::Status::TooLarge:
        MoveAside("it is far too large for a deck");
        return;
    case files::ReadResult::Status::Read:
        break;
    }
    if (!utf8::Decode(read.content)) {
        MoveAside("it is not UTF-8 text");
        return;
    }
    std::size_t refused = 0;
    std::vector<std::string> lines = ParseLines(read.content, refused);
    std::set<std::string> seen;
    std::size_t dropped = refused;
    for (std::string& line : lines) {
        // Unlike Plan, which refuses a text whole, loading keeps what it can. A file with one
        // refused line and 503 different good ones keeps the first 500 and ends with dropped at 4.
        if (questions.size() >= MAX_QUESTIONS || !seen.insert(QuestionRules::Normalise(line)).second) {
            ++dropped;
            continue;
        }
        questions.push_back(std::move(line));
    }
    // Blank lines are not counted as dropped, so they alone never cause the file to be rewritten.
    if (dropped == 0) return;
    // Keep the file as it was, then write the good part back.
    std::vector<std::string> good = std::move(questions);
    MoveAside(std::to_string(dropped) + " of its lines are no question the deck can hold");
    questions = std::move(good);
    // If moving aside failed, the old file is still in place with the dropped lines in it, and
    // writing now would lose them. The good questions stay usable in memory.
    if (memoryOnly.empty()) Save();
}

bool OurQuestions::Save() {
    // path is also empty until Load has found a data folder.
    if (!memoryOnly.empty() || path.empty()) {
        lastSaveError = memoryOnly.empty() ? "no data folder" : memoryOnly;
        return false;
    }
    const files::WriteResult result = files::WriteWholeAtomic(path, ToText());
    if (!result.ok) {
        lastSaveError = result.error;
        Log::Error("[Our questions] The deck was not saved: " + result.error);
        return false;
    }
    lastSaveError.clear();
    return true;
}

// Frees the deck's file name by renaming the file. On success memoryOnly stays empty and later
// saves write a new file; on either failure it is set, so that the file still standing there is
// not overwritten.
void OurQuestions::MoveAside(std::string_view reason) {
    const std::string message =
        "[Our questions] " + path.filename().string() + " is unreadable (" + std::string(reason) + ")";
    const KeptAside kept = KeptAside::Move(path, MAX_UNREADABLE_COPIES);
    switch (kept.outcome) {
    case KeptAside::Outcome::Moved:
        Log::Error(message + "; it was kept as " + kept.aside.filename().string());
        return;
    case KeptAside::Outcome::RenameFailed:
        memoryOnly = "the unreadable deck could not be moved aside";
        Log::Error(message + "; moving it aside failed: " + std::generic_category().message(kept.error) +
                   "; this run keeps the deck in memory only");
        return;
    case KeptAside::Outcome::NoFreeName:
        memoryOnly = "the unreadable deck could not be moved aside";
        Log::Error(message + "; it cannot be kept aside; this run keeps the deck in memory only");
        return;
    }
}

} // namespace tw
