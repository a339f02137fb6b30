#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "core/Globals.h"
#include "core/UserPreferences.h"
#include "localisation/GameLanguage.h"
#include "localisation/LanguageController.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#ifndef TWINSAY_TEST_TMP
#define TWINSAY_TEST_TMP "/tmp/twinsay-test-tmp"
#endif

namespace tw::test {

// A fresh engine, a fake device with an empty data folder of its own, a captured log, and
// the scene services forgotten before and after each test.
class ServiceFixture : public ::testing::Test {
protected:
    std::filesystem::path folder;
    FakeDevice device;
    CapturingLogSink log;
    std::optional<Engine> engine;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        folder = std::filesystem::path(TWINSAY_TEST_TMP) / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        device.dataPath = folder.string();
        log.Clear();
        Device::SetCurrent(&device);
        ResetServices();
        engine.emplace();
    }

    void TearDown() override {
        engine.reset(); // destroys the services, which sets their quit flags
        ResetServices();
        Device::SetCurrent(nullptr);
        ActiveFileOps() = PosixFileOps();
        Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
        std::filesystem::remove_all(folder);
    }

    static void ResetServices() {
        Globals::ResetForTests();
        UserPreferences::ResetForTests();
        LanguageController::ResetForTests();
        GameLanguage::ResetForTests();
    }
};

} // namespace tw::test
