#include "platform/RectTransform.h"

namespace tw {

Vec2 RectTransform::Size(Vec2 parentSize) const {
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Rect RectTransform::LocalRect(Vec2 parentSize) const {
    Vec2 size = Size(parentSize);
    // The pivot's place: the anchor reference point (interpolated by pivot) plus the offset.
    Vec2 anchorRef{Lerp(anchorMin.x, anchorMax.x, pivot.x) * parentSize.x,
                   Lerp(anchorMin.y, anchorMax.y, pivot.y) * parentSize.y};
    Vec2 pivotPos = anchorRef + anchoredPosition;
    return {pivotPos.x - pivot.x * size.x, pivotPos.y - pivot.y * size.y, size.x, size.y};
}

} // namespace tw
