/*
 * Keeps the state of sound, particle, mesh, material and projector components: playback clocks,
 * particle lifetimes, resolved assets and bounds. Clips, meshes and shaders come from process-wide
 * tables keyed by name, so equal names share one object. Components hold serialized names and
 * resolve them late: an audio clip in start(), a mesh in sharedMesh(), a material in
 * ensureMaterial(). An object set from code takes the place of the serialized name. The update()
 * methods only move clocks and counters, and return early when there is nothing to advance.
 */
#include "engine/world/Media.h"

#include "WorldSystems.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/world/AnimatorController.h"
#include "engine/world/Camera.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {

// Linking any world class makes the world's component types known to templates.
static const bool registeredTypes = (registerWorldTypes(), true);

// ---- audio

namespace {
// The table is a local static, so it exists at the first call whatever order the files' statics
// are set up in. std::less<> lets find() take a string_view without building a string.
std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& audioClips() {
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> m;
    return m;
}
struct ListenerState {
    float volume = 1.0f;
    bool paused = false;
};
// One listener state serves the whole process, so volume and pause reach the sources of every
// engine in it.
ListenerState& listener() {
    static ListenerState l;
    return l;
}
} // namespace

// The length counts only when the name is first seen; later calls get the first clip back with its
// first length. A length that is not above 0 becomes 1 second.
std::shared_ptr<const AudioClip> AudioClip::named(std::string_view name, float length) {
    auto& m = audioClips();
    auto it = m.find(name);
    if (it != m.end()) return it->second;
    auto clip = std::make_shared<AudioClip>(AudioClip{std::string(name), length > 0.0f ? length : 1.0f});
    m.emplace(std::string(name), clip);
    return clip;
}

float AudioListener::volume() { return listener().volume; }
void AudioListener::setVolume(float v) { listener().volume = std::clamp(v, 0.0f, 1.0f); }
bool AudioListener::pause() { return listener().paused; }
void AudioListener::setPause(bool paused) { listener().paused = paused; }

void AudioSource::start() {
    // A clip assigned from code before start() wins over the serialized name.
    if (!clip && !clipField_.empty()) clip = AudioClip::named(clipField_, clipLength_);
    if (playOnAwake && clip) play();
}

// Begins at 0 even when the source is playing or paused. plays_ counts the accepted calls, not the
// ones turned down while disabled.
void AudioSource::play() {
    if (!isActiveAndEnabled()) return; // a disabled source stays silent
    playing_ = true;
    paused_ = false;
    time_ = 0.0f;
    ++plays_;
}

// Clears the paused mark as well, so a later unPause() does nothing. One-shots are left to run
// out.
void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
}

// time_ is kept, so unPause() goes on from the same place. A source that is not playing does not
// become paused.
void AudioSource::pause() {
    if (playing_) {
        playing_ = false;
        paused_ = true;
    }
}

void AudioSource::unPause() {
    if (paused_) {
        paused_ = false;
        playing_ = true;
    }
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> shot, float volumeScale) {
    if (!shot || !isActiveAndEnabled()) return;
    // Volume and pitch are fixed at the moment of the call, so later changes to the source leave a
    // running shot alone. Shots overlap each other and the main clip.
    oneShots_.push_back({shot, volume * volumeScale, pitch, shot->length});
    ++shots_;
}

void AudioSource::update() {
    // Most sources of a crowd sit silent: nothing to advance, and no look at the engine.
    if (!playing_ && oneShots_.empty()) return;
    // The listener's pause freezes the main clip and the one-shots alike, without touching the
    // source's own flags.
    if (AudioListener::pause()) return;
    // Unscaled time keeps sound at its normal pace while game time is slowed or stopped.
    float dt = engine().unscaledDeltaTime();
    // Only the size of the pitch sets the pace, so a negative pitch also moves the clock forwards.
    float rate = std::fabs(pitch);
    if (playing_) {
        time_ += dt * rate;
        float length = clip ? clip->length : 0.0f;
        // The clip may have been taken away during play; without one there is no end to wait for.
        if (!clip) {
            playing_ = false;
        } else if (time_ >= length) {
            // fmod keeps the overshoot, so loops do not drift: at 2.1 s in a 2 s clip the clock
            // goes to 0.1. The length test keeps fmod from dividing by 0, which would give NaN.
            if (loop && length > 0.0f) time_ = std::fmod(time_, length);
            else stop();
        }
    }
    // Each shot runs at its own stored pitch: a 1 s clip at pitch 2 is gone after 0.5 s.
    for (auto& s : oneShots_) s.remaining -= dt * std::fabs(s.pitch);
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [](const OneShot& s) { return s.remaining <= 0.0f; }),
                    oneShots_.end());
}

// stop() leaves the one-shots in place, so they are dropped here, or they would go on when the
// source is enabled again.
void AudioSource::onDisable() {
    stop();
    oneShots_.clear();
}

void AudioSource::describe(Schema<AudioSource>& s) {
    s.field("clip", &AudioSource::clipField_)
        .field("clipLength", &AudioSource::clipLength_)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend);
}

// ---- particles

void to_json(nlohmann::json& j, const Color& c) { j = nlohmann::json::array({c.r, c.g, c.b, c.a}); }
void from_json(const nlohmann::json& j, Color& c) {
    // Shape and size are checked before any channel is written. With three numbers the alpha
    // becomes 1.
    if (!j.is_array() || j.size() < 3 || j.size() > 4) throw nlohmann::json::type_error::create(302, "colour needs 3 or 4 numbers", &j);
    c.r = j[0].get<float>();
    c.g = j[1].get<float>();
    c.b = j[2].get<float>();
    c.a = j.size() == 4 ? j[3].get<float>() : 1.0f;
}

// The list is looked up anew on each call, so systems added below this object later are reached
// too.
std::vector<ParticleSystem*> ParticleSystem::family(bool withChildren) {
    if (!withChildren) return {this};
    return gameObject().getComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::start() {
    // Starts this system alone; each child decides by its own playOnAwake.
    if (main.playOnAwake && !playing_) play(false);
}

void ParticleSystem::play(bool withChildren) {
    for (ParticleSystem* p : family(withChildren)) {
        if (!p->playing_) {
            // A paused system goes on with its clock and its emission debt, while a stopped one
            // begins again from 0. One that already plays is not restarted.
            if (!p->paused_) {
                p->time_ = 0.0f;
                p->emitDebt_ = 0.0f;
            }
            p->playing_ = true;
            p->paused_ = false;
        }
    }
}

void ParticleSystem::pause(bool withChildren) {
    for (ParticleSystem* p : family(withChildren))
        if (p->playing_) {
            p->playing_ = false;
            p->paused_ = true;
        }
}

// Ends emission only. Particles already out live on in update() until their time is up; clear() is
// what removes them at once.
void ParticleSystem::stop(bool withChildren) {
    for (ParticleSystem* p : family(withChildren)) {
        p->playing_ = false;
        p->paused_ = false;
    }
}

void ParticleSystem::clear(bool withChildren) {
    for (ParticleSystem* p : family(withChildren)) p->particles_.clear();
}

// A particle is no more than its remaining lifetime. This works on a stopped system too, and a
// negative count adds nothing and leaves the total unchanged.
void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) particles_.push_back(main.startLifetime);
    emitted_ += std::max(0, count);
}

void ParticleSystem::setStartColorInChildren(Color c) {
    for (ParticleSystem* p : family(true)) p->main.startColor = c;
}

void ParticleSystem::update() {
    if (paused_) return;
    float dt = engine().deltaTime() * main.simulationSpeed;
    // Ageing comes before the playing test, so the last particles die out after stop(). It also
    // comes before emission, so new particles start with their full lifetime.
    for (float& life : particles_) life -= dt;
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](float l) { return l <= 0.0f; }), particles_.end());
    if (!playing_) return;
    time_ += dt;
    if (emission.enabled && emission.rateOverTime > 0.0f) {
        // The debt carries the fraction of a particle over to the next frame. At 10 per second and
        // a step of 0.25 s it reaches 2.5: two are emitted and 0.5 stays, so the next frame emits
        // three.
        emitDebt_ += emission.rateOverTime * dt;
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        emit(n);
    }
    if (time_ >= main.duration) {
        // Looping keeps the time beyond the duration. A system that does not loop just stops
        // emitting, as with stop().
        if (main.loop && main.duration > 0.0f) time_ = std::fmod(time_, main.duration);
        else playing_ = false;
    }
}

void to_json(nlohmann::json& j, const ParticleSystem::MainModule& m) {
    j = {{"duration", m.duration}, {"loop", m.loop}, {"playOnAwake", m.playOnAwake}, {"startLifetime", m.startLifetime},
         {"startSize", m.startSize}, {"startSpeed", m.startSpeed}, {"startColor", m.startColor},
         {"simulationSpeed", m.simulationSpeed}, {"hierarchyScaling", m.scalingMode == ParticleScalingMode::Hierarchy}};
}

void from_json(const nlohmann::json& j, ParticleSystem::MainModule& m) {
    ParticleSystem::MainModule r = m; // whole or nothing
    r.duration = j.value("duration", r.duration);
    r.loop = j.value("loop", r.loop);
    r.playOnAwake = j.value("playOnAwake", r.playOnAwake);
    r.startLifetime = j.value("startLifetime", r.startLifetime);
    r.startSize = j.value("startSize", r.startSize);
    r.startSpeed = j.value("startSpeed", r.startSpeed);
    // Color's own reader checks the value and may throw, which is harmless to m as only the copy
    // has changed so far.
    if (j.contains("startColor")) r.startColor = j["startColor"].get<Color>();
    r.simulationSpeed = j.value("simulationSpeed", r.simulationSpeed);
    if (j.value("hierarchyScaling", false)) r.scalingMode = ParticleScalingMode::Hierarchy;
    m = r;
}

void to_json(nlohmann::json& j, const ParticleSystem::EmissionModule& m) {
    j = {{"enabled", m.enabled}, {"rateOverTime", m.rateOverTime}};
}

void from_json(const nlohmann::json& j, ParticleSystem::EmissionModule& m) {
    // Works on a copy, as for the main module: missing keys keep their present values and a wrong
    // type changes nothing.
    ParticleSystem::EmissionModule r = m;
    r.enabled = j.value("enabled", r.enabled);
    r.rateOverTime = j.value("rateOverTime", r.rateOverTime);
    m = r;
}

void ParticleSystem::describe(Schema<ParticleSystem>& s) {
    s.field("main", &ParticleSystem::main).field("emission", &ParticleSystem::emission);
}

// ---- meshes, shaders, materials

namespace {
std::map<std::string, std::shared_ptr<Mesh>, std::less<>>& meshes() {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> m;
    return m;
}
// The names that Shader::find() accepts. Shader::add() extends the set, so a name must be added
// before it is looked up.
std::set<std::string, std::less<>>& shaderNames() {
    static std::set<std::string, std::less<>> s{"Standard", "Unlit/Texture", "Unlit/Color", "Unlit/Transparent",
                                                "Sprites/Default", "UI/Default", "GUI/Text Shader", "Legacy Shaders/Diffuse",
                                                "Mobile/Diffuse", "Projector/Multiply", "Hidden/BlitCopy"};
    return s;
}
std::map<std::string, std::shared_ptr<const Shader>, std::less<>>& shaders() {
    static std::map<std::string, std::shared_ptr<const Shader>, std::less<>> m;
    return m;
}
} // namespace

// Makes an empty mesh for a name not seen before. The object is shared and can be changed, so new
// bounds on it show in every component that uses the name.
std::shared_ptr<Mesh> Mesh::named(std::string_view name) {
    auto& m = meshes();
    auto it = m.find(name);
    if (it != m.end()) return it->second;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::string(name);
    m.emplace(std::string(name), mesh);
    return mesh;
}

std::shared_ptr<const Shader> Shader::find(std::string_view name) {
    // An unknown name gives null and is not cached, so it can still be found after a later add().
    if (!shaderNames().count(name)) return nullptr;
    auto& m = shaders();
    auto it = m.find(name);
    if (it != m.end()) return it->second;
    auto s = std::make_shared<Shader>(Shader{std::string(name)});
    m.emplace(std::string(name), s);
    return s;
}

void Shader::add(std::string name) { shaderNames().insert(std::move(name)); }

// The id is worked out from the name by animatorHash(), so no table of ids is kept here.
int Shader::propertyToID(std::string_view name) { return animatorHash(name); }

// A property that was never set reads as 0, and reading does not add an entry. The getters below
// do the same with null and an empty string.
float Material::getFloat(int id) const {
    auto it = floats_.find(id);
    return it == floats_.end() ? 0.0f : it->second;
}

std::shared_ptr<RenderTexture> Material::getRenderTexture(int id) const {
    auto it = targets_.find(id);
    return it == targets_.end() ? nullptr : it->second;
}

std::string Material::getTexture(int id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? std::string() : it->second;
}

std::shared_ptr<Mesh> MeshFilter::sharedMesh() const {
    // Resolved at the first read and then kept. The const_cast lets a const getter fill in the
    // cache.
    if (!mesh_ && !meshName_.empty()) const_cast<MeshFilter*>(this)->mesh_ = Mesh::named(meshName_);
    return mesh_;
}

void MeshFilter::setSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    // The name follows the mesh so that the serialized field agrees with it. With null the name
    // must be cleared too, or sharedMesh() would bring the old mesh back by name.
    meshName_ = mesh_ ? mesh_->name : std::string();
}

void MeshFilter::describe(Schema<MeshFilter>& s) { s.field("mesh", &MeshFilter::meshName_); }

// An empty list means that no material has been made or set yet. Colour, texture and shader name
// are read only at this point, so changing those fields later does not reach a material that
// exists.
void Renderer::ensureMaterial() const {
    if (!materials_.empty()) return;
    auto m = std::make_shared<Material>(Shader::find(shaderName_));
    m->color = color_;
    m->mainTexture = texture_;
    materials_.push_back(std::move(m));
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    ensureMaterial();
    return materials_.front();
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    // After null the list stays empty, and the next read builds a material from the serialized
    // fields.
    materials_.clear();
    if (m) materials_.push_back(std::move(m));
    // The new material may be shared, so material() has to copy it again before handing it out for
    // changes.
    ownCopy_ = false;
}

// Copies on first use, so changes made through the reference touch this renderer alone while
// others keep the shared material. Later calls return the same copy, and from then on
// sharedMaterial() returns it as well.
Material& Renderer::material() {
    ensureMaterial();
    if (!ownCopy_) {
        auto copy = std::make_shared<Material>(*materials_.front());
        copy->name = materials_.front()->name + " (Instance)";
        materials_.front() = std::move(copy);
        ownCopy_ = true;
    }
    return *materials_.front();
}

Bounds Renderer::bounds() const {
    auto mesh = meshForBounds();
    // With no mesh a cube of side 1 around the origin stands in, so the renderer still has a size
    // to test.
    Bounds local = mesh ? mesh->bounds : Bounds{glm::vec3(-0.5f), glm::vec3(0.5f)};
    glm::mat4 m = transform().localToWorldMatrix();
    // The box of the eight moved corners: the moved centre, and the extents through the absolute matrix.
    const glm::vec3 centre(m * glm::vec4(local.center(), 1.0f));
    const glm::vec3 half = local.extents();
    // Absolute values keep the axes from cancelling each other out. A box with half sizes of 1
    // turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 in x and y, and 1 in z.
    const glm::vec3 reach = glm::abs(glm::vec3(m[0])) * half.x + glm::abs(glm::vec3(m[1])) * half.y +
                            glm::abs(glm::vec3(m[2])) * half.z;
    return {centre - reach, centre + reach};
}

// Tests the world box and the object's layer against the cameras, not the exact shape of the mesh.
bool Renderer::isVisible() const {
    if (!isActiveAndEnabled()) return false;
    return Camera::anySees(bounds(), gameObject().layer());
}

void Renderer::describe(Schema<Renderer>& s) {
    s.field("color", &Renderer::color_).field("texture", &Renderer::texture_).field("shader", &Renderer::shaderName_);
}

std::shared_ptr<Mesh> MeshRenderer::meshForBounds() const {
    // The mesh belongs to the filter on the same object; without a filter bounds() falls back to
    // its unit cube.
    auto* f = getComponent<MeshFilter>();
    return f ? f->sharedMesh() : nullptr;
}

void MeshRenderer::describe(Schema<MeshRenderer>& s) {
    // The inherited fields are listed again because this type has a schema of its own.
    s.field("color", &MeshRenderer::color_).field("texture", &MeshRenderer::texture_).field("shader", &MeshRenderer::shaderName_);
}

void ParticleSystemRenderer::describe(Schema<ParticleSystemRenderer>& s) {
    s.field("color", &ParticleSystemRenderer::color_)
        .field("texture", &ParticleSystemRenderer::texture_)
        .field("shader", &ParticleSystemRenderer::shaderName_);
}

std::shared_ptr<Mesh> SkinnedMeshRenderer::sharedMesh() const {
    if (!mesh_ && !meshName_.empty()) const_cast<SkinnedMeshRenderer*>(this)->mesh_ = Mesh::named(meshName_);
    return mesh_;
}

void SkinnedMeshRenderer::setSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    meshName_ = mesh_ ? mesh_->name : std::string();
}

// Bones given as objects win over names. Names that are not found and objects that are gone are
// left out, so the result can be shorter than the list and its positions need not match it.
std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out;
    if (boneObjects.empty() && !boneNames.empty()) {
        GameObject* root = rootBone.get();
        // Names are searched below the root bone, or through the whole hierarchy when none is set.
        GameObject& top = root ? *root : transform().root().gameObject();
        for (const auto& name : boneNames) {
            Transform* found = nullptr;
            top.forEachInTree([&](GameObject& g) {
                // When several objects carry the name, the first one the walk meets is taken.
                if (!found && g.name() == name) found = &g.transform();
            });
            if (found) out.push_back(found);
        }
        return out;
    }
    for (const auto& b : boneObjects)
        if (GameObject* go = b.get()) out.push_back(&go->transform());
    return out;
}

void SkinnedMeshRenderer::describe(Schema<SkinnedMeshRenderer>& s) {
    s.field("mesh", &SkinnedMeshRenderer::meshName_)
        .field("color", &SkinnedMeshRenderer::color_)
        .field("texture", &SkinnedMeshRenderer::texture_)
        .field("shader", &SkinnedMeshRenderer::shaderName_)
        .field("boneNames", &SkinnedMeshRenderer::boneNames)
        .field("rootBone", &SkinnedMeshRenderer::rootBone);
}

void LODGroup::forceLOD(int index) {
    // A negative index lifts the force, and one that is too high takes the last level: with three
    // levels, 7 becomes 2. With no levels the result is -1 and the loop below does nothing.
    forced_ = index < 0 ? -1 : std::min(index, lodCount() - 1);
    // Without a forced level, level 0 is shown.
    int shown = forced_ < 0 ? 0 : forced_;
    for (int i = 0; i < lodCount(); ++i)
        for (const auto& r : lods[i])
            if (GameObject* go = r.get())
                for (Renderer* rend : go->getComponents<Renderer>()) rend->setEnabled(i == shown);
}

void Projector::describe(Schema<Projector>& s) {
    s.field("fieldOfView", &Projector::fieldOfView)
        .field("nearClipPlane", &Projector::nearClipPlane)
        .field("farClipPlane", &Projector::farClipPlane)
        .field("orthographic", &Projector::orthographic)
        .field("orthographicSize", &Projector::orthographicSize);
}

} // namespace engine
