/*
 * Reads question banks from text, keeps them by resource path, and draws questions from them. Load
 * looks in the cache first and otherwise locates, reads and parses the file; template settings
 * reach it through the field codec. Callers that load the same path share one bank object, and
 * with it the memory of what the run has asked. The round's own memory is a list of indices that
 * the caller owns and passes to each draw.
 */
#include "round/QuestionsScrObj.h"

#include <algorithm>
#include <map>

#include "engine/system/Random.h"
#include "engine/system/Resources.h"
#include "engine/system/Utf8.h"

namespace tw {

namespace {

// A starting generation of 0 needs no special care: the map is empty, so whether or not it
// matches, the first Load reads the file.
struct Cache {
    std::uint64_t generation = 0;
    std::map<std::string, QuestionBank, std::less<>> banks;
};

Cache& BankCache() {
    static Cache cache;
    return cache;
}

// Includes '\r', so that files with Windows line ends lose it in the trimming. '\n' is absent
// because Parse has already split on it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string QuestionsScrObj::GetRandomQuestion(std::vector<std::size_t>& askedInRound) const {
    const std::size_t count = questions.size();
    if (count == 0) return {};
    // Sizes the memory on the first draw. It is mutable because banks are handed out as pointers
    // to const.
    if (askedInRun.size() != count) askedInRun.assign(count, false);
    std::vector<bool> inRound(count, false);
    std::size_t inRoundCount = 0;
    // Indices out of range or listed twice are passed over, so inRoundCount counts distinct
    // questions and can be compared with count.
    for (const std::size_t i : askedInRound)
        if (i < count && !inRound[i]) {
            inRound[i] = true;
            ++inRoundCount;
        }
    if (inRoundCount == count) {
        // A bank smaller than the round has been gone through within it: start it over.
        std::fill(inRound.begin(), inRound.end(), false);
        // The caller's list is emptied as well; otherwise the next draw would find the round
        // complete again and forget the question drawn now.
        askedInRound.clear();
        inRoundCount = 0;
    }
    // The questions this round has not asked and this run has not either; when there are none
    // left, the run has gone through the bank and starts over (this round's still excluded).
    std::size_t candidates = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (!inRound[i] && !askedInRun[i]) ++candidates;
    if (candidates == 0) {
        // Example with 8 questions and rounds of 6: the first round asks 6, the second takes the 2
        // left, then finds no candidate. The run's memory becomes just those 2, leaving 8 - 2 = 6
        // to draw from. The restart above keeps inRoundCount below count, so this is at least 1.
        askedInRun = inRound;
        candidates = count - inRoundCount;
    }
    // The n-th candidate, uniformly: one draw from the shared generator, as before.
    std::size_t n = static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates)));
    // Must apply the same test as the counting loop, or n would not match. With n = 2, two
    // candidates are passed over and the third is taken.
    for (std::size_t i = 0; i < count; ++i) {
        if (inRound[i] || askedInRun[i]) continue;
        if (n-- == 0) {
            askedInRun[i] = true;
            askedInRound.push_back(i);
            return questions[i];
        }
    }
    return {}; // not reached: there was a candidate
}

std::shared_ptr<const QuestionsScrObj> QuestionsScrObj::Parse(std::string_view text, std::string_view origin,
                                                              std::string& error) {
    auto bank = std::make_shared<QuestionsScrObj>();
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // a byte-order mark is no question
    std::size_t lineNo = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // Counted before blank lines are skipped, so the number in a message is the line's place
        // in the file.
        ++lineNo;
        std::size_t end = text.find('\n', start);
        // The last line needs no newline: start then becomes size + 1 and the loop ends.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && IsBlank(line.back()))
            line.remove_suffix(1);
        if (line.empty()) continue;
        const std::optional<std::u32string> cps = utf8::Decode(line);
        // Runs after trimming, so a tab at either end is harmless while a tab inside the question
        // is refused.
        const bool control =
            cps && std::any_of(cps->begin(), cps->end(), [](char32_t c) { return c < 0x20 || c == 0x7F; });
        if (!cps || control) {
            error = "question bank '" + std::string(origin) + "': line " + std::to_string(lineNo) +
                    (!cps ? " is not valid UTF-8" : " holds a control character");
            return nullptr;
        }
        // Measured in bytes, not characters: a letter such as 'ą' takes two. A line of exactly
        // 1024 bytes passes.
        if (line.size() > MAX_QUESTION_BYTES) {
            error = "question bank '" + std::string(origin) + "': line " + std::to_string(lineNo) +
                    " is longer than " + std::to_string(MAX_QUESTION_BYTES) + " bytes";
            return nullptr;
        }
        bank->questions.emplace_back(line);
    }
    if (bank->questions.empty()) {
        error = "question bank '" + std::string(origin) + "' holds no questions";
        return nullptr;
    }
    bank->path = std::string(origin);
    return bank;
}

std::shared_ptr<const QuestionsScrObj> QuestionsScrObj::Load(std::string_view resourcePath,
                                                             std::string& error) {
    Cache& cache = BankCache();
    // A new generation drops the cached banks. Holders of an old bank keep it alive through their
    // shared pointer, while the next Load makes a new object with an empty run memory.
    if (cache.generation != Resources::Generation()) {
        cache.banks.clear();
        cache.generation = Resources::Generation();
    }
    if (auto it = cache.banks.find(resourcePath); it != cache.banks.end()) return it->second;

    const std::string name(resourcePath);
    if (!Resources::IsValidPath(name)) {
        error = "question bank '" + name + "': not a resource path";
        return nullptr;
    }
    const auto file = Resources::Locate(name);
    if (!file) {
        error =
            "question bank '" + name + "': no file " + (Resources::Root() / name).generic_string() + "(.txt)";
        return nullptr;
    }
    const auto text = Resources::LoadText(name);
    if (!text) {
        error = "question bank '" + name + "': cannot read " + file->generic_string();
        return nullptr;
    }
    // A bank that fails to parse is not cached, so the next Load tries the file again.
    auto bank = Parse(*text, name, error);
    if (!bank) {
        error += " (" + file->generic_string() + ")";
        return nullptr;
    }
    cache.banks.emplace(name, bank);
    return bank;
}

void QuestionsScrObj::ClearCache() {
    // Banks in use elsewhere live on; the generation stays as it was, since an empty map already
    // forces a fresh read.
    BankCache().banks.clear();
}

// JSON null is a valid setting meaning no bank, whereas a path that fails to load makes Read fail
// with the message from Load.
bool FieldCodec<QuestionBank>::Read(const Json& j, QuestionBank& v, std::string& e) {
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) {
        e = "expected the resource path of a question bank, got " + detail::Describe(j);
        return false;
    }
    v = QuestionsScrObj::Load(j.get_ref<const std::string&>(), e);
    return v != nullptr;
}

} // namespace tw
