/*
 * Turns JSON descriptions of animator controllers into state graphs and finds parameters, states,
 * layers and clips in them. Parsing goes parameters, clips, then layers, because conditions refer
 * to parameters and states to clips, and names become indices or are checked on the way. The parse
 * helpers report a problem by throwing ParseError, which fromJson() turns into an error text and a
 * null result. load() reads a file by controller name and keeps the result in a cache under a
 * mutex, so animators share one constant object. An override controller sits on top of a base and
 * replaces single clips, raising a version number at each change.
 */
#include "engine/world/AnimatorController.h"

#include <algorithm>
#include <fstream>
#include <mutex>

namespace engine {

using nlohmann::json;

// Names are compared by this hash across the controller, and the result may be negative, so a hash
// cannot be told from an index by its sign.
int animatorHash(std::string_view name) {
    // FNV-1a, 32 bits.
    std::uint32_t h = 2166136261u;
    // Read as unsigned so that bytes above 127 give the same hash whether or not plain char is
    // signed.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

namespace {

// Carries the message from the helpers to fromJson(). It does not derive from std::exception, so
// it needs its own catch there.
struct ParseError {
    std::string what;
};

[[noreturn]] void fail(std::string what) { throw ParseError{std::move(what)}; }

// Returns a reference into the document, which must outlive its use.
const json& member(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) fail(where + ": missing \"" + key + "\"");
    return *it;
}

// An absent key gives the fallback or, if required, an error. A value of the wrong type is an
// error even for an optional key. Required means present, so an empty text passes.
std::string text(const json& obj, const char* key, const std::string& where, std::string fallback = {}, bool required = false) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) fail(where + ": missing \"" + key + "\"");
        return fallback;
    }
    if (!it->is_string()) fail(where + ": \"" + key + "\" must be text");
    return it->get<std::string>();
}

float number(const json& obj, const char* key, const std::string& where, float fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_number()) fail(where + ": \"" + key + "\" must be a number");
    return it->get<float>();
}

bool flag(const json& obj, const char* key, const std::string& where, bool fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) fail(where + ": \"" + key + "\" must be true or false");
    return it->get<bool>();
}

// The shared empty list lets a missing key be looped over like an empty one, and being static it
// is still there after the return. A key that holds something other than a list, null included, is
// an error.
const json& array(const json& obj, const char* key, const std::string& where) {
    static const json empty = json::array();
    auto it = obj.find(key);
    if (it == obj.end()) return empty;
    if (!it->is_array()) fail(where + ": \"" + key + "\" must be a list");
    return *it;
}

// Builds one clip and returns it as const, since animators and override controllers share it.
std::shared_ptr<const AnimationClip> parseClip(const json& c, const std::string& where) {
    if (!c.is_object()) fail(where + ": a clip must be an object");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = text(c, "name", where, {}, true);
    std::string at = where + " clip \"" + clip->name + "\"";
    clip->length = number(c, "length", at, 1.0f);
    // The animator divides by clip length to turn seconds into state time, so zero must not get
    // through.
    if (!(clip->length > 0.0f)) fail(at + ": length must be above 0");
    clip->loop = flag(c, "loop", at, false);
    for (const json& e : array(c, "events", at)) {
        if (!e.is_object()) fail(at + ": an event must be an object");
        AnimationEvent ev;
        ev.time = number(e, "time", at, 0.0f);
        // Event times are shares of the clip, not seconds: 0.5 in a 2 s clip fires after 1 s.
        if (ev.time < 0.0f || ev.time > 1.0f) fail(at + ": event time must lie in 0..1");
        ev.functionName = text(e, "function", at, {}, true);
        ev.stringParameter = text(e, "string", at);
        ev.floatParameter = number(e, "float", at, 0.0f);
        // The fraction is cut off, so 2.7 becomes 2.
        ev.intParameter = static_cast<int>(number(e, "int", at, 0.0f));
        clip->events.push_back(std::move(ev));
    }
    // The animator fires events in list order, so sorting puts them in time order. Being stable,
    // the sort keeps events with equal times in the order of the document.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& l, const AnimationEvent& r) { return l.time < r.time; });
    return clip;
}

// The match is exact, including case. No return is needed at the end because fail() does not
// return.
ConditionMode parseMode(const std::string& m, const std::string& where) {
    if (m == "if") return ConditionMode::If;
    if (m == "ifNot") return ConditionMode::IfNot;
    if (m == "greater") return ConditionMode::Greater;
    if (m == "less") return ConditionMode::Less;
    if (m == "equals") return ConditionMode::Equals;
    if (m == "notEqual") return ConditionMode::NotEqual;
    fail(where + ": unknown condition mode \"" + m + "\"");
}

} // namespace

// On failure the result is null, error holds the reason and the half-built controller is dropped.
// On success error is left as it was.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const json& doc, std::string& error) {
    try {
        if (!doc.is_object()) fail("controller: must be an object");
        auto ctl = std::make_shared<AnimatorController>();
        // The name may be missing. load() then fills in the name it was asked for.
        ctl->controllerName = text(doc, "name", "controller");
        const std::string where = "controller \"" + ctl->controllerName + "\"";

        for (const json& p : array(doc, "parameters", where)) {
            if (!p.is_object()) fail(where + ": a parameter must be an object");
            AnimatorParameter par;
            par.name = text(p, "name", where, {}, true);
            par.hash = animatorHash(par.name);
            std::string at = where + " parameter \"" + par.name + "\"";
            // The type decides which default field is filled and how "default" must be written: a
            // number for float and int, true or false for bool. For a trigger a default is not
            // read.
            std::string type = text(p, "type", at, {}, true);
            if (type == "float") {
                par.type = AnimatorParameterType::Float;
                par.defaultFloat = number(p, "default", at, 0.0f);
            } else if (type == "int") {
                par.type = AnimatorParameterType::Int;
                par.defaultInt = static_cast<int>(number(p, "default", at, 0.0f));
            } else if (type == "bool") {
                par.type = AnimatorParameterType::Bool;
                par.defaultBool = flag(p, "default", at, false);
            } else if (type == "trigger") {
                par.type = AnimatorParameterType::Trigger;
            } else {
                fail(at + ": unknown type \"" + type + "\"");
            }
            // Tests the hash rather than the name, as parameters are looked up by hash. Two
            // different names with the same hash are refused too.
            if (ctl->parameterByHash_.count(par.hash)) fail(at + ": declared twice");
            // The size before the push is the index the parameter is about to get.
            ctl->parameterByHash_[par.hash] = static_cast<int>(ctl->parameters.size());
            ctl->parameters.push_back(std::move(par));
        }

        for (const json& c : array(doc, "clips", where)) {
            auto clip = parseClip(c, where);
            if (ctl->clips.count(clip->name)) fail(where + ": clip \"" + clip->name + "\" declared twice");
            ctl->clips.emplace(clip->name, clip);
        }

        const json& layers = member(doc, "layers", where);
        if (!layers.is_array() || layers.empty()) fail(where + ": needs at least one layer");
        for (const json& l : layers) {
            if (!l.is_object()) fail(where + ": a layer must be an object");
            AnimatorLayerDesc layer;
            layer.name = text(l, "name", where, {}, true);
            std::string at = where + " layer \"" + layer.name + "\"";
            layer.weight = number(l, "weight", at, 1.0f);
            const json& states = member(l, "states", at);
            if (!states.is_array() || states.empty()) fail(at + ": needs at least one state");
            // States first, so transitions can name any of them.
            for (const json& s : states) {
                if (!s.is_object()) fail(at + ": a state must be an object");
                AnimatorStateDesc st;
                st.name = text(s, "name", at, {}, true);
                std::string machine = text(s, "machine", at);
                st.machine = machine;
                // State "Hit" on layer "Base" becomes "Base.Hit", or "Base.Combat.Hit" when it
                // names the machine "Combat".
                st.fullPath = layer.name + "." + (machine.empty() ? "" : machine + ".") + st.name;
                st.tag = text(s, "tag", at);
                st.shortNameHash = animatorHash(st.name);
                st.fullPathHash = animatorHash(st.fullPath);
                st.tagHash = animatorHash(st.tag);
                std::string sat = at + " state \"" + st.name + "\"";
                st.clip = text(s, "clip", sat);
                st.speed = number(s, "speed", sat, 1.0f);
                for (const json& b : array(s, "behaviours", sat)) {
                    if (!b.is_object()) fail(sat + ": a behaviour must be an object");
                    StateBehaviourDesc bd;
                    bd.type = text(b, "type", sat, {}, true);
                    bd.fields = b.contains("fields") ? b["fields"] : json::object();
                    if (!bd.fields.is_object()) fail(sat + ": behaviour fields must be an object");
                    st.behaviours.push_back(std::move(bd));
                }
                // Compares full paths, so two machines on one layer may each have a state with the
                // same short name.
                for (const auto& other : layer.states)
                    if (other.fullPathHash == st.fullPathHash) fail(sat + ": declared twice");
                // Caught here so that a misspelt clip stops the load. A state without any clip is
                // allowed.
                if (!st.clip.empty() && !ctl->clips.count(st.clip)) fail(sat + ": unknown clip \"" + st.clip + "\"");
                layer.states.push_back(std::move(st));
            }
            // Takes a short name or a full path and returns the first state that matches either.
            // If a short name occurs in two machines, the full path is the way to name the later
            // one.
            auto stateByName = [&](const std::string& name, const std::string& w) {
                int h = animatorHash(name);
                for (std::size_t i = 0; i < layer.states.size(); ++i)
                    if (layer.states[i].shortNameHash == h || layer.states[i].fullPathHash == h) return static_cast<int>(i);
                fail(w + ": unknown state \"" + name + "\"");
            };
            // Expects the layer's states to be complete, since the destination is stored as an
            // index into them.
            auto parseTransition = [&](const json& t, const std::string& w) {
                if (!t.is_object()) fail(w + ": a transition must be an object");
                AnimatorTransition tr;
                tr.destination = stateByName(text(t, "to", w, {}, true), w);
                // The presence of the key is what turns the exit time on. There is no separate
                // flag for it.
                if (t.contains("exitTime")) {
                    tr.hasExitTime = true;
                    tr.exitTime = number(t, "exitTime", w, 1.0f);
                }
                // Seconds if fixedDuration is true, which is the default, otherwise a share of the
                // length of the state being left. With neither key given the blend takes 0.25 s.
                tr.duration = number(t, "duration", w, 0.25f);
                if (tr.duration < 0.0f) fail(w + ": duration below 0");
                tr.fixedDuration = flag(t, "fixedDuration", w, true);
                tr.offset = number(t, "offset", w, 0.0f);
                tr.canTransitionToSelf = flag(t, "canTransitionToSelf", w, true);
                for (const json& c : array(t, "conditions", w)) {
                    if (!c.is_object()) fail(w + ": a condition must be an object");
                    AnimatorCondition cond;
                    std::string pname = text(c, "parameter", w, {}, true);
                    // Stored as an index, which the animator uses on its own values without a
                    // range check, so an unknown parameter has to fail here.
                    cond.parameter = ctl->parameterIndex(animatorHash(pname));
                    if (cond.parameter < 0) fail(w + ": unknown parameter \"" + pname + "\"");
                    auto type = ctl->parameters[cond.parameter].type;
                    bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
                    // The default follows the type: a bool or trigger must be set, a number must
                    // be above the threshold, which itself defaults to 0.
                    cond.mode = parseMode(text(c, "mode", w, boolish ? "if" : "greater"), w);
                    cond.threshold = number(c, "threshold", w, 0.0f);
                    bool boolMode = cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
                    // Refuses pairs that do not go together, such as "greater" on a bool or "if"
                    // on an int.
                    if (boolish != boolMode) fail(w + ": mode does not suit parameter \"" + pname + "\"");
                    tr.conditions.push_back(cond);
                }
                // With neither, the transition would count as ready at every step.
                if (!tr.hasExitTime && tr.conditions.empty()) fail(w + ": needs a condition or an exit time");
                return tr;
            };
            // Second pass over the same JSON list. The first pass added one state per entry, so
            // index i means the same state in both.
            for (std::size_t i = 0; i < states.size(); ++i)
                for (const json& t : array(states[i], "transitions", at + " state \"" + layer.states[i].name + "\""))
                    layer.states[i].transitions.push_back(parseTransition(t, at + " state \"" + layer.states[i].name + "\""));
            for (const json& t : array(l, "anyState", at)) {
                auto tr = parseTransition(t, at + " any state");
                // The animator tests conditions alone for these transitions, so an exit time would
                // have no effect.
                if (tr.hasExitTime) fail(at + " any state: transitions cannot wait for an exit time");
                layer.anyStateTransitions.push_back(std::move(tr));
            }
            for (const json& m : array(l, "machines", at)) {
                if (!m.is_object()) fail(at + ": a machine must be an object");
                std::string name = text(m, "name", at, {}, true);
                std::string mat = at + " machine \"" + name + "\"";
                std::vector<StateBehaviourDesc> list;
                for (const json& b : array(m, "behaviours", mat)) {
                    if (!b.is_object()) fail(mat + ": a behaviour must be an object");
                    StateBehaviourDesc bd;
                    bd.type = text(b, "type", mat, {}, true);
                    bd.fields = b.contains("fields") ? b["fields"] : json::object();
                    if (!bd.fields.is_object()) fail(mat + ": behaviour fields must be an object");
                    list.push_back(std::move(bd));
                }
                layer.machineBehaviours.emplace_back(std::move(name), std::move(list));
            }
            std::string def = text(l, "defaultState", at);
            // Without a default state the first one in the list is used.
            layer.defaultState = def.empty() ? 0 : stateByName(def, at);
            // The layer is moved away here, so the two lambdas that refer to it must not be called
            // after this.
            ctl->layers.push_back(std::move(layer));
        }
        return ctl;
    } catch (const ParseError& e) {
        error = e.what;
    } catch (const json::exception& e) {
        error = e.what();
    }
    return nullptr;
}

namespace {
std::mutex cacheMutex;
// Created on first use. Callers must hold cacheMutex while they use the map.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> c;
    return c;
}
} // namespace

// Returned by reference so that a program can point it elsewhere. Names already in the cache keep
// their controller until clearCache().
std::string& AnimatorController::contentFolder() {
    static std::string folder = "content/animators";
    return folder;
}

// The name becomes part of a file path. Allowing 1 to 64 letters, digits, "_" and "-" keeps
// separators and dots out of it, so it stays a single file name in the content folder.
std::shared_ptr<const AnimatorController> AnimatorController::load(std::string_view name, std::string& error) {
    bool plain = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
    if (!plain) {
        error = "not a controller name: " + std::string(name);
        return nullptr;
    }
    // Held while the file is read and parsed, so two threads that want the same controller load it
    // once. The mutex is not recursive: nothing called from here may use load() or clearCache().
    std::lock_guard lock(cacheMutex);
    if (auto it = cache().find(name); it != cache().end()) return it->second;
    std::ifstream in(contentFolder() + "/" + std::string(name) + ".json");
    // Failures are not cached, so a file that appears later is found by the next call.
    if (!in) {
        error = "no animator controller " + std::string(name);
        return nullptr;
    }
    // The last argument makes a syntax error give a discarded value instead of an exception.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        error = "animator controller " + std::string(name) + " is not valid JSON";
        return nullptr;
    }
    auto ctl = fromJson(doc, error);
    if (!ctl) return nullptr;
    // Done before the controller is shared, since from then on it is handed out as const.
    if (ctl->controllerName.empty()) ctl->controllerName = std::string(name);
    cache().emplace(std::string(name), ctl);
    return ctl;
}

// Controllers in use stay alive through their shared pointers. A later load() builds a new object,
// which an animator takes for a different graph and rebuilds.
void AnimatorController::clearCache() {
    std::lock_guard lock(cacheMutex);
    cache().clear();
}

// Gives -1 for an unknown hash, which callers have to test before indexing.
int AnimatorController::parameterIndex(int hash) const {
    auto it = parameterByHash_.find(hash);
    return it == parameterByHash_.end() ? -1 : it->second;
}

// Full paths are tried on all states before any short name, so an exact path is not hidden by an
// earlier state whose short name has the same hash. A short name used twice gives the first state.
// A bad layer or unknown hash gives -1.
int AnimatorController::stateIndex(int layer, int hash) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPathHash == hash) return static_cast<int>(i);
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].shortNameHash == hash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::layerIndex(std::string_view layerName) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

// Null if the controller has no clip of that name.
std::shared_ptr<const AnimationClip> AnimatorController::clip(std::string_view slot) const {
    auto it = clips.find(slot);
    return it == clips.end() ? nullptr : it->second;
}

// The base must not be null, as clip() uses it without a check.
AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> base)
    : base_(std::move(base)) {}

// A null clip removes the override and so brings the base's clip back. The version rises at every
// call, and animators that use this controller look their clips up again at their next step.
void AnimatorOverrideController::set(std::string_view slot, std::shared_ptr<const AnimationClip> clip) {
    if (clip) overrides_[std::string(slot)] = std::move(clip);
    else if (auto it = overrides_.find(slot); it != overrides_.end()) overrides_.erase(it);
    ++version_;
}

// Looks at the overrides alone, so null means the base's clip applies.
std::shared_ptr<const AnimationClip> AnimatorOverrideController::get(std::string_view slot) const {
    auto it = overrides_.find(slot);
    return it == overrides_.end() ? nullptr : it->second;
}

// This is the lookup the animator uses. A slot without an override falls through to the base.
std::shared_ptr<const AnimationClip> AnimatorOverrideController::clip(std::string_view slot) const {
    if (auto o = get(slot)) return o;
    return base_->clip(slot);
}

} // namespace engine
