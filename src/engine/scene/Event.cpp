/*
 * Keeps an ordered list of heap-held bindings and calls them, tolerating listeners that change the
 * list meanwhile. Removal has two stages: a binding is first flagged, then erased by Compact once
 * the invoking depth is back at zero, so the indices and the binding now running stay valid.
 * Additions go to the end, beyond the count that an ongoing Invoke has taken.
 */
#include "engine/scene/Event.h"

#include <algorithm>

namespace tw {

Event::Event(const Event& other) {
    *this = other;
}

Event& Event::operator=(const Event& other) {
    if (this == &other) return *this;
    // Works during an Invoke too: the old bindings stay in the list as removed and the copies land
    // behind them, to run from the next Invoke.
    RemoveAllListeners();
    for (const auto& b : other.bindings)
        if (!b->removed) {
            auto copy = std::make_unique<Binding>(*b);
            bindings.push_back(std::move(copy));
        }
    return *this;
}

void Event::Invoke() {
    // A depth, not a flag, because a listener may invoke this same event again; only the outermost
    // call may compact.
    ++invoking;
    // Only the bindings present now; what a listener adds waits for the next Invoke.
    const std::size_t count = bindings.size();
    for (std::size_t i = 0; i < count; ++i) {
        Binding* b = bindings[i].get(); // re-read: the vector may have grown
        if (b->removed || !b->call) continue;
        Component* target = b->target.Get();
        if (!target || !target->Owner() || target->Owner()->IsDestroying()) continue;
        b->call(*target, *b);
    }
    if (--invoking == 0 && anyRemoved) Compact();
}

void Event::AddBinding(std::unique_ptr<Binding> binding) {
    if (!binding) return;
    bindings.push_back(std::move(binding));
}

void Event::RemoveMatching(const Component* target, const std::array<unsigned char, 16>& key, bool byKey) {
    if (!target) return;
    for (auto& b : bindings) {
        // Comparing handles needs no live target, and the generation keeps a newer object in a
        // reused slot from matching an old binding.
        if (b->removed || b->target.GetHandle() != target->GetHandle()) continue;
        if (byKey && (!b->fromCode || b->methodKey != key)) continue;
        b->removed = true;
        anyRemoved = true;
    }
    if (invoking == 0) Compact();
}

void Event::RemoveAllListeners() {
    for (auto& b : bindings)
        b->removed = true;
    anyRemoved = !bindings.empty();
    if (invoking == 0) Compact();
}

void Event::Compact() {
    if (!anyRemoved) return;
    std::erase_if(bindings, [](const auto& b) { return b->removed; });
    anyRemoved = false;
}

std::size_t Event::ListenerCount() const {
    std::size_t n = 0;
    for (const auto& b : bindings)
        n += !b->removed && b->target.Get() != nullptr;
    return n;
}

std::size_t Event::BindingCount() const {
    std::size_t n = 0;
    for (const auto& b : bindings)
        n += !b->removed;
    return n;
}

std::vector<std::string> Event::BindingNames() const {
    std::vector<std::string> names;
    for (const auto& b : bindings)
        if (!b->removed) names.push_back(b->className + "." + b->handlerName);
    return names;
}

std::vector<const Event::Binding*> Event::Bindings() const {
    std::vector<const Binding*> out;
    for (const auto& b : bindings)
        if (!b->removed) out.push_back(b.get());
    return out;
}

} // namespace tw
