// libFuzzer entry point: see checks/TextFieldCheck.h for what is checked. Seed corpus: corpus/text_field/.
#include "checks/TextFieldCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* check = new tw::fuzz::TextFieldCheck; // never destroyed: libFuzzer exits from anywhere
    tw::fuzz::Enforce((*check)(tw::fuzz::AsText(data, size)));
    return 0;
}
