#pragma once
// Scripted test tasks and a small engine fixture for the behaviour-tree tests.

#include "behaviour/Behaviour.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bttest {

// What the scripted tasks did, in order: "A.start", "A.update", "A.end".
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Code a test runs inside a task's update, by the task's id.
inline std::map<std::string, std::function<void(bt::Task&)>>& actions() {
    static std::map<std::string, std::function<void(bt::Task&)>> a;
    return a;
}

inline bt::Status fromScript(const std::string& script, int& at) {
    char c = script.empty() ? 'S' : script[std::min<size_t>(size_t(at), script.size() - 1)];
    ++at;
    return c == 'F' ? bt::Status::Failure : c == 'R' ? bt::Status::Running : bt::Status::Success;
}

// An action whose updates answer in turn from `script` ("S", "F", "R"; the last letter repeats), counted
// over the task's whole life.
class Probe : public bt::ActionTask {
public:
    bt::Shared<std::string> id{std::string("?")};
    std::string script = "S";

    void onStart() override { journal().push_back(id.get() + ".start"); }
    bt::Status onUpdate() override {
        journal().push_back(id.get() + ".update");
        if (auto it = actions().find(id.get()); it != actions().end()) it->second(*this);
        return fromScript(script, at_);
    }
    void onEnd() override { journal().push_back(id.get() + ".end"); }
    static void describe(bt::TaskSchema<Probe>& s) { s.field("id", &Probe::id).field("script", &Probe::script); }

private:
    int at_ = 0;
};

// A condition on a bool field (usually bound to a variable).
class Flag : public bt::ConditionTask {
public:
    bt::Shared<std::string> id{std::string("?")};
    bt::Shared<bool> value;

    bt::Status onUpdate() override {
        journal().push_back(id.get() + ".check");
        return value.get() ? bt::Status::Success : bt::Status::Failure;
    }
    static void describe(bt::TaskSchema<Flag>& s) { s.field("id", &Flag::id).field("value", &Flag::value); }
};

// Inert stand-ins for the game's own tasks that the content trees name (this binary does not link the game).
class GameActionStandIn : public bt::ActionTask {
public:
    bt::Status onUpdate() override { return bt::Status::Success; }
};
class SwitchBehaviorStandIn : public GameActionStandIn {
public:
    bt::Shared<int> behavior;
    static void describe(bt::TaskSchema<SwitchBehaviorStandIn>& s) { s.field("behavior", &SwitchBehaviorStandIn::behavior); }
};
class DeathCheckStandIn : public bt::ConditionTask {
public:
    bt::Shared<bt::ObjectRef> objToCheck;
    bool checkForDeath = true;
    bt::Status onUpdate() override { return bt::Status::Failure; }
    static void describe(bt::TaskSchema<DeathCheckStandIn>& s) {
        s.field("objToCheck", &DeathCheckStandIn::objToCheck).field("checkForDeath", &DeathCheckStandIn::checkForDeath);
    }
};

inline void registerTestTasks() {
    static bool once = [] {
        bt::TaskRegistry::add<Probe>("Probe");
        bt::TaskRegistry::add<Flag>("Flag");
        for (const char* name : {"MarkActiveTask", "CallReenforcementTask", "AttackTask", "DoneAttackTask"})
            bt::TaskRegistry::add<GameActionStandIn>(name);
        bt::TaskRegistry::add<SwitchBehaviorStandIn>("SwitchBehavior");
        bt::TaskRegistry::add<DeathCheckStandIn>("DeathCheck");
        return true;
    }();
    (void)once;
}

// A tree asset from the JSON of its "fields"; fails the test when rejected.
inline std::shared_ptr<bt::TreeAsset> treeFrom(const std::string& fieldsJson, std::string name = "test") {
    std::string why;
    auto asset = bt::TreeAsset::fromJson({{"type", "BehaviourTreeAsset"}, {"fields", nlohmann::json::parse(fieldsJson)}},
                                         std::move(name), why);
    EXPECT_TRUE(asset) << why << "\n" << fieldsJson;
    return asset;
}

struct BehaviourTest : ::testing::Test {
    engine::Engine engine;
    BehaviourTest() {
        registerTestTasks();
        journal().clear();
        actions().clear();
    }
    ~BehaviourTest() override { actions().clear(); }

    bt::Tree& treeOn(const std::string& objectName, std::shared_ptr<bt::TreeAsset> asset) {
        auto& tree = engine.createObject(objectName).addComponent<bt::Tree>();
        tree.setAsset(std::move(asset));
        return tree;
    }
    bt::TreeSystem& system() { return bt::TreeSystem::instance(engine); }
};

} // namespace bttest
