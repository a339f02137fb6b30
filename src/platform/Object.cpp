/*
 * Maps handles to object pointers so that an outdated handle yields null instead of a dangling
 * pointer. Acquire pairs a slot with its current generation, Release advances the generation and
 * frees the slot for reuse, and Resolve answers only while the two generations match.
 */
#include "platform/Object.h"

namespace tw {

std::vector<HandleTable::Slot>& HandleTable::Slots() {
    // Slot 0 is never handed out, so a default Handle never resolves.
    static std::vector<Slot> slots(1);
    return slots;
}

std::vector<std::uint32_t>& HandleTable::FreeSlots() {
    static std::vector<std::uint32_t> free;
    return free;
}

Handle HandleTable::Acquire(Object* target) {
    auto& slots = Slots();
    auto& free = FreeSlots();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].target = target;
    return {index, slots[index].generation};
}

void HandleTable::Release(Handle handle) {
    auto& slots = Slots();
    if (handle.index == 0 || handle.index >= slots.size()) return;
    Slot& slot = slots[handle.index];
    // A second release of the same handle stops here, so a slot cannot enter the free list twice.
    if (slot.generation != handle.generation) return;
    slot.target = nullptr;
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    FreeSlots().push_back(handle.index);
}

Object* HandleTable::Resolve(Handle handle) {
    auto& slots = Slots();
    if (handle.index == 0 || handle.index >= slots.size()) return nullptr;
    const Slot& slot = slots[handle.index];
    return slot.generation == handle.generation ? slot.target : nullptr;
}

// The 1 is the reserved slot 0.
std::size_t HandleTable::LiveCount() { return Slots().size() - 1 - FreeSlots().size(); }

} // namespace tw
