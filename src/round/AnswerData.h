#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tw {

// One answered question: the text as it was shown and whether both players said the same
// thing (the jinx button). Created once per answer and never changed.
class AnswerData {
public:
    AnswerData(std::string question, bool isJinx) : question(std::move(question)), isJinx(isJinx) {}

    std::string question;
    bool isJinx = false;

    friend bool operator==(const AnswerData&, const AnswerData&) = default;
};

// The answers of a round, in the order the questions were asked. The round controller owns the
// list and lends the list itself to the summary; sharing ownership means the summary can never
// read a list that is gone, whichever of the two is destroyed first.
using AnswerList = std::vector<AnswerData>;
using SharedAnswerList = std::shared_ptr<AnswerList>;

} // namespace tw
