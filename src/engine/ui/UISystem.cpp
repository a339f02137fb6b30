#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/MeshModifier.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRoles.h"

namespace tw {

namespace {

// NaN counts as 0.
float ClampedAlpha(float a) {
    return a > 0.f ? std::min(a, 1.f) : 0.f;
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Components are told apart by the roles their classes declared when they were attached
// (UIRoles.h): a component with a role is of the class that declares it, so the casts below
// are exact, and an object without a role is passed over without looking at its components.

bool HasRaycastTarget(const SceneObject* object) {
    if (!(object->ComponentRoles() & ui_role::GRAPHIC)) return false;
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        const Component* c = object->ComponentAt(i);
        if (!(c->Roles() & ui_role::GRAPHIC)) continue;
        const auto* g = static_cast<const Graphic*>(c);
        if (g->Enabled() && g->raycastTarget) return true;
    }
    return false;
}

const MeshModifier* ModifierOn(const SceneObject* object) {
    if (!(object->ComponentRoles() & ui_role::MESH_MODIFIER)) return nullptr;
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        const Component* c = object->ComponentAt(i);
        if ((c->Roles() & ui_role::MESH_MODIFIER) && c->Enabled()) return static_cast<const MeshModifier*>(c);
    }
    return nullptr;
}

// The canvas groups above a root canvas still apply to it: a group on a plain parent fades
// the canvases below it too.
void GroupsAbove(const SceneObject* object, float& alpha, bool& blocksRaycasts) {
    for (const SceneObject* o = object->Parent(); o; o = o->Parent()) {
        if (!(o->ComponentRoles() & ui_role::GROUP)) continue;
        for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
            const Component* c = o->ComponentAt(i);
            if (!(c->Roles() & ui_role::GROUP) || !c->Enabled()) continue;
            const auto* group = static_cast<const CanvasGroup*>(c);
            alpha *= ClampedAlpha(group->alpha);
            blocksRaycasts = blocksRaycasts && group->blocksRaycasts;
        }
    }
}

} // namespace

UISystem::UISystem(Engine& engine, Vec2 screenPixels) : engine(engine) {
    SetScreenSize(screenPixels);
    nodes.reserve(256);
    layers.reserve(16);
    clips.reserve(16);
}

void UISystem::SetScreenSize(Vec2 pixels) {
    const auto atLeastOne = [](float v) { return std::isfinite(v) && v > 1.f ? v : 1.f; };
    screen = {atLeastOne(pixels.x), atLeastOne(pixels.y)};
}

// ---- layout ----

void UISystem::Layout() {
    layers.clear();
    nodes.clear();
    clips.clear();
    for (std::size_t i = 0; i < engine.RootCount(); ++i)
        FindCanvases(engine.Root(i));
    // Stable insertion sort: few layers, and no scratch allocation.
    for (std::size_t i = 1; i < layers.size(); ++i)
        for (std::size_t j = i; j > 0 && layers[j - 1].sortingOrder > layers[j].sortingOrder; --j)
            std::swap(layers[j - 1], layers[j]);
    for (Layer& layer : layers)
        LayoutCanvas(layer);
}

void UISystem::FindCanvases(SceneObject* object) {
    if (!object->ActiveSelf() || object->IsDestroying()) return;
    if (auto* canvas = static_cast<Canvas*>(object->ComponentWithRoles(ui_role::CANVAS))) {
        Layer layer;
        layer.canvas = canvas;
        layer.sortingOrder = canvas->sortingOrder;
        layers.push_back(layer);
        return; // canvases further down are part of this one
    }
    for (std::size_t i = 0; i < object->ChildCount(); ++i)
        FindCanvases(object->Child(i));
}

void UISystem::LayoutCanvas(Layer& layer) {
    Canvas* canvas = layer.canvas;
    SceneObject* object = canvas->Owner();
    canvas->SetPixelSize(screen);
    layer.scale = canvas->ScaleFactor();
    layer.height = screen.y;
    const Vec2 size = canvas->Size();

    // A root canvas covers the screen whatever its rect transform says; keep the transform
    // truthful for code that reads it.
    RectTransform& rt = object->Rect();
    rt.anchorMin = {0.f, 0.f};
    rt.anchorMax = {0.f, 0.f};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = size * 0.5f;
    rt.sizeDelta = size;

    Node root;
    root.object = object;
    root.handle = object->GetHandle();
    GroupsAbove(object, root.alpha, root.blocksRaycasts);
    const bool masks = ApplyComponents(object, root, Rect{});
    root.hidden = root.hidden || !canvas->Enabled();
    root.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    root.world = Transform2D::Translation(size * 0.5f);
    root.childClip = masks ? AddClip(root, -1, layer) : -1;

    layer.firstNode = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(root);
    const auto index = static_cast<std::uint32_t>(nodes.size() - 1);
    for (std::size_t i = 0; i < object->ChildCount(); ++i)
        LayoutObject(object->Child(i), index, layer);
    layer.endNode = static_cast<std::uint32_t>(nodes.size());
}

void UISystem::LayoutObject(SceneObject* object, std::uint32_t parent, const Layer& layer) {
    if (!object->ActiveSelf() || object->IsDestroying()) return;
    const Node p = nodes[parent]; // a copy: `nodes` grows below
    Node n;
    n.object = object;
    n.handle = object->GetHandle();
    n.alpha = p.alpha;
    n.clip = p.childClip;
    n.hidden = p.hidden;
    n.blocksRaycasts = p.blocksRaycasts;
    const bool masks = ApplyComponents(object, n, p.rect);
    const RectTransform& rt = object->Rect();
    n.rect = rt.PivotRect({p.rect.width, p.rect.height});
    n.world = p.world * rt.LocalTransform(p.rect);
    // A mask clips what lies below it; its own graphic keeps the enclosing clip.
    n.childClip = masks ? AddClip(n, n.clip, layer) : n.clip;

    nodes.push_back(n);
    const auto index = static_cast<std::uint32_t>(nodes.size() - 1);
    for (std::size_t i = 0; i < object->ChildCount(); ++i)
        LayoutObject(object->Child(i), index, layer);
}

bool UISystem::ApplyComponents(SceneObject* object, Node& node, const Rect& parentRect) {
    constexpr std::uint32_t wanted = ui_role::GROUP | ui_role::MASK | ui_role::TEXT | ui_role::CANVAS;
    if (!(object->ComponentRoles() & wanted)) return false; // most objects: nothing to apply
    bool masks = false;
    bool sized = false;
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        const std::uint32_t roles = c->Roles();
        if (!(roles & wanted)) continue;
        if (roles & ui_role::GROUP) {
            auto* group = static_cast<CanvasGroup*>(c);
            if (!group->Enabled()) continue;
            node.alpha *= ClampedAlpha(group->alpha);
            if (!group->blocksRaycasts) node.blocksRaycasts = false;
        } else if (roles & ui_role::MASK) {
            masks = masks || c->Enabled();
        } else if (roles & ui_role::TEXT) {
            auto* text = static_cast<Text*>(c);
            if (text->Enabled() && text->fitWidth && !sized) {
                object->Rect().SetWidth(text->PreferredWidth(), parentRect.width);
                sized = true;
            }
        } else if (roles & ui_role::CANVAS) {
            if (!c->Enabled()) node.hidden = true;
        }
    }
    return masks;
}

int UISystem::AddClip(const Node& node, int parentClip, const Layer& layer) {
    const Rect& r = node.rect;
    const Vec2 corners[4] = {node.world.Apply({r.x, r.y}), node.world.Apply({r.x, r.YMax()}),
                             node.world.Apply({r.XMax(), r.YMax()}), node.world.Apply({r.XMax(), r.y})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& q : corners) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    // Canvas units, y up -> screen pixels, y down.
    Rect clip{x0 * layer.scale, layer.height - y1 * layer.scale, (x1 - x0) * layer.scale,
              (y1 - y0) * layer.scale};
    if (!(clip.width > 0.f) || !(clip.height > 0.f)) clip = {clip.x, clip.y, 0.f, 0.f};
    if (parentClip >= 0) clip = Intersect(clip, clips[static_cast<std::size_t>(parentClip)]);
    clips.push_back(clip);
    return static_cast<int>(clips.size() - 1);
}

// ---- drawing ----

void UISystem::SetClip(int clip) {
    if (clip == emittedClip) return;
    DrawClip command;
    if (clip >= 0) {
        command.enabled = true;
        command.rect = clips[static_cast<std::size_t>(clip)];
    }
    list.SetClip(command);
    emittedClip = clip;
}

const DrawList& UISystem::BuildDrawList() {
    Layout();
    list.Clear();
    emittedClip = -1;
    for (const Layer& layer : layers) {
        for (std::uint32_t i = layer.firstNode; i < layer.endNode; ++i) {
            const Node& node = nodes[i];
            if (node.hidden || !(node.alpha > 0.f)) continue;
            if (node.clip >= 0) {
                const Rect& clip = clips[static_cast<std::size_t>(node.clip)];
                if (!(clip.width > 0.f) || !(clip.height > 0.f)) continue; // clipped away entirely
            }
            const SceneObject* object = node.object;
            if (!(object->ComponentRoles() & ui_role::GRAPHIC)) continue; // nothing to draw
            GraphicDrawContext context;
            context.rect = node.rect;
            context.world = node.world;
            context.scaleFactor = layer.scale;
            context.screenHeight = layer.height;
            context.alpha = node.alpha;
            bool modifierLooked = false;
            for (std::size_t k = 0; k < object->ComponentCount(); ++k) {
                const Component* c = object->ComponentAt(k);
                if (!(c->Roles() & ui_role::GRAPHIC) || !c->Enabled()) continue;
                const auto* graphic = static_cast<const Graphic*>(c);
                if (!modifierLooked) {
                    context.modifier = ModifierOn(object);
                    modifierLooked = true;
                }
                SetClip(node.clip);
                graphic->Draw(context, list);
            }
        }
    }
    SetClip(-1);
    return list;
}

// ---- hit testing ----

SceneObject* UISystem::HitTest(Vec2 screenPoint) const {
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        const Vec2 canvasPoint{screenPoint.x / layer->scale, (layer->height - screenPoint.y) / layer->scale};
        for (std::uint32_t i = layer->endNode; i > layer->firstNode; --i) {
            const Node& node = nodes[i - 1];
            if (node.hidden || !node.blocksRaycasts) continue;
            if (!(node.rect.width > 0.f) || !(node.rect.height > 0.f)) continue;
            if (node.clip >= 0) {
                const Rect& clip = clips[static_cast<std::size_t>(node.clip)];
                if (!(clip.width > 0.f) || !(clip.height > 0.f) || !clip.Contains(screenPoint)) continue;
            }
            // The object may have gone, or changed state, since the layout.
            if (HandleTable::Resolve(node.handle) != static_cast<const Object*>(node.object)) continue;
            SceneObject* object = node.object;
            if (!object->ActiveInHierarchy() || object->IsDestroying() || !HasRaycastTarget(object)) continue;
            Transform2D inverse;
            if (!node.world.Inverse(inverse)) continue; // scaled to nothing
            if (node.rect.Contains(inverse.Apply(canvasPoint))) return object;
        }
    }
    return nullptr;
}

} // namespace tw
