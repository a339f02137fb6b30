// libFuzzer entry point: see checks/ScriptCheck.h for what is checked. Seed corpus: corpus/script/.
#include "checks/ScriptCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* check = new tw::fuzz::ScriptCheck; // never destroyed: libFuzzer exits from anywhere
    tw::fuzz::Enforce((*check)(tw::fuzz::AsText(data, size)));
    return 0;
}
