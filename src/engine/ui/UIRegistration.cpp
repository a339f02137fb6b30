#include "engine/ui/UIRegistration.h"

#include <utility>

#include "engine/templates/ClassBuilder.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshModifier.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

namespace tw {

void RegisterUIComponents() {
    static bool registered = false; // asked for by every layer above: done the first time only
    if (std::exchange(registered, true)) return;
    Animator::BindMethods();
    Registry::Class<Canvas>("Canvas").Field("sortingOrder", &Canvas::sortingOrder);
    Registry::Class<CanvasScaler>("CanvasScaler")
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    Registry::Class<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // Before Image and Text, which take over its settings.
    Registry::Class<Graphic>("Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
    Registry::Enum<ImageShape>({{"Rectangle", ImageShape::Rectangle},
                                {"RoundedRectangle", ImageShape::RoundedRectangle},
                                {"Circle", ImageShape::Circle},
                                {"Ring", ImageShape::Ring}});
    Registry::Class<Image>("Image")
        .Base<Graphic>()
        .Field("shape", &Image::shape)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("ringThickness", &Image::ringThickness)
        .Field("fillAmount", &Image::fillAmount);
    Registry::Enum<HorizontalAlign>({{"Left", HorizontalAlign::Left},
                                     {"Center", HorizontalAlign::Center},
                                     {"Right", HorizontalAlign::Right}});
    Registry::Enum<VerticalAlign>(
        {{"Top", VerticalAlign::Top}, {"Middle", VerticalAlign::Middle}, {"Bottom", VerticalAlign::Bottom}});
    Registry::Class<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("verticalAlignment", &Text::verticalAlignment)
        .Field("wrap", &Text::wrap)
        .Field("richText", &Text::richText)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("fitWidth", &Text::fitWidth);
    Registry::Class<RectMask>("RectMask");
    Registry::Class<MeshModifier>("MeshModifier");
    TextField::BindMethods();
}
} // namespace tw
