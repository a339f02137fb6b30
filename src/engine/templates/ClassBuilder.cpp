/*
 * Builds the registry's setting and handler entries out of closures, so the templates in the
 * header supply only the typed parts: a member finder, an argument reader and a call. A handler's
 * bind runs while a template's binding is set up; it checks the argument and gives the binding the
 * function that later runs the handler.
 */
#include "engine/templates/ClassBuilder.h"

#include <variant>

#include "engine/templates/FieldCodec.h"

namespace tw::detail {

FieldInfo MakeField(std::string name, const FieldOps& ops, std::function<void*(Component&)> member) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = ops.Kind();
    f.typeName = ops.Name();
    f.pass = ops.Pass();
    // Captures ops by reference, so it must outlive the FieldInfo and its copies; member is
    // copied.
    f.apply = [&ops, member](Component& c, const Json& j, TemplateScope& scope, std::string& e) {
        return ops.Apply(member(c), j, scope, e);
    };
    // `member` only finds the value; Write reads it through a const pointer.
    f.toJson = [&ops, member](const Component& c) { return ops.Write(member(const_cast<Component&>(c))); };
    return f;
}

HandlerInfo MakeHandler(std::string name, std::function<void(Component&)> call) {
    HandlerInfo h;
    h.name = std::move(name);
    h.argKind = ArgKind::None;
    h.call = call;
    h.bind = [call](Event::Binding& b, const Json* arg, TemplateScope&, std::string& e) {
        if (arg) {
            e = "handler '" + b.handlerName + "' takes no argument";
            return false;
        }
        // Marks the binding as having no argument; the call below ignores the binding it is given.
        b.argument = std::monostate{};
        b.call = [call](Component& c, const Event::Binding&) { call(c); };
        return true;
    };
    return h;
}

HandlerInfo MakeHandler(std::string name, ArgKind kind, std::string (*argType)(), ArgumentReader read,
                        Event::Call call) {
    HandlerInfo h;
    h.name = std::move(name);
    h.argKind = kind;
    h.argType = argType();
    h.bind = [argType, read, call](Event::Binding& b, const Json* arg, TemplateScope& s, std::string& e) {
        if (!arg) {
            e = "handler '" + b.handlerName + "' needs an argument (" + argType() + ")";
            return false;
        }
        if (!read(b, *arg, s, e)) {
            e = "argument of '" + b.handlerName + "': " + e;
            return false;
        }
        // Set only once the argument has been read, so a refused binding gets no call.
        b.call = call;
        return true;
    };
    return h;
}

} // namespace tw::detail
