#pragma once

#include <string>
#include <typeinfo>

namespace tw {

// The plain class name of a type ("QuickGameUI", without namespaces or template noise).
const std::string& TypeName(const std::type_info& type);
template <class T> const std::string& TypeName() {
    return TypeName(typeid(T));
}

} // namespace tw
