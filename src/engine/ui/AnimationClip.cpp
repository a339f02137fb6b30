#include "engine/ui/AnimationClip.h"

#include <algorithm>
#include <set>

#include "engine/ui/CanvasGroup.h"

namespace tw {

namespace {

constexpr std::pair<AnimationClip::Property, std::string_view> kProperties[] = {
    {AnimationClip::Property::Alpha, "alpha"},
    {AnimationClip::Property::Scale, "scale"},
    {AnimationClip::Property::X, "x"},
    {AnimationClip::Property::Y, "y"},
};

bool ReadKey(const Json& j, AnimationClip::Key& key, std::string& e) {
    if (!j.is_object()) {
        e = "a key is {\"time\", \"value\", \"ease\"}, got " + detail::Describe(j);
        return false;
    }
    bool hasTime = false, hasValue = false;
    for (const auto& [k, v] : j.items()) {
        std::string sub;
        if (k == "time") {
            if (!detail::ReadFloat(v, key.time, sub) || key.time < 0.f) {
                e = "\"time\" must be a number of seconds, at least 0";
                return false;
            }
            hasTime = true;
        } else if (k == "value") {
            if (!detail::ReadFloat(v, key.value, sub)) {
                e = "\"value\": " + sub;
                return false;
            }
            hasValue = true;
        } else if (k == "ease") {
            if (!FieldCodec<Ease>::Read(v, key.ease, sub)) {
                e = sub;
                return false;
            }
        } else {
            e = "unknown key '" + k + "' in a key (keys: time, value, ease)";
            return false;
        }
    }
    if (!hasTime || !hasValue) {
        e = "a key needs \"time\" and \"value\"";
        return false;
    }
    return true;
}

bool ReadTrack(const Json& j, AnimationClip::Track& track, std::string& e) {
    if (!j.is_object()) {
        e = "a track is {\"path\", \"property\", \"keys\"}, got " + detail::Describe(j);
        return false;
    }
    bool hasProperty = false, hasKeys = false;
    for (const auto& [k, v] : j.items()) {
        if (k == "path") {
            if (!v.is_string()) {
                e = "\"path\" must be a string";
                return false;
            }
            track.path = v.get<std::string>();
        } else if (k == "property") {
            const auto p =
                v.is_string() ? ParseAnimatedProperty(v.get_ref<const std::string&>()) : std::nullopt;
            if (!p) {
                e = "unknown property " + detail::Describe(v) + " (one of: alpha, scale, x, y)";
                return false;
            }
            track.property = *p;
            hasProperty = true;
        } else if (k == "keys") {
            if (!v.is_array() || v.empty()) {
                e = "\"keys\" must be a list of at least one key";
                return false;
            }
            for (std::size_t i = 0; i < v.size(); ++i) {
                AnimationClip::Key key;
                std::string sub;
                if (!ReadKey(v[i], key, sub)) {
                    e = "key [" + std::to_string(i) + "]: " + sub;
                    return false;
                }
                if (!track.keys.empty() && key.time < track.keys.back().time) {
                    e = "key [" + std::to_string(i) + "]: keys must be in order of time";
                    return false;
                }
                track.keys.push_back(key);
            }
            hasKeys = true;
        } else {
            e = "unknown key '" + k + "' in a track (keys: path, property, keys)";
            return false;
        }
    }
    if (!hasProperty || !hasKeys) {
        e = "a track needs \"property\" and \"keys\"";
        return false;
    }
    return true;
}

} // namespace

std::string_view ToString(AnimationClip::Property property) {
    for (auto [p, n] : kProperties)
        if (p == property) return n;
    return "alpha";
}

std::optional<AnimationClip::Property> ParseAnimatedProperty(std::string_view name) {
    for (auto [p, n] : kProperties)
        if (n == name) return p;
    return std::nullopt;
}

float AnimationClip::Track::Evaluate(float t) const {
    if (keys.empty()) return 0.f;
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const Key& a = keys[i];
        const Key& b = keys[i + 1];
        if (t >= b.time) continue;
        const float span = b.time - a.time;
        const float u = span > 0.f ? (t - a.time) / span : 1.f;
        return a.value + (b.value - a.value) * tw::Evaluate(a.ease, u);
    }
    return keys.back().value;
}

bool FieldCodec<AnimationClip>::Read(const Json& j, AnimationClip& clip, std::string& e) {
    if (!j.is_object()) {
        e = "a clip is {\"name\", \"trigger\", \"duration\", \"endMethod\", \"tracks\"}, got " +
            detail::Describe(j);
        return false;
    }
    clip = AnimationClip{};
    std::optional<float> duration;
    for (const auto& [k, v] : j.items()) {
        std::string sub;
        if (k == "name" || k == "trigger" || k == "endMethod") {
            if (!v.is_string()) {
                e = "\"" + k + "\" must be a string";
                return false;
            }
            (k == "name" ? clip.name : k == "trigger" ? clip.trigger : clip.endMethod) = v.get<std::string>();
        } else if (k == "duration") {
            float d = 0.f;
            if (!detail::ReadFloat(v, d, sub) || d < 0.f) {
                e = "\"duration\" must be a number of seconds, at least 0";
                return false;
            }
            duration = d;
        } else if (k == "tracks") {
            if (!v.is_array()) {
                e = "\"tracks\" must be a list";
                return false;
            }
            for (std::size_t i = 0; i < v.size(); ++i) {
                AnimationClip::Track track;
                if (!ReadTrack(v[i], track, sub)) {
                    e = "track [" + std::to_string(i) + "]: " + sub;
                    return false;
                }
                clip.tracks.push_back(std::move(track));
            }
        } else {
            e = "unknown key '" + k + "' in a clip (keys: name, trigger, duration, endMethod, tracks)";
            return false;
        }
    }
    if (clip.name.empty()) {
        e = "a clip needs a \"name\"";
        return false;
    }
    if (clip.trigger.empty()) clip.trigger = clip.name;
    float last = 0.f;
    for (const auto& t : clip.tracks)
        last = std::max(last, t.keys.back().time);
    if (duration && *duration < last) {
        e = "clip '" + clip.name + "': \"duration\" is shorter than its last key";
        return false;
    }
    clip.duration = duration.value_or(last);
    return true;
}

Json FieldCodec<AnimationClip>::Write(const AnimationClip& clip) {
    Json tracks = Json::array();
    for (const auto& t : clip.tracks) {
        Json keys = Json::array();
        for (const auto& k : t.keys)
            keys.push_back({{"time", detail::FloatJson(k.time)},
                            {"value", detail::FloatJson(k.value)},
                            {"ease", std::string(ToString(k.ease))}});
        tracks.push_back({{"path", t.path}, {"property", std::string(ToString(t.property))}, {"keys", keys}});
    }
    return {{"name", clip.name},
            {"trigger", clip.trigger},
            {"endMethod", clip.endMethod},
            {"duration", detail::FloatJson(clip.duration)},
            {"tracks", tracks}};
}

bool FieldCodec<AnimationClip>::Check(const AnimationClip& clip, TemplateScope& scope, std::string& e) {
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationClip::Track& track = clip.tracks[i];
        std::string sub;
        const auto node = scope.Find(scope.Self(), track.path, sub);
        const std::string at = "clip '" + clip.name + "': track [" + std::to_string(i) + "]: ";
        if (!node) {
            e = at + sub;
            return false;
        }
        if (track.property == AnimationClip::Property::Alpha) {
            const auto components = scope.Components(*node);
            const bool hasGroup = std::any_of(components.begin(), components.end(), [](Component* c) {
                return dynamic_cast<CanvasGroup*>(c) != nullptr;
            });
            if (!hasGroup) {
                e = at + "'" + scope.PathOf(*node) + "' has no CanvasGroup for \"alpha\"";
                return false;
            }
        }
    }
    if (!clip.endMethod.empty()) {
        const auto components = scope.Components(scope.Self());
        const bool offered = std::any_of(components.begin(), components.end(), [&](Component* c) {
            return Registry::FindHandler(*c, clip.endMethod) != nullptr;
        });
        if (!offered) {
            e = "clip '" + clip.name + "': end method '" + clip.endMethod + "': no component on '" +
                scope.PathOf(scope.Self()) + "' has a handler of that name without arguments";
            return false;
        }
    }
    return true;
}

bool FieldCodec<std::vector<AnimationClip>>::Read(const Json& j, std::vector<AnimationClip>& clips,
                                                  std::string& e) {
    std::vector<AnimationClip> read;
    std::string sub;
    if (!j.is_array()) {
        e = "expected a list of animation clips";
        return false;
    }
    std::set<std::string> names, triggers;
    for (std::size_t i = 0; i < j.size(); ++i) {
        AnimationClip clip;
        if (!FieldCodec<AnimationClip>::Read(j[i], clip, sub)) {
            e = "[" + std::to_string(i) + "]: " + sub;
            return false;
        }
        if (!names.insert(clip.name).second) {
            e = "[" + std::to_string(i) + "]: two clips are named '" + clip.name + "'";
            return false;
        }
        if (!triggers.insert(clip.trigger).second) {
            e = "[" + std::to_string(i) + "]: two clips play on trigger '" + clip.trigger + "'";
            return false;
        }
        read.push_back(std::move(clip));
    }
    clips = std::move(read);
    return true;
}

Json FieldCodec<std::vector<AnimationClip>>::Write(const std::vector<AnimationClip>& clips) {
    Json a = Json::array();
    for (const auto& c : clips)
        a.push_back(FieldCodec<AnimationClip>::Write(c));
    return a;
}

bool FieldCodec<std::vector<AnimationClip>>::Check(const std::vector<AnimationClip>& clips,
                                                   TemplateScope& scope, std::string& e) {
    for (const auto& clip : clips)
        if (!FieldCodec<AnimationClip>::Check(clip, scope, e)) return false;
    return true;
}

} // namespace tw
