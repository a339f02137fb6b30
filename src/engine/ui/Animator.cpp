#include "engine/ui/Animator.h"

#include "engine/scene/Engine.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/CanvasGroup.h"

namespace tw {

namespace {
const std::string kNone;
}

void Animator::BindMethods() {
    Registry::Class<Animator>("Animator")
        .Field("clips", &Animator::clips)
        .Handler("SetTrigger", &Animator::SetTrigger)
        .Handler("Play", &Animator::Play)
        .Handler("Stop", &Animator::Stop);
}

const std::string& Animator::PlayingClip() const {
    return playing >= 0 && static_cast<std::size_t>(playing) < clips.size() ? clips[playing].name : kNone;
}

void Animator::SetTrigger(const std::string& trigger) {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].trigger == trigger) return Begin(i);
    Log::Warning("[Animator] '" + (Owner() ? Owner()->Path() : std::string("?")) +
                 "' has no clip for trigger '" + trigger + "'");
}

bool Animator::Play(std::string_view clipName) {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clipName) {
            Begin(i);
            return true;
        }
    return false;
}

void Animator::Begin(std::size_t clipIndex) {
    // A marked object starts nothing.
    if (!Owner() || Owner()->IsDestroying()) return;
    const AnimationClip& clip = clips[clipIndex];
    Engine& engine = Owner()->GetEngine();
    playing = static_cast<int>(clipIndex);
    start = engine.Now();
    startFrame = engine.FrameCount();
    // The targets are looked up once per play and held by Ref: a target destroyed meanwhile
    // is skipped.
    targets.assign(clip.tracks.size(), Target{});
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const auto& track = clip.tracks[i];
        SceneObject* object = track.path.empty() ? Owner() : Owner()->Find(track.path);
        CanvasGroup* group = object ? object->GetComponent<CanvasGroup>() : nullptr;
        if (!object || (track.property == AnimationClip::Property::Alpha && !group)) {
            Log::Warning("[Animator] clip '" + clip.name + "' on '" + Owner()->Path() + "': no " +
                         (object ? "CanvasGroup on '" : "object '") + track.path + "'");
            continue;
        }
        targets[i].object.Reset(object);
        targets[i].group.Reset(group);
    }
}

void Animator::ApplyAt(const AnimationClip& clip, float t) {
    for (std::size_t i = 0; i < clip.tracks.size() && i < targets.size(); ++i) {
        SceneObject* object = targets[i].object.Get();
        if (!object) continue;
        const float v = clip.tracks[i].Evaluate(t);
        RectTransform& rect = object->Rect();
        switch (clip.tracks[i].property) {
        case AnimationClip::Property::Alpha:
            if (CanvasGroup* group = targets[i].group.Get()) group->alpha = v;
            break;
        case AnimationClip::Property::Scale:
            rect.SetUniformScale(v);
            break;
        case AnimationClip::Property::X:
            rect.anchoredPosition.x = v;
            break;
        case AnimationClip::Property::Y:
            rect.anchoredPosition.y = v;
            break;
        }
    }
}

void Animator::Update() {
    if (playing < 0) return;
    if (static_cast<std::size_t>(playing) >= clips.size()) { // the clip list was replaced
        playing = -1;
        return;
    }
    Engine& engine = Owner()->GetEngine();
    if (engine.FrameCount() <= startFrame) return; // started this frame: first applied in the next
    const AnimationClip& clip = clips[playing];
    const double elapsed = engine.Time() - start;
    if (elapsed < static_cast<double>(clip.duration) - Engine::TIME_EPSILON) {
        ApplyAt(clip, static_cast<float>(elapsed));
        return;
    }
    ApplyAt(clip, clip.duration);
    playing = -1;
    if (clip.endMethod.empty()) return;
    const std::string method = clip.endMethod; // the end method may change the clips
    const double nominalEnd = start + static_cast<double>(clip.duration);
    engine.WithNominalTime(nominalEnd, [&] {
        if (!Registry::CallHandler(*Owner(), method))
            Log::Warning("[Animator] '" + Owner()->Path() + "': no component offers end method '" + method +
                         "'");
    });
}

} // namespace tw
