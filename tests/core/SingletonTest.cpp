#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Singleton.h"
#include "core/UserPreferences.h"
#include "localisation/LanguageController.h"
#include "support/ServiceFixture.h"

using namespace tw;

namespace {

// Asks for its own instance while it is being created, as a service may.
class SelfAsking : public Singleton<SelfAsking> {
public:
    SelfAsking* seenWhileCreated = nullptr;

protected:
    void Awake() override { seenWhileCreated = instance(); }
};

class SingletonTest : public test::ServiceFixture {
protected:
    void TearDown() override {
        ServiceFixture::TearDown();
        SelfAsking::ResetForTests();
    }
};

TEST_F(SingletonTest, FirstAccessCreatesAKeptObjectAndLogsOnce) {
    UserPreferences* first = UserPreferences::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner()->Name(), "(singleton) UserPreferences");
    EXPECT_TRUE(first->Owner()->KeepAcrossLoads());
    EXPECT_TRUE(std::filesystem::exists(folder / "userPreferences.dat")) << "loading runs during the access";
    EXPECT_EQ(log.Count(LogLevel::Info,
                        "[Singleton] An instance of UserPreferences is needed in the scene, so "
                        "'(singleton) UserPreferences' was created and marked to survive scene "
                        "loads."),
              1)
        << log.Dump();

    log.Clear();
    EXPECT_EQ(UserPreferences::instance(), first);
    EXPECT_TRUE(log.Lines().empty()) << log.Dump();
    EXPECT_EQ(engine->RootCount(), 1u);
}

TEST_F(SingletonTest, ComponentPlacedInTheSceneIsFoundAndNotKept) {
    SceneObject* placed = engine->CreateObject("Services");
    Globals* globals = placed->AddComponent<Globals>();
    EXPECT_EQ(Globals::instance(), globals);
    EXPECT_EQ(log.Count(LogLevel::Info, "[Singleton] Using instance already created: Services"), 1)
        << log.Dump();
    EXPECT_FALSE(placed->KeepAcrossLoads());
}

TEST_F(SingletonTest, TwoInTheSceneLogTheErrorOnceAndCreateNone) {
    LanguageController* a = engine->CreateObject("A")->AddComponent<LanguageController>();
    LanguageController* b = engine->CreateObject("B")->AddComponent<LanguageController>();
    log.Clear();
    const std::size_t roots = engine->RootCount(); // A, B and the services they asked for
    LanguageController* got = LanguageController::instance();
    EXPECT_TRUE(got == a || got == b);
    EXPECT_EQ(LanguageController::instance(), got);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "[Singleton] Something went really wrong  - there should never be more "
                        "than 1 singleton! Reopening the scene might fix it."),
              1);
    EXPECT_EQ(log.Lines().size(), 1u) << log.Dump();
    EXPECT_EQ(engine->RootCount(), roots);
}

TEST_F(SingletonTest, AfterDestructionEveryAccessIsRefusedAndNothingIsCreated) {
    Globals* globals = Globals::instance();
    ASSERT_NE(globals, nullptr);
    engine->Destroy(globals->Owner());
    engine->Frame(Engine::FRAME_60);
    log.Clear();

    const std::string warning =
        "[Singleton] Instance 'Globals' already destroyed on application quit. Won't create "
        "again - returning null.";
    EXPECT_EQ(Globals::instance(), nullptr);
    EXPECT_EQ(Globals::instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, warning), 2) << log.Dump();
    EXPECT_EQ(engine->RootCount(), 0u);
    EXPECT_NE(UserPreferences::instance(), nullptr) << "the flag belongs to one class only";
}

TEST_F(SingletonTest, AServiceAskingForItselfWhileCreatedGetsItselfWithoutBlocking) {
    SelfAsking* created = SelfAsking::instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->seenWhileCreated, created);
    EXPECT_EQ(engine->RootCount(), 1u);
}

} // namespace
