#include <gtest/gtest.h>

#include <string>

#include "app/GameScene.h"
#include "engine/scene/Engine.h"
#include "engine/system/Log.h"
#include "engine/system/Resources.h"
#include "engine/templates/Template.h"

using namespace tw;

namespace {

// Every template the game ships must load: each class, setting, path, reference, easing and
// binding in it resolves. Check builds each one without entering the scene, so no game code
// runs. The game's own registration brings in every class a template may name.
TEST(AllTemplates, EveryShippedTemplateResolves) {
    app::RegisterGameComponents();
    Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
    Engine engine;
    CapturingLogSink log;
    const auto names = Resources::TemplateNames();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Template::Check(name), "");
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0) << log.Dump();
    EXPECT_EQ(engine.RootCount(), 0u);
    // Zero templates is fine today; the count is printed so a vanished folder is noticed.
    std::printf("checked %zu templates under %s\n", names.size(), TWINSAY_SOURCE_ASSETS);
}

} // namespace
