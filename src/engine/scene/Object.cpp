/*
 * Hands out slots of one shared table and reuses freed ones, the latest freed first. Release
 * raises the slot's generation, so old handles stop resolving before Acquire can give the slot to
 * another object.
 */
#include "engine/scene/Object.h"

namespace tw {

Handle HandleTable::Acquire(Object* target) {
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].target = target;
    return {index, slots[index].generation};
}

void HandleTable::Release(Handle handle) {
    if (handle.index == 0 || handle.index >= slots.size()) return;
    Slot& slot = slots[handle.index];
    // A stale or repeated release stops here; otherwise the slot could enter freeSlots twice and
    // be given to two objects.
    if (slot.generation != handle.generation) return;
    slot.target = nullptr;
    ++slot.generation;
    // On wrap-around 0 is skipped, since it belongs to slot 0 and default handles.
    if (slot.generation == 0) slot.generation = 1;
    freeSlots.push_back(handle.index);
}

std::size_t HandleTable::LiveCount() {
    // Slot 0 is not counted: 4 slots with 1 free make 2 live.
    return slots.size() - 1 - freeSlots.size();
}

} // namespace tw
