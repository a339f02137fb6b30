#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/templates/ClassBuilder.h"
#include "engine/templates/FieldCodec.h"

namespace tw {

// One call made to a stand-in of an outside SDK: the operation's name and its arguments (and,
// for queries, the answer given). The stand-ins keep every call so that tests and scripted
// runs can check what the game asked of the SDK, in order.
struct RecordedCall {
    std::string op;
    Json args = Json::object();
    Json result; // null for operations without an answer

    // {"op": ..., "args": {...}} with "result" added when there is one.
    Json ToJson() const;
    // "op {args}" or "op {args} -> result", on one line, for the developer log.
    std::string LogLine() const;
};

// A setting that shows a list of recorded calls in the scene dump. Templates cannot set it:
// the calls are what happened at run time.
template <class T> FieldInfo RecordedCallsField(std::string name, std::vector<RecordedCall> T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldKind::Custom;
    f.typeName = "list of recorded calls";
    f.apply = [](Component&, const Json&, TemplateScope&, std::string& error) {
        error = "recorded calls are not a template setting";
        return false;
    };
    f.toJson = [member](const Component& c) {
        Json calls = Json::array();
        for (const RecordedCall& call : static_cast<const T&>(c).*member)
            calls.push_back(call.ToJson());
        return calls;
    };
    return f;
}

} // namespace tw
