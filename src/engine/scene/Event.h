#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace tw {

// The one fixed argument a template binding may pass to its handler. Objects and components
// are held by Ref, so a binding never reaches a destroyed argument.
using EventArgument =
    std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>, Ref<Component>>;

// A list of callbacks without arguments, each bound to a component: the game's button fires
// its OnButtonPressed through one. Bindings come from templates (a target component, one of its
// registered handlers and optionally one fixed argument) or from code (AddListener).
//
// Invoke calls every binding in the order they were added. A binding whose target has been
// destroyed, or is being destroyed, is skipped. Listeners may add or remove listeners while
// the event runs: what is added runs from the next Invoke, what is removed does not run.
class Event {
public:
    struct Binding;
    // Calls the handler on the target; it reads the fixed argument from the binding.
    using Call = std::function<void(Component& target, const Binding& binding)>;

    struct Binding {
        Ref<Component> target;
        std::string className;   // the target's registered class
        std::string handlerName; // the handler's registered name (or the name given in code)
        Call call;
        EventArgument argument;
        // Code listeners: the member function, kept to find it again in RemoveListener.
        std::array<unsigned char, 16> methodKey{};
        bool fromCode = false;
        bool removed = false;
    };

    Event() = default;
    Event(const Event& other);
    Event& operator=(const Event& other);
    ~Event() = default;

    // Calls every live binding.
    void Invoke();

    // Adds a listener from code: `method` of `target`, without arguments. `name` is what
    // BindingNames shows for it (the class name and "?" when empty).
    template <class T> void AddListener(T* target, void (T::*method)(), std::string name = {}) {
        static_assert(std::is_base_of_v<Component, T>, "listeners are components");
        if (!target) return;
        auto b = std::make_unique<Binding>();
        b->target.Reset(target);
        b->className = target->ClassName();
        b->handlerName = name.empty() ? "?" : std::move(name);
        b->call = [method](Component& c, const Binding&) { (static_cast<T&>(c).*method)(); };
        b->methodKey = KeyOf(method);
        b->fromCode = true;
        AddBinding(std::move(b));
    }
    // Removes the code listeners that call `method` on `target`.
    template <class T> void RemoveListener(T* target, void (T::*method)()) {
        RemoveMatching(target, KeyOf(method), true);
    }
    // Removes every binding whose target is `target` (from templates and from code).
    void RemoveListeners(const Component* target) { RemoveMatching(target, {}, false); }
    void RemoveAllListeners();

    // Used by the template loader; the binding must have a target and a call.
    void AddBinding(std::unique_ptr<Binding> binding);

    // Bindings whose target is alive.
    std::size_t ListenerCount() const;
    // All bindings, live or not, as "ClassName.HandlerName", in call order.
    std::vector<std::string> BindingNames() const;
    std::size_t BindingCount() const;
    // The bindings in call order (removed ones excluded), for tools and tests.
    std::vector<const Binding*> Bindings() const;

private:
    template <class M> static std::array<unsigned char, 16> KeyOf(M method) {
        static_assert(sizeof(M) <= 16, "member function pointers are at most 16 bytes here");
        std::array<unsigned char, 16> key{};
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }
    void RemoveMatching(const Component* target, const std::array<unsigned char, 16>& key, bool byKey);
    void Compact();

    // Each binding on the heap, so that one can run while the list grows under it.
    std::vector<std::unique_ptr<Binding>> bindings;
    int invoking = 0;
    bool anyRemoved = false;
};

} // namespace tw
