#include "engine/sdk/RecordedCall.h"

namespace tw {

Json RecordedCall::ToJson() const {
    Json j = {{"op", op}, {"args", args}};
    if (!result.is_null()) j["result"] = result;
    return j;
}

std::string RecordedCall::LogLine() const {
    // dump() escapes control characters, so the line stays one line; bytes that are not UTF-8
    // are replaced rather than thrown about.
    constexpr auto replace = Json::error_handler_t::replace;
    std::string line = op + " " + args.dump(-1, ' ', false, replace);
    if (!result.is_null()) line += " -> " + result.dump(-1, ' ', false, replace);
    return line;
}

} // namespace tw
