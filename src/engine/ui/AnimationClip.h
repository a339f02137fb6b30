#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Ease.h"
#include "engine/templates/FieldCodec.h"

namespace tw {

// A keyframed animation that an Animator plays when it receives the clip's trigger. Each track
// moves one property of one object below the animator's object; each key segment has its own
// easing. In a template:
//
//   {"name": "PanelHide", "trigger": "Hide", "endMethod": "OnEndAnimation",
//    "tracks": [{"path": "Panel", "property": "alpha",
//                "keys": [{"time": 0, "value": 1, "ease": "easeOutQuad"}, {"time": 0.3, "value": 0}]}]}
//
// "trigger" defaults to the name; "duration" defaults to the time of the last key and may be
// longer (the values then hold). "endMethod" names a handler without arguments, called on the
// first component of the animator's object that has it when the clip has run to its end.
struct AnimationClip {
    // "alpha": the first CanvasGroup of the object; "scale": the uniform scale of its rect
    // transform; "x", "y": its anchored position.
    enum class Property { Alpha, Scale, X, Y };

    struct Key {
        float time = 0.f;
        float value = 0.f;
        Ease ease = Ease::Linear; // shapes the segment from this key to the next
    };

    struct Track {
        std::string path; // from the animator's object; "" is that object
        Property property = Property::Alpha;
        std::vector<Key> keys; // at least one, by time

        // The value at `t` seconds: the first key's before it, the last key's after it.
        float Evaluate(float t) const;
    };

    std::string name;
    std::string trigger;
    std::string endMethod;
    float duration = 0.f;
    std::vector<Track> tracks;
};

std::string_view ToString(AnimationClip::Property property);
std::optional<AnimationClip::Property> ParseAnimatedProperty(std::string_view name);

template <> struct FieldCodec<AnimationClip> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static std::string Name() { return "animation clip"; }
    static bool Read(const Json& j, AnimationClip& clip, std::string& e);
    static Json Write(const AnimationClip& clip);
    // Every track's object exists, "alpha" tracks have a CanvasGroup, and the end method has a
    // component on the animator's object that offers it.
    static bool Check(const AnimationClip& clip, TemplateScope& scope, std::string& e);
};

// The clip list of an animator: clip names and triggers are unique.
template <> struct FieldCodec<std::vector<AnimationClip>> {
    static constexpr FieldKind kind = FieldKind::List;
    static std::string Name() { return "list of animation clips"; }
    static bool Read(const Json& j, std::vector<AnimationClip>& clips, std::string& e);
    static Json Write(const std::vector<AnimationClip>& clips);
    static bool Check(const std::vector<AnimationClip>& clips, TemplateScope& scope, std::string& e);
};

} // namespace tw
