// libFuzzer entry point: see checks/PlayerDataCheck.h for what is checked. Seed corpus: corpus/player_data/.
#include "checks/PlayerDataCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* check = new tw::fuzz::PlayerDataCheck; // never destroyed: libFuzzer exits from anywhere
    tw::fuzz::Enforce((*check)(tw::fuzz::AsText(data, size)));
    return 0;
}
