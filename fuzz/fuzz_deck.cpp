// libFuzzer entry point: see checks/DeckCheck.h for what is checked. Seed corpus: corpus/deck/.
#include "checks/DeckCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* check = new tw::fuzz::DeckCheck; // never destroyed: libFuzzer exits from anywhere
    tw::fuzz::Enforce((*check)(tw::fuzz::AsText(data, size)));
    return 0;
}
