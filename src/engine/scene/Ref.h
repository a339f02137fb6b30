#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/scene/Object.h"

namespace tw {

// A reference to a scene object, a component, or an interface a component implements, that
// reads as null once its target has been destroyed. Use it for every reference that may
// outlive its target; never keep a raw pointer to a component across frames.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>> Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* target = nullptr) {
        ptr = target;
        handle = {};
        if (!target) return;
        const Object* object;
        if constexpr (std::is_base_of_v<Object, T>)
            object = target;
        else
            object = dynamic_cast<const Object*>(target);
        if (object)
            handle = object->GetHandle();
        else
            ptr = nullptr;
    }

    T* Get() const { return HandleTable::Resolve(handle) ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    Handle GetHandle() const { return handle; }

private:
    Handle handle;
    T* ptr = nullptr;
};

} // namespace tw
