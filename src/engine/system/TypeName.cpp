/*
 * Turns a runtime type into a short class name by demangling it and cutting its qualifiers.
 * Results stay in a static map, whose entries never move, so returned references remain valid.
 */
#include "engine/system/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <typeindex>

namespace tw {

const std::string& TypeName(const std::type_info& type) {
    static std::map<std::type_index, std::string> cache;
    auto it = cache.find(type);
    if (it != cache.end()) return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates with malloc; free also accepts the null left by a failure.
    std::free(demangled);
    // Keep the last component of a qualified name, ignoring template arguments.
    std::size_t depth = 0, start = 0;
    // A "::" inside angle brackets has depth above 0 and leaves start alone.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    return cache.emplace(type, name.substr(start)).first->second;
}

} // namespace tw
