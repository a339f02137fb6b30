/*
 * Turns the JSON of object references, component references and event bindings into pointers and
 * Event bindings while a template is being instanced. ApplyEvent resolves an entry's target, class
 * and handler, then calls the handler's bind, which can come back here through BindPlainArgument
 * or BindComponentArgument to read the argument. Components can be referred to at once, but scene
 * objects are filled in later through WhenCreated. A failure returns false with a message in the
 * error string.
 */
#include "engine/templates/Binding.h"

#include <memory>
#include <utility>

#include "engine/system/Log.h"
#include "engine/templates/FieldCodec.h"

namespace tw::detail {

bool ResolveObject(const Json& j, TemplateScope& scope, std::optional<TemplateScope::NodeId>& node,
                   std::string& error) {
    node.reset();
    // Null is a success that leaves node empty, so a caller that needs an object must check node
    // as well as the result.
    if (j.is_null()) return true;
    if (!j.is_string()) {
        error = "expected an object path, got " + Describe(j);
        return false;
    }
    node = scope.Find(scope.Root(), j.get_ref<const std::string&>(), error);
    return node.has_value();
}

bool ResolveComponent(const Json& j, TemplateScope& scope,
                      const std::function<bool(const Component&)>& accepts, std::string_view wanted,
                      Component*& out, std::string& error) {
    out = nullptr;
    if (j.is_null()) return true;
    std::string path;
    const ClassInfo* cls = nullptr;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            if (key == "path" && value.is_string())
                path = value.get<std::string>();
            else if (key == "class" && value.is_string()) {
                cls = Registry::Find(value.get_ref<const std::string&>());
                if (!cls) {
                    error = "class '" + value.get<std::string>() + "' is not registered";
                    return false;
                }
            } else {
                error = "unknown key '" + key + "' in a component reference (keys: path, class)";
                return false;
            }
        }
        // Only the key has to be there: an empty path is accepted and means the root itself.
        if (!j.contains("path")) {
            error = "a component reference needs a \"path\"";
            return false;
        }
    } else {
        error = "expected a component reference (a path, or {\"path\", \"class\"}), got " + Describe(j);
        return false;
    }
    const auto node = scope.Find(scope.Root(), path, error);
    if (!node) return false;
    // Both tests must pass: a named class narrows the search, but accepts still decides whether
    // the component fits the setting. The first match in component order wins.
    for (Component* c : scope.Components(*node))
        if ((!cls || cls->IsInstance(*c)) && accepts(*c)) {
            out = c;
            return true;
        }
    // With a class given, the message names both types, as in "no component Panel on 'Menu/Top'
    // that is a Button".
    error = "no component " + (cls ? cls->Name() : std::string(wanted)) + " on '" + scope.PathOf(*node) + "'";
    if (cls) error += " that is a " + std::string(wanted);
    return false;
}

bool ApplyEvent(Event& event, const Json& j, TemplateScope& scope, std::string& error) {
    if (j.is_null()) return true;
    if (!j.is_array()) {
        error = "expected a list of bindings, got " + Describe(j);
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& entry = j[i];
        const std::string at = "binding [" + std::to_string(i) + "]: ";
        if (!entry.is_object()) {
            error = at + "expected {\"target\", \"class\", \"handler\", \"arg\"}, got " + Describe(entry);
            return false;
        }
        std::string target, className, handlerName;
        // Stays null when the entry has no "arg" key. An explicit JSON null is different: bind
        // then gets a pointer to that null value.
        const Json* arg = nullptr;
        for (const auto& [key, value] : entry.items()) {
            std::string* slot = key == "target"    ? &target
                                : key == "class"   ? &className
                                : key == "handler" ? &handlerName
                                                   : nullptr;
            if (key == "arg")
                arg = &value;
            else if (!slot) {
                error = at + "unknown key '" + key + "' (keys: target, class, handler, arg)";
                return false;
            } else if (!value.is_string()) {
                error = at + "\"" + key + "\" must be a string";
                return false;
            } else {
                *slot = value.get<std::string>();
            }
        }
        // The target may be left out: it stays empty, which Find takes as the root object.
        if (className.empty() || handlerName.empty()) {
            error = at + "a binding needs \"class\" and \"handler\"";
            return false;
        }
        // Collects messages from the calls below, so that the entry's index can go in front, as in
        // "binding [1]: handler 'OnClose' takes no argument".
        std::string sub;
        const auto node = scope.Find(scope.Root(), target, sub);
        if (!node) {
            error = at + sub;
            return false;
        }
        const ClassInfo* cls = Registry::Find(className);
        if (!cls) {
            error = at + "class '" + className + "' is not registered";
            return false;
        }
        const HandlerInfo* handler = cls->FindHandler(handlerName);
        if (!handler) {
            error = at + "'" + className + "' has no handler '" + handlerName +
                    "' (its handlers: " + cls->HandlerNames() + ")";
            return false;
        }
        Component* component = nullptr;
        for (Component* c : scope.Components(*node))
            if (cls->IsInstance(*c)) {
                component = c;
                break;
            }
        if (!component) {
            error = at + "no component " + className + " on '" + scope.PathOf(*node) + "'";
            return false;
        }
        // Allocated on the heap so that its address stays the same when ownership moves to the
        // event; a deferred object argument keeps a pointer to it. The names are filled in before
        // bind runs because bind uses handlerName in its messages.
        auto binding = std::make_unique<Event::Binding>();
        binding->target.Reset(component);
        binding->className = cls->Name();
        binding->handlerName = handler->name;
        if (!handler->bind(*binding, arg, scope, sub)) {
            error = at + sub;
            return false;
        }
        // Entries are added one by one, so a failure at entry 2 leaves entries 0 and 1 in the
        // event.
        event.AddBinding(std::move(binding));
    }
    return true;
}

void WarnArgumentGone(const Event::Binding& binding) {
    Log::Warning("[Event] " + binding.className + "." + binding.handlerName +
                 " skipped: the object its argument named is gone");
}

// Each case stores the variant alternative that WithArgument later takes out with std::get, so the
// two must change together.
bool BindPlainArgument(ArgKind kind, Event::Binding& b, const Json& arg, TemplateScope& scope,
                       std::string& e) {
    switch (kind) {
    case ArgKind::Bool: {
        bool v = false;
        if (!ReadBool(arg, v, e)) return false;
        b.argument = v;
        return true;
    }
    case ArgKind::Int: {
        int v = 0;
        if (!ReadInt(arg, v, e)) return false;
        b.argument = v;
        return true;
    }
    case ArgKind::Float: {
        float v = 0.f;
        if (!ReadFloat(arg, v, e)) return false;
        b.argument = v;
        return true;
    }
    case ArgKind::String: {
        std::string v;
        if (!ReadString(arg, v, e)) return false;
        b.argument = std::move(v);
        return true;
    }
    // Both kinds store the scene object; WithArgument takes its Rect() when the handler wants a
    // RectTransform.
    case ArgKind::Object:
    case ArgKind::RectTransform: {
        std::optional<TemplateScope::NodeId> node;
        if (!ResolveObject(arg, scope, node, e)) return false;
        if (!node) {
            e = "the argument must name an object";
            return false;
        }
        // An empty reference of the right type holds the place until the objects exist.
        // WithArgument finds it null if the handler is called before then, and warns instead of
        // calling.
        b.argument = Ref<SceneObject>();
        Event::Binding* binding = &b; // lives on the heap, in its event
        scope.WhenCreated(*node, [binding](SceneObject& o) { binding->argument = Ref<SceneObject>(&o); });
        return true;
    }
    // Component arguments go through BindComponentArgument and None has no value to read, so both
    // end in the error below.
    case ArgKind::None:
    case ArgKind::Component:
        break;
    }
    e = "no argument of that kind";
    return false;
}

bool BindComponentArgument(Event::Binding& b, const Json& arg, TemplateScope& scope,
                           const std::function<bool(const Component&)>& accepts, std::string_view wanted,
                           std::string& e) {
    Component* c = nullptr;
    if (!ResolveComponent(arg, scope, accepts, wanted, c, e)) return false;
    // ResolveComponent accepts null as "none", so a missing component has to be refused here.
    if (!c) {
        e = "the argument must name a component";
        return false;
    }
    // Stored at once, unlike an object argument, because components are created before bindings
    // are read.
    b.argument = Ref<Component>(c);
    return true;
}

} // namespace tw::detail
