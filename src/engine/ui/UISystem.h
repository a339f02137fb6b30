#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/HitTester.h"
#include "engine/scene/Object.h"
#include "engine/scene/RectTransform.h"
#include "engine/system/Math.h"
#include "engine/ui/DrawList.h"

namespace tw {

class Canvas;
class Engine;
class SceneObject;

// Lays out, draws and hit-tests the UI of an engine's scene.
//
// Layout (every frame, in the frame loop's late phase): every root canvas gets the screen
// size, its rect transform is made to cover the screen, self-sizing texts take their width,
// and every active object's rectangle, turn, effective alpha and clipping are worked out.
// Inactive objects and everything below them are left out.
//
// Drawing (only when asked): lays out again, then lists the visible graphics back to front:
// root canvases in scene order, a higher sortingOrder above a lower one; within a canvas a
// parent before its children and children in order. Objects whose effective alpha is 0 are
// skipped, colours carry the alpha, RectMasks become clip commands.
//
// Hit testing: the front-most object under a point that carries an enabled raycast-target
// Graphic, has a non-empty rectangle, is active and not being destroyed, is not clipped away
// by a RectMask and is not under a CanvasGroup that lets touches through. It uses the
// rectangles of the last layout: what the player saw when touching.
class UISystem : public HitTester {
public:
    UISystem(Engine& engine, Vec2 screenPixels);

    // Screen size in pixels; sizes below one pixel count as one.
    void SetScreenSize(Vec2 pixels);
    Vec2 ScreenSize() const { return screen; }

    void Layout();
    // Lays out and builds the draw list; the returned list is reused by the next call.
    const DrawList& BuildDrawList();
    // `screenPoint` in pixels, origin top-left, y down; null when nothing catches it.
    SceneObject* HitTest(Vec2 screenPoint) const override;

    // Number of objects the last layout placed (for tests and diagnostics).
    std::size_t LaidOutCount() const { return nodes.size(); }

private:
    struct Layer {
        Canvas* canvas = nullptr;
        int sortingOrder = 0;
        std::uint32_t firstNode = 0;
        std::uint32_t endNode = 0;
        float scale = 1.f;  // pixels per canvas unit
        float height = 0.f; // screen height in pixels
    };
    struct Node {
        SceneObject* object = nullptr;
        Handle handle;     // checked before a hit test trusts `object`
        Transform2D world; // own space -> canvas space
        Rect rect;         // own space, origin at the pivot
        float alpha = 1.f;
        int clip = -1;       // index into `clips` of what clips this object, -1 for nothing
        int childClip = -1;  // what clips its children (its own rectangle when it is a mask)
        bool hidden = false; // under a disabled Canvas component
        bool blocksRaycasts = true;
    };

    void FindCanvases(SceneObject* object);
    void LayoutCanvas(Layer& layer);
    void LayoutObject(SceneObject* object, std::uint32_t parent, const Layer& layer);
    // Scans the object's components for group alpha, masks, self-sizing texts and hidden canvases.
    bool ApplyComponents(SceneObject* object, Node& node, const Rect& parentRect);
    int AddClip(const Node& node, int parentClip, const Layer& layer);
    void SetClip(int clip);

    Engine& engine;
    Vec2 screen;
    // Reused from frame to frame so that a steady scene lays out without allocating.
    std::vector<Layer> layers;
    std::vector<Node> nodes;
    std::vector<Rect> clips; // screen pixels, already intersected with the enclosing masks
    DrawList list;
    int emittedClip = -1;
};

} // namespace tw
