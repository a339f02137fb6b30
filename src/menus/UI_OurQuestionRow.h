#pragma once

#include <cstddef>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

namespace tw {

// One row of the Our questions editor: a question, tapped to change it, and its delete
// button. Both ask the editor above the row.
class UI_OurQuestionRow : public Component {
public:
    Ref<Text> label;
    std::size_t index = 0;

    void Show(std::size_t rowIndex, const std::string& question);
    void OnRowPressed();
    void OnDeletePressed();

    static void BindMethods();
};

} // namespace tw
