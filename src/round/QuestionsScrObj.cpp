#include "round/QuestionsScrObj.h"

#include <algorithm>
#include <map>

#include "engine/system/Random.h"
#include "engine/system/Resources.h"

namespace tw {

namespace {

struct Cache {
    std::uint64_t generation = 0;
    std::map<std::string, QuestionBank, std::less<>> banks;
};

Cache& BankCache() {
    static Cache cache;
    return cache;
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is malformed (overlong forms,
// surrogates and code points above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) return 1;
    std::size_t n;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t MIN_FOR_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < MIN_FOR_LENGTH[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string QuestionsScrObj::GetRandomQuestion(std::vector<std::size_t>& askedInRound) const {
    const std::size_t count = questions.size();
    if (count == 0) return {};
    if (askedInRun.size() != count) {
        askedInRun.assign(count, false);
        askedInRunCount = 0;
    }
    std::vector<bool> inRound(count, false);
    std::size_t inRoundCount = 0;
    for (const std::size_t i : askedInRound)
        if (i < count && !inRound[i]) {
            inRound[i] = true;
            ++inRoundCount;
        }
    if (inRoundCount == count) {
        // A bank smaller than the round has been gone through within it: start it over.
        std::fill(inRound.begin(), inRound.end(), false);
        askedInRound.clear();
        inRoundCount = 0;
    }
    // The questions this round has not asked and this run has not either; when there are none
    // left, the run has gone through the bank and starts over (this round's still excluded).
    std::size_t candidates = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (!inRound[i] && !askedInRun[i]) ++candidates;
    if (candidates == 0) {
        std::fill(askedInRun.begin(), askedInRun.end(), false);
        askedInRunCount = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (inRound[i]) {
                askedInRun[i] = true;
                ++askedInRunCount;
            }
        candidates = count - inRoundCount;
    }
    // The n-th candidate, uniformly: one draw from the shared generator, as before.
    std::size_t n = static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates)));
    for (std::size_t i = 0; i < count; ++i) {
        if (inRound[i] || askedInRun[i]) continue;
        if (n-- == 0) {
            askedInRun[i] = true;
            ++askedInRunCount;
            askedInRound.push_back(i);
            return questions[i];
        }
    }
    return {}; // not reached: there was a candidate
}

void QuestionsScrObj::ForgetAskedInRun() const {
    askedInRun.assign(questions.size(), false);
    askedInRunCount = 0;
}

void QuestionsScrObj::ForgetAskedInRunForAll() {
    for (const auto& [name, bank] : BankCache().banks)
        bank->ForgetAskedInRun();
}

std::shared_ptr<const QuestionsScrObj> QuestionsScrObj::Parse(std::string_view text, std::string_view origin,
                                                              std::string& error) {
    auto bank = std::make_shared<QuestionsScrObj>();
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // a byte-order mark is no question
    std::size_t lineNo = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        ++lineNo;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && IsBlank(line.back()))
            line.remove_suffix(1);
        if (line.empty()) continue;
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t n = Utf8SequenceLength(line, i);
            const auto c = static_cast<unsigned char>(line[i]);
            if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F))) {
                error = "question bank '" + std::string(origin) + "': line " + std::to_string(lineNo) +
                        (n == 0 ? " is not valid UTF-8" : " holds a control character");
                return nullptr;
            }
            i += n;
        }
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
    auto bank = Parse(*text, name, error);
    if (!bank) {
        error += " (" + file->generic_string() + ")";
        return nullptr;
    }
    cache.banks.emplace(name, bank);
    return bank;
}

void QuestionsScrObj::ClearCache() {
    BankCache().banks.clear();
}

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
