#pragma once
// A fresh application per test with what the year model reaches: the remote values (set before the
// first read), the save store (in memory), an upgrade manager, and helpers that place components
// whose scene fields are filled before they wake.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "evolution/YearManager.h"
#include "meta/UpgradeManager.h"
#include "platform/Analytics.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/RemoteConfig.h"
#include "platform/Template.h"

namespace evotest {

class EvolutionTest : public testing::Test {
  protected:
    void SetUp() override { engine::Debug::ClearCaptured(); }

    void SetRemote(const std::string& key, const std::string& json) {
        app.GetSystem<engine::RemoteConfigSystem>().service().SetString(key, json);
    }

    // A component of type T on a fresh object, with `fill` run before its Awake (as a scene does).
    template <typename T>
    T& Place(const std::string& name, std::function<void(T&)> fill = {}) {
        T* made = nullptr;
        auto t = engine::MakeTemplate(name, [&](engine::GameObject& go) {
            made = &go.AddComponent<T>();
            if (fill) fill(*made);
        });
        engine::Instantiate(t);
        return *made;
    }

    YearManager& MakeYearManager(int startYear, std::function<void(YearManager&)> fill = {}) {
        return Place<YearManager>("YearManager", [&](YearManager& ym) {
            ym.year = startYear;
            if (fill) fill(ym);
        });
    }

    // The rare flags the upgrade manager loaded (the year model reads them through it).
    void EnableBonus(std::initializer_list<int> indices) {
        for (int i : indices) UpgradeManager::I().bonusAgeYearEnabled[static_cast<std::size_t>(i)] = true;
    }

    std::vector<engine::TrackedEvent> EventsNamed(const std::string& name) {
        std::vector<engine::TrackedEvent> out;
        for (const auto& e : app.GetSystem<engine::AnalyticsSystem>().log().recent())
            if (e.event == name) out.push_back(e);
        return out;
    }

    engine::Engine app;
};

}  // namespace evotest
