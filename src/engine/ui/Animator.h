#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/AnimationClip.h"

namespace tw {

class CanvasGroup;
class SceneObject;

// Plays keyframed clips when it receives their named triggers ("Appear", "Disappear", "Hide").
// The clips are a template setting ("clips", see AnimationClip.h).
//
// A clip started in frame k is first applied in frame k+1, in the update phase, at the time
// elapsed since its start; its start is the engine's Now(), so a clip started from a tween's
// completion or a routine's wake-up counts from that nominal moment. Values are computed from
// the start, never accumulated, so a clip ends where its timeline says after any pattern of
// frames. At its end every track gets its last value exactly, the clip stops, and its end
// method (if any) is called with Now() set to the clip's nominal end; the values it leaves stay.
//
// A new trigger replaces a playing clip at once (the replaced clip's end method is not
// called). While the animator's object is inactive nothing is applied; once active again the
// clip continues on its timeline (and ends at once if that is over).
class Animator : public Component {
public:
    std::vector<AnimationClip> clips;

    // Registers "Animator": setting "clips"; handlers "SetTrigger" (string), "Play" (string),
    // "Stop".
    static void BindMethods();

    // Plays the clip of this trigger from its start. An unknown trigger is logged and ignored.
    void SetTrigger(const std::string& trigger);
    // Plays the clip of this name; false when there is none.
    bool Play(std::string_view clipName);
    // Stops the playing clip where it stands, without its end method.
    void Stop() { playing = -1; }

    bool IsPlaying() const { return playing >= 0; }
    // The name of the playing clip; empty when none plays.
    const std::string& PlayingClip() const;

protected:
    void Update() override;

private:
    struct Target {
        Ref<SceneObject> object;
        Ref<CanvasGroup> group;
    };
    void Begin(std::size_t clipIndex);
    void ApplyAt(const AnimationClip& clip, float t);

    int playing = -1;
    double start = 0.0;
    std::uint64_t startFrame = 0;
    std::vector<Target> targets; // per track of the playing clip
};

} // namespace tw
