/*
 * Supplies the engine tests with an in-memory content bundle and a fixture that starts each test
 * from clean static state. A test fills a FakeBundle, hands it to LoadedBundles and then steps the
 * fixture's engine, whose frame count decides when asynchronous loads finish.
 */
#pragma once

#include "core/ContentBundles.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace coretest {

// A loaded content bundle made of templates held in memory; asynchronous loads finish after `loadFrames`.
class FakeBundle : public game::LoadedBundle {
public:
    // Stepping the engine is what completes a load: asked for at frame 10 with loadFrames 3,
    // asset() stays null until frame 13.
    struct Load : game::BundleAssetLoad {
        std::shared_ptr<const engine::Template> result;
        uint64_t doneAtFrame = 0;
        bool isDone() const override { return engine::Engine::current().frameCount() >= doneAtFrame; }
        std::shared_ptr<const engine::Template> asset() const override { return isDone() ? result : nullptr; }
    };

    // The "bundle/" path prefix lets a test tell a template from here apart from one in the
    // resource folders. Adding a name again replaces its template.
    void add(const std::string& name, nlohmann::json tree) {
        assets[name] = std::make_shared<engine::Template>(engine::Template{"bundle/" + name, std::move(tree)});
    }
    bool contains(std::string_view name) const override { return assets.count(std::string(name)) > 0; }
    std::shared_ptr<const engine::Template> loadAsset(std::string_view name) override {
        auto it = assets.find(std::string(name));
        return it == assets.end() ? nullptr : it->second;
    }
    std::shared_ptr<game::BundleAssetLoad> loadAssetAsync(std::string_view name) override {
        auto load = std::make_shared<Load>();
        // The lookup happens at the request, so an unknown name gives a load that finishes with a
        // null asset.
        load->result = loadAsset(name);
        load->doneAtFrame = engine::Engine::current().frameCount() + loadFrames;
        ++asyncLoads;
        return load;
    }

    std::map<std::string, std::shared_ptr<const engine::Template>> assets;
    int loadFrames = 3;
    int asyncLoads = 0;
};

// One engine a test, a first scene loaded, and the utility service's class state fresh.
class UtilTest : public ::testing::Test {
protected:
    UtilTest() {
        game::ZELUtil::resetRun();
        game::LoadedBundles::clear();
        game::ZELUtil::registerTypes();
        eng.scenes().registerScene("First", [](engine::Scene&) {});
        eng.scenes().registerScene("Second", [](engine::Scene&) {});
        eng.scenes().loadScene("First");
    }
    // This body runs before the members are destroyed, so the static state is cleared while the
    // engine still exists.
    ~UtilTest() override {
        game::LoadedBundles::clear();
        game::ZELUtil::resetRun();
    }

    static nlohmann::json tree(const std::string& name, nlohmann::json components = nlohmann::json::array()) {
        return {{"name", name}, {"components", std::move(components)}};
    }
    int countNamed(const std::string& name) const {
        int n = 0;
        // The true takes in inactive objects too: a switched-off player still counts.
        eng.forEachObject([&](engine::GameObject& o) { n += o.name() == name; }, true);
        return n;
    }

    engine::Engine eng;
    engine::LogCapture log;
};

} // namespace coretest
