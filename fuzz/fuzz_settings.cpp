// libFuzzer entry point: see checks/SettingsCheck.h for what is checked. Seed corpus:
// corpus/settings/.
#include "checks/SettingsCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* check = new tw::fuzz::SettingsCheck; // never destroyed: libFuzzer exits from anywhere
    tw::fuzz::Enforce((*check)(tw::fuzz::AsText(data, size)));
    return 0;
}
