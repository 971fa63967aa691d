#pragma once

#include "engine/Component.h"
#include "engine/Schema.h"
#include "engine/world/AnimatorController.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;

struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    int nameHash = 0; // the full-path hash
    int tagHash = 0;
    float normalizedTime = 0.0f; // integer part counts loops
    float length = 0.0f;         // seconds
    float speed = 1.0f;
    bool loop = false;

    bool isName(std::string_view name) const {
        int h = animatorHash(name);
        return h == fullPathHash || h == shortNameHash;
    }
    bool isTag(std::string_view tag) const { return animatorHash(tag) == tagHash; }
};

struct AnimatorTransitionInfo {
    float normalizedTime = 0.0f; // progress 0..1
    float duration = 0.0f;       // seconds
};

// Logic attached to a state of a controller; the animator makes one instance per state and animator.
// Enter runs when the animator starts passing into the state (the next-state info is that state), exit when
// it has left it (the next-state info is still the state it went to), update on every animator step between.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void onStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void onStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void onStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    // The serialised fields of the controller's description.
    virtual void load(const nlohmann::json& fields) {}
    // True once the animator dropped this instance (rebuilt or destroyed).
    bool destroyed() const { return destroyed_; }

private:
    friend class Animator;
    friend class StateBehaviourRegistry;
    bool destroyed_ = false;
    bool updates_ = true; // false when the class keeps the empty onStateUpdate: the animator skips it
};

// Behaviour classes by the type names that controller descriptions use.
class StateBehaviourRegistry {
public:
    using Factory = std::function<std::shared_ptr<StateMachineBehaviour>()>;
    static void add(std::string typeName, Factory factory);
    template <class T>
    static void add(std::string typeName) {
        add(std::move(typeName), [] {
            auto b = std::make_shared<T>();
            b->updates_ = overridesUpdate<T>();
            return b;
        });
    }
    // Whether T has an onStateUpdate of its own (an overloaded or inaccessible one counts as its own).
    template <class T>
    static constexpr bool overridesUpdate() {
        using Update = void (StateMachineBehaviour::*)(Animator&, const AnimatorStateInfo&, int);
        if constexpr (!requires { &T::onStateUpdate; }) return true;
        else return !std::is_same_v<decltype(&T::onStateUpdate), Update>;
    }
    static std::shared_ptr<StateMachineBehaviour> make(std::string_view typeName);
};

// Plays a controller: parameters, states per layer, transitions, cross-fades, state behaviours and clip
// events. Steps once per frame with the game clock (after the components' update).
class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // Setting a controller restarts the state machine, unless it has the same state graph as the current one
    // (an override of it): then only the clips change.
    void setController(std::shared_ptr<const RuntimeAnimatorController> controller);
    const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController() const { return controller_; }
    bool hasController() const { return controller_ != nullptr; }

    static int stringToHash(std::string_view name) { return animatorHash(name); }

    // Parameters by name or hash; unknown names or wrong kinds are ignored (reads give 0/false).
    void setBool(int hash, bool value);
    void setBool(std::string_view name, bool value) { setBool(animatorHash(name), value); }
    bool getBool(int hash) const;
    bool getBool(std::string_view name) const { return getBool(animatorHash(name)); }
    void setInteger(int hash, int value);
    void setInteger(std::string_view name, int value) { setInteger(animatorHash(name), value); }
    int getInteger(int hash) const;
    int getInteger(std::string_view name) const { return getInteger(animatorHash(name)); }
    void setFloat(int hash, float value);
    void setFloat(std::string_view name, float value) { setFloat(animatorHash(name), value); }
    float getFloat(int hash) const;
    float getFloat(std::string_view name) const { return getFloat(animatorHash(name)); }
    void setTrigger(int hash);
    void setTrigger(std::string_view name) { setTrigger(animatorHash(name)); }
    void resetTrigger(int hash);
    void resetTrigger(std::string_view name) { resetTrigger(animatorHash(name)); }
    // Whether a trigger is set and not yet consumed.
    bool isTriggerSet(int hash) const;
    bool hasParameter(int hash) const;

    // Cross-fades start a transition now; a transition under way is completed first. Layer -1 means 0.
    void crossFadeInFixedTime(int stateHash, float durationSeconds, int layer = -1, float fixedTimeOffset = 0.0f);
    void crossFadeInFixedTime(std::string_view state, float durationSeconds, int layer = -1, float fixedTimeOffset = 0.0f) {
        crossFadeInFixedTime(animatorHash(state), durationSeconds, layer, fixedTimeOffset);
    }
    void crossFade(int stateHash, float normalizedDuration, int layer = -1, float normalizedOffset = 0.0f);
    void crossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedOffset = 0.0f) {
        crossFade(animatorHash(state), normalizedDuration, layer, normalizedOffset);
    }
    void play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
    void play(std::string_view state, int layer = -1, float normalizedTime = 0.0f) {
        play(animatorHash(state), layer, normalizedTime);
    }

    int layerCount() const;
    std::string layerName(int layer) const;
    int getLayerIndex(std::string_view name) const;
    float getLayerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);
    AnimatorStateInfo getCurrentAnimatorStateInfo(int layer) const;
    // The state being passed into; all zero outside a transition.
    AnimatorStateInfo getNextAnimatorStateInfo(int layer) const;
    bool isInTransition(int layer) const;
    AnimatorTransitionInfo getAnimatorTransitionInfo(int layer) const;

    // All behaviour instances of a type, layer by layer and state by state.
    template <class T>
    std::vector<std::shared_ptr<T>> getBehaviours() const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& layer : layers_)
            for (const auto& state : layer.behaviours)
                for (const auto& b : state)
                    if (auto t = std::dynamic_pointer_cast<T>(b); t && std::find(out.begin(), out.end(), t) == out.end())
                        out.push_back(std::move(t));
        return out;
    }
    template <class T>
    std::shared_ptr<T> getBehaviour() const {
        auto all = getBehaviours<T>();
        return all.empty() ? nullptr : all.front();
    }

    float speed = 1.0f;
    // Keeps parameters, states and behaviour instances across a disable; off: the next enable starts afresh.
    bool keepAnimatorStateOnDisable = false;
    bool fireEvents = true;
    // Clip events go here when set; otherwise to the object as a named message with the event as argument.
    std::function<void(const AnimationEvent&)> eventHandler;

    // One step of the state machine; the frame calls it, tests and benchmarks may call it directly.
    void advance(float dt);
    // Back to the controller's defaults: parameters, default states, fresh behaviour instances.
    void rebind();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // Templates name the controller: "controller": "Fighter" loads content/animators/Fighter.json.
    static void describe(Schema<Animator>& s);

private:
    void loadNamedController();
    std::string controllerName_;
    struct ParamValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Slot {
        int state = -1;
        float time = 0.0f; // normalised
        bool fresh = false;
        std::shared_ptr<const AnimationClip> clip;
    };
    struct Layer {
        Slot current, next;
        bool inTransition = false;
        float elapsed = 0.0f, duration = 0.0f;
        float weight = 1.0f;
        std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>> behaviours; // per state
        std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>> updating;   // per state: those with an onStateUpdate
    };
    struct Request {
        enum Kind { FixedFade, Play } kind;
        int layer, state;
        float duration, offset;
    };

    const AnimatorController* graph() const { return controller_ ? &controller_->graph() : nullptr; }
    const ParamValue* param(int hash, AnimatorParameterType type) const;
    ParamValue* param(int hash, AnimatorParameterType type);
    void build();
    void dropBehaviours();
    void resolveClips();
    AnimatorStateInfo info(int layer, const Slot& s) const;
    float lengthOf(const Slot& s) const { return s.clip ? s.clip->length : 1.0f; }
    bool conditionsHold(const AnimatorTransition& t) const;
    void consumeTriggers(const AnimatorTransition& t);
    bool exitTimeReached(const AnimatorTransition& t, float before, float after, bool loop) const;
    void advanceSlot(int layer, Slot& s, float dt);
    void startTransition(int layer, int state, float durationSeconds, float offset);
    void finishTransition(int layer);
    void callEnter(int layer, const Slot& s);
    void callExit(int layer, const Slot& s);
    void apply(const Request& r);
    int resolveLayer(int layer) const;

    std::shared_ptr<const RuntimeAnimatorController> controller_;
    std::uint64_t clipVersion_ = 0;
    std::vector<ParamValue> params_;
    std::vector<Layer> layers_;
    std::vector<Request> pending_;
    bool stepping_ = false;
    bool needsRebuild_ = false;
};

} // namespace engine
