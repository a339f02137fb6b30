/*
 * Registers the core, localisation and menu components, then shows that a template written as text
 * can use them by name. The text is parsed, validated and instantiated in a bare engine, and the
 * resulting button is fired to see that its handler reaches the background and recolours the
 * gradient. Registration has to come first, since the lookups go by class name.
 */
#include <gtest/gtest.h>

#include "core/CoreRegistration.h"
#include "engine/scene/Engine.h"
#include "engine/templates/Registry.h"
#include "engine/templates/Template.h"
#include "localisation/LocalisationRegistration.h"
#include "menus/MenusRegistration.h"
#include "menus/UI_Background.h"
#include "widgets/GradientEffect.h"
#include "widgets/UI_Button.h"

using namespace tw;

namespace {

// Every setting and handler of these modules is reachable by the name templates use.
TEST(Registration, SettingsAndHandlersResolveInATemplate) {
    RegisterCoreComponents();
    RegisterLocalisationComponents();
    RegisterMenusComponents();
    // EXPECT rather than ASSERT, so one run reports each name that is not registered.
    for (const char* name :
         {"Globals", "UserPreferences", "CanvasScalerMatchToAspectRatio", "RestartScene", "ScreenshotTaker",
          "LanguageController", "GetTranslatedText", "UI_Button", "GradientEffect", "UI_Background"})
        EXPECT_NE(Registry::Find(name), nullptr) << name;

    // Colours appear both as hex text and as a number array, and backgroundGradient names a child
    // object whose GradientEffect is to be linked.
    const auto shell = Template::Parse("Shell", R"({
        "name": "Shell",
        "components": [{"class": "UI_Background", "settings": {
            "defaultColor1": "#3366E6", "defaultColor2": "#1ACCB3",
            "adultsColor1": "#E61A4D", "adultsColor2": [0.5, 0, 0.4],
            "backgroundGradient": "Image"}}],
        "children": [
            {"name": "Image", "components": [{"class": "GradientEffect", "settings": {
                "color1": "#3366E6", "color2": "#1ACCB3", "angle": 90, "ignoreAspectRatio": false,
                "counterDelta": 0}}]},
            {"name": "Adults", "components": [{"class": "UI_Button", "settings": {
                "isInteractable": true,
                "OnButtonPressed": [{"target": "", "class": "UI_Background",
                                     "handler": "ChangeBackgroundColorsToAdult"}]}}]}
        ]})");
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->Validate(), "");

    Engine engine;
    std::string error;
    SceneObject* root = shell->Instance(engine, nullptr, &error);
    ASSERT_NE(root, nullptr) << error;
    auto* background = root->GetComponent<UI_Background>();
    auto* gradient = root->Find("Image")->GetComponent<GradientEffect>();
    auto* button = root->Find("Adults")->GetComponent<UI_Button>();
    ASSERT_TRUE(background && gradient && button);
    // The object name in the setting has become a reference to the component on that child.
    EXPECT_EQ(background->backgroundGradient.Get(), gradient);
    EXPECT_EQ(gradient->angle, 90.f);
    EXPECT_FALSE(gradient->ignoreAspectRatio);

    button->OnButtonPressed.Invoke();
    // The blend lasts one second, so 1.1 s is past its end and the colours can be compared
    // exactly.
    engine.Advance(1.1);
    EXPECT_EQ(gradient->color1, background->adultsColor1);
    EXPECT_EQ(gradient->color2, background->adultsColor2);
}

} // namespace
