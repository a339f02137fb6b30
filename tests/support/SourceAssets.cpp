// Every test reads the source tree's assets unless it sets another root: the game's own
// default is a relative "assets", since the installed game keeps no path of the build.
#include "engine/system/Resources.h"

namespace {

const bool sourceAssets = [] {
    tw::Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
    return true;
}();

} // namespace
