#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// The animator's id of a name (parameters, states, tags); stable across runs and machines, so hashes can
// travel between clients.
int animatorHash(std::string_view name);

struct AnimationEvent {
    float time = 0.0f; // normalised time within the clip, 0..1
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f; // seconds
    bool loop = false;
    std::vector<AnimationEvent> events; // sorted by time
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1; // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int destination = -1; // state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.25f;
    bool fixedDuration = true; // seconds, else a share of the source state's length
    float offset = 0.0f;       // normalised start time in the destination
    bool canTransitionToSelf = true; // any-state transitions only
};

struct StateBehaviourDesc {
    std::string type;
    nlohmann::json fields;
};

struct AnimatorStateDesc {
    std::string name;
    std::string fullPath; // "Layer.SubMachine.State"
    std::string machine;  // the sub-machine, empty at the layer's top
    std::string tag;
    int shortNameHash = 0;
    int fullPathHash = 0;
    int tagHash = 0;
    std::string clip; // clip slot name; empty: a one-second state without motion
    float speed = 1.0f;
    std::vector<StateBehaviourDesc> behaviours;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayerDesc {
    std::string name;
    float weight = 1.0f;
    int defaultState = 0;
    std::vector<AnimatorStateDesc> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    // Behaviours of a sub-machine: one instance per animator, shared by every state of that machine.
    std::vector<std::pair<std::string, std::vector<StateBehaviourDesc>>> machineBehaviours;
};

class AnimatorController;

// What an animator plays: a controller, or an override controller that swaps some of its clips.
class RuntimeAnimatorController {
public:
    virtual ~RuntimeAnimatorController() = default;
    virtual const AnimatorController& graph() const = 0;
    // The clip that plays in a slot, overrides applied; null when the slot holds none.
    virtual std::shared_ptr<const AnimationClip> clip(std::string_view slot) const = 0;
    // Bumped whenever the clips change, so animators re-read them.
    virtual std::uint64_t version() const { return 0; }
    virtual std::string_view name() const = 0;
};

class AnimatorController : public RuntimeAnimatorController {
public:
    std::string controllerName;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayerDesc> layers;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;

    // Strict parse of the JSON description; nullptr and a reason on any malformed part.
    static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& doc, std::string& error);
    // Loads content/animators/<name>.json once and caches it. The name is a plain identifier, never a path.
    static std::shared_ptr<const AnimatorController> load(std::string_view name, std::string& error);
    static void clearCache();
    static std::string& contentFolder(); // "content/animators" unless changed

    int parameterIndex(int hash) const;
    // By full-path or short-name hash; -1 when missing.
    int stateIndex(int layer, int hash) const;
    int layerIndex(std::string_view layerName) const;

    const AnimatorController& graph() const override { return *this; }
    std::shared_ptr<const AnimationClip> clip(std::string_view slot) const override;
    std::string_view name() const override { return controllerName; }

private:
    std::unordered_map<int, int> parameterByHash_;
};

// Swaps clips of a base controller by slot name ("Walk2" -> another clip); the state graph stays the base's.
class AnimatorOverrideController : public RuntimeAnimatorController {
public:
    explicit AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> base);

    void set(std::string_view slot, std::shared_ptr<const AnimationClip> clip); // null restores the base clip
    std::shared_ptr<const AnimationClip> get(std::string_view slot) const;     // the override only
    const std::shared_ptr<const RuntimeAnimatorController>& base() const { return base_; }

    const AnimatorController& graph() const override { return base_->graph(); }
    std::shared_ptr<const AnimationClip> clip(std::string_view slot) const override;
    std::uint64_t version() const override { return version_ + base_->version(); }
    std::string_view name() const override { return base_->name(); }

private:
    std::shared_ptr<const RuntimeAnimatorController> base_;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> overrides_;
    std::uint64_t version_ = 0;
};

} // namespace engine
