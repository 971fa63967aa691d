/*
 * Plays animation state machines, one per layer, from a controller description that is read but
 * not changed here. The mutable part lives in params_ and layers_, which build() sizes in step
 * with the controller's parameters, layers and states, so an index taken from the controller is
 * also an index here. advance() moves the state times, ends or starts transitions, calls the
 * update behaviours, and then applies the play and cross-fade requests that came in during the
 * step. Behaviours and event receivers run in the middle of this and may rebuild layers_, so code
 * after such a call has to index layers_ again rather than rely on an old reference.
 */
#include "engine/world/Animator.h"

#include "WorldSystems.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

#include <cmath>
#include <map>

namespace engine {

// Linking any world class makes the world's component types known to templates.
static const bool registeredTypes = (registerWorldTypes(), true);

namespace {
// A static inside a function is created on first use, so add() works even when it runs during
// static initialisation elsewhere. std::less<> lets find() take a string_view without building a
// string.
std::map<std::string, StateBehaviourRegistry::Factory, std::less<>>& factories() {
    static std::map<std::string, StateBehaviourRegistry::Factory, std::less<>> f;
    return f;
}
} // namespace

// Adding a name a second time replaces the earlier factory.
void StateBehaviourRegistry::add(std::string typeName, Factory factory) { factories()[std::move(typeName)] = std::move(factory); }

// Gives null for a type name that was not added. build() logs that and carries on without the
// behaviour.
std::shared_ptr<StateMachineBehaviour> StateBehaviourRegistry::make(std::string_view typeName) {
    auto it = factories().find(typeName);
    return it == factories().end() ? nullptr : it->second();
}

Animator::Animator() = default;

// Behaviours are marked as destroyed first because a shared pointer elsewhere, such as the scratch
// stack of a running call, can outlive the animator. onDestroy() also calls release, so it can be
// reached twice for one animator.
Animator::~Animator() {
    dropBehaviours();
    WorldSystems::release(this);
}

void Animator::awake() { loadNamedController(); }

// A controller that is already set wins over the name, which makes the call from awake() a no-op
// once describe() has loaded it. After a failed load controller_ stays null, so the next call
// tries again and logs again.
void Animator::loadNamedController() {
    if (controller_ || controllerName_.empty()) return;
    std::string error;
    if (auto c = AnimatorController::load(controllerName_, error)) setController(c);
    else Log::warningf("Animator on {}: {}", gameObject().name(), error);
}

// A template's controller is loaded as the field is read, before any component of the object wakes: the
// state behaviours exist for whichever component looks for them first, as with a serialized asset.
void Animator::describe(Schema<Animator>& s) {
    // The getter writes back the stored name, so a controller handed over through setController()
    // does not show up in the saved field.
    s.property(
         "controller",
         [](Animator& a, const nlohmann::json& j, const FieldContext&) {
             if (!j.is_string()) return;
             a.controllerName_ = j.get<std::string>();
             a.loadNamedController();
         },
         [](const Animator& a, const FieldContext&) { return nlohmann::json(a.controllerName_); })
        .field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable)
        .field("speed", &Animator::speed);
}

// Carries out the reset that onDisable() put off. If build() ran in between, for example through
// setController() with another graph, the flag is already cleared and the state is not built
// twice.
void Animator::onEnable() {
    if (needsRebuild_) {
        needsRebuild_ = false;
        build();
    }
    WorldSystems::of(engine()).animators.add(this);
}

// The reset waits for the next enable, so until then the queries still answer with the state the
// animator had when it was disabled.
void Animator::onDisable() {
    WorldSystems::of(engine()).animators.remove(this);
    if (!keepAnimatorStateOnDisable && controller_) needsRebuild_ = true;
}

void Animator::onDestroy() { WorldSystems::release(this); }

// Compares the graphs, not the controller objects. An override controller over the same graph
// therefore swaps clips and keeps states, times and parameters, while a different graph starts
// over. The old graph has to be read before controller_ is replaced. A null controller goes on to
// build(), which leaves the animator empty.
void Animator::setController(std::shared_ptr<const RuntimeAnimatorController> controller) {
    const AnimatorController* before = graph();
    controller_ = std::move(controller);
    if (controller_ && before == graph()) {
        resolveClips();
        return;
    }
    build();
}

// Sets a flag rather than relying on destruction, because forEachBehaviour() may still hold copies
// from a call in progress. The callers test destroyed_ before each handler, so a dropped behaviour
// gets no further calls. An instance shared by several states is marked more than once, which does
// no harm.
void Animator::dropBehaviours() {
    for (auto& layer : layers_)
        for (auto& state : layer.behaviours)
            for (auto& b : state) b->destroyed_ = true;
}

void Animator::rebind() { build(); }

// Returns everything to the controller's defaults. It can run from inside a behaviour, and from
// then on references into layers_ are invalid. Without a graph it stops after clearing, so
// layerCount() is 0 and the range checks of the other methods turn calls away.
void Animator::build() {
    dropBehaviours();
    layers_.clear();
    params_.clear();
    // Waiting requests hold layer and state indices of the old graph, so they must not survive
    // into the new one.
    pending_.clear();
    needsRebuild_ = false;
    const AnimatorController* g = graph();
    if (!g) return;
    // Same order as the controller's list, since param() and conditionsHold() use the controller's
    // parameter index directly on params_.
    for (const auto& p : g->parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    layers_.resize(g->layers.size());
    for (std::size_t li = 0; li < g->layers.size(); ++li) {
        const auto& desc = g->layers[li];
        Layer& layer = layers_[li];
        layer.weight = desc.weight;
        layer.behaviours.resize(desc.states.size());
        layer.updating.resize(desc.states.size());
        // Behaviours declared on a sub-machine: one instance for all its states.
        std::map<std::pair<std::string, std::string>, std::shared_ptr<StateMachineBehaviour>> machineWide;
        // The sharing key is machine name plus behaviour type, and the map belongs to one layer.
        // Two states of one machine that list the same type get one instance, while a machine of
        // the same name on another layer gets its own.
        for (std::size_t si = 0; si < desc.states.size(); ++si) {
            for (const auto& bd : desc.states[si].behaviours) {
                if (!bd.machine.empty()) {
                    if (auto it = machineWide.find({bd.machine, bd.type}); it != machineWide.end()) {
                        layer.behaviours[si].push_back(it->second);
                        continue;
                    }
                }
                auto b = StateBehaviourRegistry::make(bd.type);
                if (!b) {
                    Log::warningf("animator {}: unknown state behaviour {}", g->controllerName, bd.type);
                    continue;
                }
                // For a shared instance this happens once, with the fields of the first state that
                // lists it.
                b->load(bd.fields);
                if (!bd.machine.empty()) machineWide[{bd.machine, bd.type}] = b;
                layer.behaviours[si].push_back(std::move(b));
            }
            // updates_ is read here once, after load(), so a later change to it has no effect
            // until the next build. advance() walks this shorter list and skips states where it is
            // empty.
            for (const auto& b : layer.behaviours[si])
                if (b->updates_) layer.updating[si].push_back(b);
        }
        layer.current.state = desc.defaultState;
        // fresh makes the first step include its starting point, so an event at time 0 can fire.
        layer.current.fresh = true;
    }
    clipVersion_ = controller_->version();
    resolveClips();
}

// Looks the clips up by name again through controller_, so that overrides take effect, and leaves
// state and time alone. Recording the version lets advance() notice the next change by comparing
// one number.
void Animator::resolveClips() {
    const AnimatorController* g = graph();
    if (!g) return;
    clipVersion_ = controller_->version();
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        for (Slot* s : {&layers_[li].current, &layers_[li].next}) {
            // A negative state marks an empty slot, as next is outside a transition. It must not
            // be used as an index.
            if (s->state < 0) {
                s->clip = nullptr;
                continue;
            }
            const auto& name = g->layers[li].states[s->state].clip;
            s->clip = name.empty() ? nullptr : controller_->clip(name);
        }
    }
}

// Finds the value by name hash and insists on the declared type. An unknown hash or a different
// type gives null, which the setters ignore and the getters turn into false or 0. Bool and Trigger
// share the field b, so the type check is what keeps setBool() from touching a trigger.
const Animator::ParamValue* Animator::param(int hash, AnimatorParameterType type) const {
    const AnimatorController* g = graph();
    if (!g) return nullptr;
    int i = g->parameterIndex(hash);
    if (i < 0 || i >= static_cast<int>(params_.size()) || g->parameters[i].type != type) return nullptr;
    return &params_[i];
}

// Reuses the const lookup. Casting const away is allowed because this object is not const here.
Animator::ParamValue* Animator::param(int hash, AnimatorParameterType type) {
    return const_cast<ParamValue*>(static_cast<const Animator*>(this)->param(hash, type));
}

void Animator::setBool(int hash, bool value) {
    if (auto* p = param(hash, AnimatorParameterType::Bool)) p->b = value;
}
bool Animator::getBool(int hash) const {
    auto* p = param(hash, AnimatorParameterType::Bool);
    return p && p->b;
}
void Animator::setInteger(int hash, int value) {
    if (auto* p = param(hash, AnimatorParameterType::Int)) p->i = value;
}
int Animator::getInteger(int hash) const {
    auto* p = param(hash, AnimatorParameterType::Int);
    return p ? p->i : 0;
}
void Animator::setFloat(int hash, float value) {
    if (auto* p = param(hash, AnimatorParameterType::Float)) p->f = value;
}
float Animator::getFloat(int hash) const {
    auto* p = param(hash, AnimatorParameterType::Float);
    return p ? p->f : 0.0f;
}
// The trigger stays set across steps until a transition that tests it fires, resetTrigger() is
// called or the state is rebuilt.
void Animator::setTrigger(int hash) {
    if (auto* p = param(hash, AnimatorParameterType::Trigger)) p->b = true;
}
void Animator::resetTrigger(int hash) {
    if (auto* p = param(hash, AnimatorParameterType::Trigger)) p->b = false;
}
bool Animator::isTriggerSet(int hash) const {
    auto* p = param(hash, AnimatorParameterType::Trigger);
    return p && p->b;
}
bool Animator::hasParameter(int hash) const { return graph() && graph()->parameterIndex(hash) >= 0; }

// Play and cross-fade requests take a negative layer as layer 0. The query methods do not use this
// and treat a negative layer as out of range.
int Animator::resolveLayer(int layer) const { return layer < 0 ? 0 : layer; }

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

std::string Animator::layerName(int layer) const {
    const AnimatorController* g = graph();
    return g && layer >= 0 && layer < layerCount() ? g->layers[layer].name : std::string();
}

int Animator::getLayerIndex(std::string_view name) const { return graph() ? graph()->layerIndex(name) : -1; }

float Animator::getLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[layer].weight : 0.0f;
}

void Animator::setLayerWeight(int layer, float weight) {
    if (layer >= 0 && layer < layerCount()) layers_[layer].weight = weight;
}

// The layer must be in range, which the callers check. An empty slot gives a default info. The
// loop flag comes from the resolved clip, so an override can change it.
AnimatorStateInfo Animator::info(int layer, const Slot& s) const {
    AnimatorStateInfo i;
    const AnimatorController* g = graph();
    if (!g || s.state < 0) return i;
    const auto& st = g->layers[layer].states[s.state];
    i.fullPathHash = i.nameHash = st.fullPathHash;
    i.shortNameHash = st.shortNameHash;
    i.tagHash = st.tagHash;
    // Time counts in lengths of the state and is not wrapped: on a looping state 2.25 means a
    // quarter of the way through the third round.
    i.normalizedTime = s.time;
    i.length = lengthOf(s);
    i.speed = st.speed;
    i.loop = s.clip && s.clip->loop;
    return i;
}

AnimatorStateInfo Animator::getCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return info(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::getNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount() || !layers_[layer].inTransition) return {};
    return info(layer, layers_[layer].next);
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].inTransition;
}

AnimatorTransitionInfo Animator::getAnimatorTransitionInfo(int layer) const {
    if (!isInTransition(layer)) return {};
    const Layer& l = layers_[layer];
    // Progress from 0 to 1: 0.1 s into a 0.25 s transition gives 0.4. A zero duration counts as
    // complete, which avoids the division.
    return {l.duration > 0.0f ? std::min(1.0f, l.elapsed / l.duration) : 1.0f, l.duration};
}

// All conditions must hold, so an empty list is true and leaves the decision to the exit time.
// Parameter indices are used unchecked because the parser has already resolved them against the
// same list.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        const ParamValue& v = params_[c.parameter];
        auto type = graph()->parameters[c.parameter].type;
        float value = type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If: ok = v.b; break;
        case ConditionMode::IfNot: ok = !v.b; break;
        case ConditionMode::Greater: ok = value > c.threshold; break;
        case ConditionMode::Less: ok = value < c.threshold; break;
        // Integers are compared as integers, with the threshold cut to a whole number: a threshold
        // of 2.9 equals the value 2. Greater and Less compare as floats, so there 3 is greater
        // than 2.9.
        case ConditionMode::Equals: ok = type == AnimatorParameterType::Int ? v.i == static_cast<int>(c.threshold) : value == c.threshold; break;
        case ConditionMode::NotEqual: ok = type == AnimatorParameterType::Int ? v.i != static_cast<int>(c.threshold) : value != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears the triggers named by the transition that fires. Other triggers stay set and can still
// start a transition in a later step.
void Animator::consumeTriggers(const AnimatorTransition& t) {
    for (const auto& c : t.conditions)
        if (graph()->parameters[c.parameter].type == AnimatorParameterType::Trigger) params_[c.parameter].b = false;
}

// Without looping, the test stays true once the time has passed, so a transition still waiting on
// its conditions can fire later. An exit time above 1 on a looping state works the same way, as
// one fixed point.
bool Animator::exitTimeReached(const AnimatorTransition& t, float before, float after, bool loop) const {
    if (!t.hasExitTime) return true;
    if (!loop || t.exitTime > 1.0f) return after >= t.exitTime;
    // On a looping state the exit time comes round once per loop.
    return std::floor(after - t.exitTime) > std::floor(before - t.exitTime) || (before == 0.0f && after >= t.exitTime);
}

namespace {
// The behaviours of a state as they stood when a call began (a handler may rebuild the list), held on one
// scratch stack per thread: the copy allocates nothing once the stack has grown, and a call made from a
// handler stacks its own copy above.
thread_local std::vector<std::shared_ptr<StateMachineBehaviour>> behaviourStack;

// Walks by index because a nested call may grow the stack and move its elements. The behaviour
// itself stays put, held by the shared pointer on the stack.
template <class Fn>
void forEachBehaviour(const std::vector<std::shared_ptr<StateMachineBehaviour>>& list, const Fn& fn) {
    if (list.empty()) return;
    auto& stack = behaviourStack;
    const std::size_t base = stack.size();
    stack.insert(stack.end(), list.begin(), list.end());
    // Pops this call's copies even when a handler throws. If a handler dropped a behaviour from
    // the layer, this may release its last reference, after the loop is done with it.
    struct Unwind {
        std::size_t base;
        ~Unwind() { behaviourStack.resize(base); }
    } unwind{base};
    const std::size_t end = stack.size();
    for (std::size_t k = base; k < end; ++k) fn(*stack[k]);
}
} // namespace

// The info is taken before the first handler, so all handlers see the same values. The slot is not
// read again afterwards, since a handler may rebuild layers_ and leave the reference invalid.
void Animator::callEnter(int layer, const Slot& s) {
    if (s.state < 0) return;
    AnimatorStateInfo i = info(layer, s);
    forEachBehaviour(layers_[layer].behaviours[s.state], [&](StateMachineBehaviour& b) {
        if (!b.destroyed_) b.onStateEnter(*this, i, layer);
    });
}

void Animator::callExit(int layer, const Slot& s) {
    if (s.state < 0) return;
    AnimatorStateInfo i = info(layer, s);
    forEachBehaviour(layers_[layer].behaviours[s.state], [&](StateMachineBehaviour& b) {
        if (!b.destroyed_) b.onStateExit(*this, i, layer);
    });
}

// Expects no transition to be running on the layer. advance() checks this and apply() finishes a
// running one first, as otherwise next would be overwritten without its state ever becoming
// current. The slot is filled before callEnter(), so handlers can already query the transition.
// The new state's enter comes before the old state's exit.
void Animator::startTransition(int layer, int state, float durationSeconds, float offset) {
    Layer& l = layers_[layer];
    const auto& st = graph()->layers[layer].states[state];
    l.next.state = state;
    l.next.time = offset;
    l.next.fresh = true;
    l.next.clip = st.clip.empty() ? nullptr : controller_->clip(st.clip);
    l.inTransition = true;
    l.elapsed = 0.0f;
    l.duration = durationSeconds;
    callEnter(layer, l.next);
    // Layers are looked up again because a handler may have rebuilt them. A zero duration ends
    // here, so old and new state change over in a single call.
    if (layers_.size() > static_cast<std::size_t>(layer) && layers_[layer].inTransition && durationSeconds <= 0.0f)
        finishTransition(layer);
}

// Does nothing outside a transition, so apply() can call it unconditionally. The exit handlers run
// before the slots change: a query made from them still reports the old state as current.
void Animator::finishTransition(int layer) {
    Layer& l = layers_[layer];
    if (!l.inTransition) return;
    // A copy, because a handler may rebuild layers_ while the slot is in use.
    Slot leaving = l.current;
    callExit(layer, leaving);
    if (static_cast<std::size_t>(layer) >= layers_.size()) return; // rebuilt from inside a behaviour
    Layer& after = layers_[layer];
    // The whole slot moves over, so the new state goes on from the time it reached during the
    // blend.
    after.current = after.next;
    after.next = Slot{};
    after.inTransition = false;
    after.elapsed = after.duration = 0.0f;
}

void Animator::advanceSlot(int layer, Slot& s, float dt) {
    if (s.state < 0) return;
    const auto& st = graph()->layers[layer].states[s.state];
    float before = s.time;
    // Seconds become lengths of the state: 0.1 s on a 0.5 s clip at normal speed adds 0.2.
    float after = before + dt * st.speed * speed / lengthOf(s);
    bool inclusive = s.fresh;
    // Both fields are written before an event goes out. A receiver may rebuild layers_, so the
    // slot is not used after the first one is called.
    s.fresh = false;
    s.time = after;
    if (!fireEvents || !s.clip || s.clip->events.empty() || after <= before) return;
    auto clip = s.clip; // events may change the controller
    bool loop = clip->loop;
    float from = before, to = after;
    // A clip that does not loop ends at 1. Once the time is past that, from exceeds to and no
    // event matches.
    if (!loop) to = std::min(to, 1.0f);
    int firstLoop = loop ? static_cast<int>(std::floor(from)) : 0;
    int lastLoop = loop ? static_cast<int>(std::floor(to)) : 0;
    // A step from 0.5 to 10.2 walks loops 0 to 3 and skips the events of the later ones.
    lastLoop = std::min(lastLoop, firstLoop + 3); // a huge step fires each event at most a few times
    for (int k = firstLoop; k <= lastLoop; ++k) {
        for (const auto& e : clip->events) {
            float at = static_cast<float>(k) + e.time;
            // The start of the range is left out because the previous step already covered it,
            // except for a slot on its first step. A looping step from 0.9 to 1.2 fires an event
            // at 0.95 in loop 0 and one at 0.1 in loop 1, as 1.1.
            bool hit = inclusive && k == firstLoop ? (at >= from && at <= to) : (at > from && at <= to);
            if (!hit) continue;
            // A handler, when set, takes the place of the message to the game object.
            if (eventHandler) {
                eventHandler(e);
            } else {
                gameObject().sendMessage(e.functionName, MessageArg(e), false);
            }
        }
    }
}

// One step for all layers. A version change, such as a new override, is picked up here before any
// time moves.
void Animator::advance(float dt) {
    if (!controller_ || layers_.empty()) return;
    if (controller_->version() != clipVersion_) resolveClips();
    // While this is set, play and cross-fade calls are queued, so handlers cannot change a layer's
    // state in the middle of its step.
    stepping_ = true;
    const AnimatorController* g = graph();
    for (int li = 0; li < layerCount(); ++li) {
        advanceSlot(li, layers_[li].current, dt);
        if (layers_[li].inTransition) {
            advanceSlot(li, layers_[li].next, dt);
            layers_[li].elapsed += dt * speed;
            // The small tolerance keeps float rounding in the summed steps from costing one more
            // frame.
            if (layers_[li].elapsed >= layers_[li].duration - 1e-5f) finishTransition(li);
        }
        // Handlers called above may have rebuilt the animator with fewer layers, or none.
        if (li >= layerCount()) break;
        // While a transition runs, no other is considered. One that ended just above leaves room
        // for a new one in the same step.
        if (!layers_[li].inTransition) {
            Layer& l = layers_[li];
            const auto& desc = g->layers[li];
            const AnimatorTransition* fire = nullptr;
            // These come before the state's own transitions, and in both lists the first match in
            // order wins.
            for (const auto& t : desc.anyStateTransitions) {
                if (!t.canTransitionToSelf && t.destination == l.current.state) continue;
                if (conditionsHold(t)) {
                    fire = &t;
                    break;
                }
            }
            if (!fire && l.current.state >= 0) {
                const auto& st = desc.states[l.current.state];
                float len = lengthOf(l.current);
                // Works back to the time before this step, for instance 0.9 less a step of 0.2
                // gives 0.7. This also holds for a state that became current just now, since its
                // slot was advanced by the same dt.
                float before = l.current.time - dt * st.speed * speed / len;
                bool loop = l.current.clip && l.current.clip->loop;
                for (const auto& t : st.transitions) {
                    if (exitTimeReached(t, std::max(before, 0.0f), l.current.time, loop) && conditionsHold(t)) {
                        fire = &t;
                        break;
                    }
                }
            }
            if (fire) {
                // Has to come before startTransition(), whose handlers may rebuild params_ or
                // replace the controller that owns the transition.
                consumeTriggers(*fire);
                // A duration that is not fixed is a share of the current state's length: 0.25 of a
                // 2 s state gives 0.5 s.
                float seconds = fire->fixedDuration ? fire->duration : fire->duration * lengthOf(l.current);
                startTransition(li, fire->destination, seconds, fire->offset);
            }
        }
        if (li >= layerCount()) break;
        Layer& l = layers_[li];
        // Runs after the transition check, so a state entered in this step also gets its first
        // update in it. next takes part during a transition alone.
        for (const Slot* s : {&l.current, &l.next}) {
            if (s->state < 0 || (s == &l.next && !l.inTransition) || l.updating[s->state].empty()) continue;
            AnimatorStateInfo i = info(li, *s);
            forEachBehaviour(l.updating[s->state], [&](StateMachineBehaviour& b) {
                if (!b.destroyed_) b.onStateUpdate(*this, i, li);
            });
            if (li >= layerCount()) break;
        }
    }
    // Cleared before the queue is applied, so a request made by a handler from here on takes
    // effect at once.
    stepping_ = false;
    if (pending_.empty()) return;
    // Applied from a copy: a request may come in while one is applied. The list keeps its room for the next
    // frame's requests.
    thread_local std::vector<Request> applying;
    const std::size_t base = applying.size();
    applying.insert(applying.end(), pending_.begin(), pending_.end());
    pending_.clear();
    struct Unwind {
        std::size_t base;
        ~Unwind() { applying.resize(base); }
    } unwind{base};
    const std::size_t end = applying.size();
    // Passes a copy because a handler may step another animator on this thread, which can grow the
    // shared vector and move its elements.
    for (std::size_t k = base; k < end; ++k) apply(Request(applying[k]));
}

// The layer is checked again because an earlier request's handlers may have rebuilt the animator.
// A running blend is completed first: with A to B under way, a fade to C calls A's exit, makes B
// current and then starts B to C.
void Animator::apply(const Request& r) {
    if (r.layer < 0 || r.layer >= layerCount()) return;
    if (r.kind == Request::Play) {
        finishTransition(r.layer);
        startTransition(r.layer, r.state, 0.0f, r.offset);
        return;
    }
    finishTransition(r.layer);
    startTransition(r.layer, r.state, r.duration, r.offset);
}

// Resolves the state at once, so an unknown one is logged at the call, but during a step the
// change itself waits for its end. The offset is in seconds and is divided by the target clip's
// length: 0.5 s into a 2 s clip starts at 0.25. A state without a clip counts as 1 s long.
void Animator::crossFadeInFixedTime(int stateHash, float durationSeconds, int layer, float fixedTimeOffset) {
    const AnimatorController* g = graph();
    layer = resolveLayer(layer);
    if (!g || layer >= layerCount()) return;
    int state = g->stateIndex(layer, stateHash);
    if (state < 0) {
        Log::warningf("Animator.CrossFade: state could not be found ({})", stateHash);
        return;
    }
    const auto& st = g->layers[layer].states[state];
    auto clip = st.clip.empty() ? nullptr : controller_->clip(st.clip);
    float len = clip ? clip->length : 1.0f;
    Request r{Request::FixedFade, layer, state, std::max(0.0f, durationSeconds), fixedTimeOffset / len};
    if (stepping_) pending_.push_back(r);
    else apply(r);
}

void Animator::crossFade(int stateHash, float normalizedDuration, int layer, float normalizedOffset) {
    const AnimatorController* g = graph();
    layer = resolveLayer(layer);
    if (!g || layer >= layerCount()) return;
    int state = g->stateIndex(layer, stateHash);
    if (state < 0) {
        Log::warningf("Animator.CrossFade: state could not be found ({})", stateHash);
        return;
    }
    // The duration is a share of the current state's length, read now: 0.1 of a 2 s state gives
    // 0.2 s. With seconds in hand the request can use the same kind as the fixed-time fade. The
    // offset needs no conversion.
    float seconds = std::max(0.0f, normalizedDuration) * lengthOf(layers_[layer].current);
    Request r{Request::FixedFade, layer, state, seconds, normalizedOffset};
    if (stepping_) pending_.push_back(r);
    else apply(r);
}

// Jumps to the state without a blend. The time is in state lengths, so 0.5 starts halfway through.
void Animator::play(int stateHash, int layer, float normalizedTime) {
    const AnimatorController* g = graph();
    layer = resolveLayer(layer);
    if (!g || layer >= layerCount()) return;
    int state = g->stateIndex(layer, stateHash);
    if (state < 0) {
        Log::warningf("Animator.Play: state could not be found ({})", stateHash);
        return;
    }
    Request r{Request::Play, layer, state, 0.0f, normalizedTime};
    if (stepping_) pending_.push_back(r);
    else apply(r);
}

} // namespace engine
