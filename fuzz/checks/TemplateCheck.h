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
// Input: first byte even, the rest is the template text. Odd: the next byte picks one of the
// shipped templates and the rest is a list of edits to its JSON tree (drop a member, copy one
// subtree over another, swap in another value or another name the templates use), so that
// most inputs are well-formed templates that reach the checks of classes, settings, paths and
// bindings and, when those pass, the game's components with unusual settings.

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
            bases.push_back(std::move(doc));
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
        return CheckText(Edited(input.substr(1)).dump());
    }

    std::string CheckText(std::string_view text) {
        std::string error = "(unset)";
        const auto parsed = Template::Parse(NAME, text, &error);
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

private:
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

    static void Nodes(Json& j, std::vector<Json*>& out) {
        out.push_back(&j);
        if (j.is_structured())
            for (auto& child : j)
                Nodes(child, out);
    }

    Json Edited(std::string_view edits) const {
        Bytes in(edits);
        Json doc = bases[in.Next(bases.size())];
        for (int step = 0; step < 12 && !in.Empty(); ++step) {
            std::vector<Json*> nodes;
            Nodes(doc, nodes);
            Json& at = *nodes[in.Next(nodes.size())];
            switch (in.Next(6)) {
            case 0: // drop a member or an element
                if (at.is_object() && !at.empty()) {
                    auto it = at.begin();
                    std::advance(it, static_cast<std::ptrdiff_t>(in.Next(at.size())));
                    at.erase(it.key());
                } else if (at.is_array() && !at.empty()) {
                    at.erase(in.Next(at.size()));
                }
                break;
            case 1: { // copy another subtree here
                Json copy = *nodes[in.Next(nodes.size())];
                at = std::move(copy);
                break;
            }
            case 2: { // a value of another kind
                static const Json values[] = {nullptr,
                                              true,
                                              false,
                                              0,
                                              -1,
                                              2,
                                              0.5,
                                              1e30,
                                              -1e30,
                                              "",
                                              "x",
                                              Json::array(),
                                              Json::object(),
                                              Json::array({0, 0}),
                                              Json::array({1, 1, 1, 1})};
                at = values[in.Next(std::size(values))];
                break;
            }
            case 3: // another name the templates use: classes, settings, paths, handlers
                if (!strings.empty()) at = strings[in.Next(strings.size())];
                break;
            case 4: // rename a member
                if (at.is_object() && !at.empty() && !strings.empty()) {
                    auto it = at.begin();
                    std::advance(it, static_cast<std::ptrdiff_t>(in.Next(at.size())));
                    const std::string from = it.key();
                    Json value = std::move(it.value());
                    at.erase(from);
                    at[strings[in.Next(strings.size())]] = std::move(value);
                }
                break;
            default: // repeat an element
                if (at.is_array() && !at.empty()) {
                    Json copy = at[in.Next(at.size())];
                    at.push_back(std::move(copy));
                }
                break;
            }
        }
        return doc;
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
    std::vector<Json> bases;          // the shipped templates
    std::vector<std::string> strings; // every key and text in them
};

} // namespace tw::fuzz
