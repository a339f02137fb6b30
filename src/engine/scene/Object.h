#pragma once

#include <cstdint>
#include <vector>

namespace tw {

// A generation-checked name of a scene object or component. A handle outlives its target
// safely: once the target is gone, Resolve yields null, and a later object that reuses the
// slot carries a different generation.
struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    friend bool operator==(Handle, Handle) = default;
};

class Object;

class HandleTable {
public:
    static Handle Acquire(Object* target);
    static void Release(Handle handle);
    // Inline: tweens and routines resolve their owners on every step.
    static Object* Resolve(Handle handle) {
        if (handle.index >= slots.size()) return nullptr;
        const Slot& slot = slots[handle.index];
        return slot.generation == handle.generation ? slot.target : nullptr;
    }
    static std::size_t LiveCount();

private:
    struct Slot {
        Object* target = nullptr;
        std::uint32_t generation = 1;
    };
    // Slot 0 is never handed out (its generation never matches a live handle's), so a
    // default Handle never resolves.
    static inline std::vector<Slot> slots = std::vector<Slot>(1, Slot{nullptr, 0});
    static inline std::vector<std::uint32_t> freeSlots;
};

// Base of everything a Ref can point to: scene objects and components.
class Object {
public:
    Object() : handle(HandleTable::Acquire(this)) {}
    virtual ~Object() { HandleTable::Release(handle); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return handle; }

private:
    Handle handle;
};

} // namespace tw
