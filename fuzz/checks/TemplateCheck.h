#pragma once

// The template loader: any text is either refused with a message naming the template, or
// gives a template whose check passes or fails with a message; a template whose check passes
// is one in which every class, setting, path, reference and binding resolves, so instancing it
// must succeed and build at least its objects (components may add their own); the instance
// then lives a few frames and goes.
//
// Every component class the game registers is known here (the game's registration hook), so
// templates can place any of them. Referenced templates and assets resolve against the
// shipped assets folder.
//
// Input: first byte even, the rest is the template text. Odd: the next bytes pick a base, one
// of the shipped templates (one input in four) or else one of their objects that passes the
// check on its own (a panel: far smaller, so far quicker to check), then one object of the
// base (its root, or a child at any depth), and the rest is a list of edits inside that
// object's JSON tree (drop a member, copy a subtree of the base over a node, swap in another
// value or another name the templates use), so that
// most inputs are well-formed templates that reach the checks of classes, settings, paths and
// bindings and, when those pass, the game's components with unusual settings. The edited tree
// goes to the loader as a document (Template::FromDocument): the text reader has the even
// inputs to itself, and the odd ones spend their time on what comes after it.

#include <iterator>
#include <optional>

#include "Common.h"
#include "app/GameScene.h"
#include "consent_ads/AdsController.h"
#include "core/Globals.h"
#include "core/UserPreferences.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Device.h"
#include "engine/system/Resources.h"
#include "engine/templates/FieldCodec.h"
#include "engine/templates/Template.h"
#include "localisation/GameLanguage.h"
#include "localisation/LanguageController.h"

namespace tw::fuzz {

class TemplateCheck {
public:
    static constexpr std::string_view NAME = "FuzzedPanel";

    TemplateCheck() : scratch("template") {
        app::RegisterGameComponents(); // every class the game's templates may name
        Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
        device.dataPath = scratch.path.string();
        Device::SetCurrent(&device);
        Input::SetCurrent(&input);
        ResetServices();
        engine.emplace();
        for (const std::string& name : Resources::TemplateNames()) {
            std::string e;
            auto text = Resources::LoadTemplateText(name, Template::MAX_BYTES, e);
            if (!text) continue;
            Json doc = Json::parse(*text, nullptr, false);
            if (doc.is_discarded()) continue;
            Collect(doc, strings);
            bases.push_back(std::make_unique<Base>(std::move(doc)));
        }
        // The objects of the shipped templates that pass the check on their own (they name
        // nothing outside themselves): panels, far smaller than the screens they come from.
        for (const auto& base : bases)
            for (const auto& [object, size] : base->objects) {
                if (object == &base->doc) continue;
                const auto alone = Template::FromDocument(NAME, *object);
                if (alone && alone->Validate().empty())
                    panels.push_back(std::make_unique<Base>(Json(*object)));
            }
    }
    ~TemplateCheck() {
        engine.reset();
        ResetServices();
        Input::SetCurrent(nullptr);
        Device::SetCurrent(nullptr);
    }
    TemplateCheck(const TemplateCheck&) = delete;
    TemplateCheck& operator=(const TemplateCheck&) = delete;

    // How far the inputs got: parsed, and instanced after passing the check.
    struct Stats {
        std::size_t parsed = 0, instanced = 0;
    } stats;

    std::string operator()(std::string_view input) {
        if (input.empty()) return CheckText(input);
        if ((static_cast<unsigned char>(input.front()) & 1) == 0 || bases.empty())
            return CheckText(input.substr(1));
        return CheckEdits(input.substr(1));
    }

    std::string CheckText(std::string_view text) {
        std::string error = "(unset)";
        return CheckParsed(Template::Parse(NAME, text, &error), error);
    }

    std::string CheckDocument(const Json& doc) {
        std::string error = "(unset)";
        return CheckParsed(Template::FromDocument(NAME, doc, &error), error);
    }

    // Edited trees stay well under Template::MAX_BYTES when written out: a copy that would
    // make one larger is skipped (twelve copies of the whole tree into itself would otherwise
    // make it thousands of times as large, and the run a crawl).
    static constexpr std::size_t MAX_EDITED_NODES = 16384;

private:
    std::string CheckParsed(const std::shared_ptr<const Template>& parsed, const std::string& error) {
        if (!parsed) {
            if (error.find(NAME) == std::string::npos)
                return "a refusal does not name the template: " + Quote(error);
            return {};
        }
        ++stats.parsed;
        if (parsed->ObjectCount() == 0) return "a parsed template has no objects";
        const std::string problem = parsed->Validate();
        if (!problem.empty()) {
            if (problem.find(NAME) == std::string::npos)
                return "a failed check does not name the template: " + Quote(problem);
            return {};
        }

        std::string why;
        SceneObject* root = parsed->Instance(*engine, nullptr, &why);
        if (!root) return "a template that passed its check was refused when instanced: " + Quote(why);
        ++stats.instanced;
        // Its components may add objects of their own when they wake, never fewer.
        if (const std::size_t n = CountObjects(root); n < parsed->ObjectCount())
            return "the instance has " + std::to_string(n) + " objects, the template " +
                   std::to_string(parsed->ObjectCount());
        engine->AdvanceFrames(3);
        engine->Destroy(root);
        engine->AdvanceFrames(1);
        return {};
    }

    // Reads the edit list; zeros once it runs out.
    class Bytes {
    public:
        explicit Bytes(std::string_view b) : b(b) {}
        bool Empty() const { return b.empty(); }
        std::size_t Next(std::size_t n) {
            if (n == 0) return 0;
            std::size_t v = 0;
            for (int i = 0; i < 2 && !b.empty(); ++i) {
                v = v * 256 + static_cast<unsigned char>(b.front());
                b.remove_prefix(1);
            }
            return v % n;
        }

    private:
        std::string_view b;
    };

    static void Collect(const Json& j, std::vector<std::string>& out) {
        if (j.is_string()) {
            if (out.size() < 4096) out.push_back(j.get<std::string>());
        } else if (j.is_structured()) {
            for (const auto& [key, value] : j.items()) {
                if (j.is_object() && out.size() < 4096) out.push_back(key);
                Collect(value, out);
            }
        }
    }

    // The nodes of a tree: itself and everything inside it.
    static std::size_t Count(const Json& j) {
        std::size_t n = 1;
        if (j.is_structured())
            for (const auto& child : j)
                n += Count(child);
        return n;
    }

    // Node `index` of the tree in document order (the tree itself is node 0); `index` counts
    // down to it.
    static Json* NodeAt(Json& j, std::size_t& index) {
        if (index == 0) return &j;
        --index;
        if (j.is_structured())
            for (auto& child : j)
                if (Json* found = NodeAt(child, index)) return found;
        return nullptr;
    }

    static Json& Node(Json& doc, std::size_t index) {
        Json* node = NodeAt(doc, index);
        return node ? *node : doc;
    }

    // One base with the edits of an input in place of one of its objects, for as long as it
    // lives: the edits go to a copy of that object, swapped into the base and swapped back
    // out again at the end, so that each input copies and walks only the object it edits and
    // the base is as shipped for the next one.
    class EditedBase {
    public:
        EditedBase(Json& at, Json& edited) : at(at), edited(edited) { std::swap(at, edited); }
        ~EditedBase() { std::swap(at, edited); }
        EditedBase(const EditedBase&) = delete;
        EditedBase& operator=(const EditedBase&) = delete;

    private:
        Json& at;
        Json& edited;
    };

    std::string CheckEdits(std::string_view edits) {
        Bytes in(edits);
        // A whole screen one time in four, else a panel on its own.
        const bool screen = in.Next(4) == 0 || panels.empty();
        Base& base = screen ? *bases[in.Next(bases.size())] : *panels[in.Next(panels.size())];
        const auto& [object, size] = base.objects[in.Next(base.objects.size())];
        Json& focus = *object;
        Json doc = focus; // the object being edited
        const std::size_t outside = base.nodes.size() - size;
        std::size_t nodes = size; // kept up to date through the edits
        for (int step = 0; step < 12 && !in.Empty(); ++step) {
            Json& at = Node(doc, in.Next(nodes));
            switch (in.Next(6)) {
            case 0: // drop a member or an element
                if (at.is_object() && !at.empty()) {
                    auto it = at.begin();
                    std::advance(it, static_cast<std::ptrdiff_t>(in.Next(at.size())));
                    nodes -= Count(it.value());
                    at.erase(it.key());
                } else if (at.is_array() && !at.empty()) {
                    const std::size_t i = in.Next(at.size());
                    nodes -= Count(at[i]);
                    at.erase(i);
                }
                break;
            case 1: { // copy a subtree of the base here
                Json copy = *base.nodes[in.Next(base.nodes.size())];
                const std::size_t added = Count(copy), removed = Count(at);
                if (outside + nodes + added - removed > MAX_EDITED_NODES) break;
                nodes = nodes + added - removed;
                at = std::move(copy);
                break;
            }
            case 2: { // a value of another kind (numbers of the kinds the text reader gives)
                static const Json values[] = {nullptr,
                                              true,
                                              false,
                                              0u,
                                              -1,
                                              2u,
                                              0.5,
                                              1e30,
                                              -1e30,
                                              "",
                                              "x",
                                              Json::array(),
                                              Json::object(),
                                              Json::array({0, 0}),
                                              Json::array({1, 1, 1, 1})};
                const Json& value = values[in.Next(std::size(values))];
                nodes = nodes - Count(at) + Count(value);
                at = value;
                break;
            }
            case 3: // another name the templates use: classes, settings, paths, handlers
                if (!strings.empty()) {
                    nodes = nodes - Count(at) + 1;
                    at = strings[in.Next(strings.size())];
                }
                break;
            case 4: // rename a member
                if (at.is_object() && !at.empty() && !strings.empty()) {
                    auto it = at.begin();
                    std::advance(it, static_cast<std::ptrdiff_t>(in.Next(at.size())));
                    const std::string from = it.key();
                    Json value = std::move(it.value());
                    at.erase(from);
                    const std::string& to = strings[in.Next(strings.size())];
                    if (const auto existing = at.find(to); existing != at.end()) nodes -= Count(*existing);
                    at[to] = std::move(value);
                }
                break;
            default: // repeat an element
                if (at.is_array() && !at.empty()) {
                    Json copy = at[in.Next(at.size())];
                    const std::size_t added = Count(copy);
                    if (outside + nodes + added > MAX_EDITED_NODES) break;
                    nodes += added;
                    at.push_back(std::move(copy));
                }
                break;
            }
        }
        const EditedBase edited(focus, doc);
        return CheckDocument(base.doc);
    }

    static std::size_t CountObjects(const SceneObject* object) {
        std::size_t n = 1;
        for (std::size_t i = 0; i < object->ChildCount(); ++i)
            n += CountObjects(object->Child(i));
        return n;
    }

    static void ResetServices() {
        Globals::ResetForTests();
        UserPreferences::ResetForTests();
        LanguageController::ResetForTests();
        GameLanguage::ResetForTests();
        AdsController::ResetForTests();
    }

    ScratchFolder scratch;
    CountingLogSink log;
    FakeDevice device;
    Input input;
    std::optional<Engine> engine;
    // A shipped template, its nodes in document order and its objects (the root and the
    // children, at any depth). Swapping a subtree in and out keeps every node where it is.
    struct Base {
        explicit Base(Json parsed) : doc(std::move(parsed)) {
            Walk(doc);
            Objects(doc);
        }
        void Walk(Json& j) {
            nodes.push_back(&j);
            if (j.is_structured())
                for (auto& child : j)
                    Walk(child);
        }
        void Objects(Json& j) {
            if (!j.is_object()) return;
            objects.emplace_back(&j, Count(j));
            if (const auto children = j.find("children"); children != j.end() && children->is_array())
                for (auto& child : *children)
                    Objects(child);
        }
        Json doc;
        std::vector<Json*> nodes;
        std::vector<std::pair<Json*, std::size_t>> objects; // and their numbers of nodes
    };
    std::vector<std::unique_ptr<Base>> bases;  // the shipped templates
    std::vector<std::unique_ptr<Base>> panels; // their objects that pass the check alone
    std::vector<std::string> strings;          // every key and text in them
};

} // namespace tw::fuzz
