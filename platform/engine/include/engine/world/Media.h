#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Schema.h"
#include "engine/world/Geometry.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class RenderTexture;

// ---- audio

struct AudioClip {
    std::string name;
    float length = 1.0f; // seconds
    // One shared clip per name (made on first use with the given length).
    static std::shared_ptr<const AudioClip> named(std::string_view name, float length = 1.0f);
};

// The master volume of everything heard.
class AudioListener {
public:
    static float volume();
    static void setVolume(float v); // clamped to 0..1
    static bool pause();
    static void setPause(bool paused);
};

// Play state of a sound: clip, volume, pitch, loop; time runs in real time while playing.
class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    float spatialBlend = 0.0f;

    void play();
    void stop();
    void pause();
    void unPause();
    // Overlapping sounds that do not touch the main clip.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }

    struct OneShot {
        std::shared_ptr<const AudioClip> clip;
        float volume = 1.0f;
        float pitch = 1.0f;
        float remaining = 0.0f;
    };
    // One-shots still sounding, oldest first.
    const std::vector<OneShot>& oneShots() const { return oneShots_; }
    int playCount() const { return plays_; }      // play() calls that started the clip
    int oneShotCount() const { return shots_; }  // every one-shot ever started here
    std::string clipName() const { return clip ? clip->name : std::string(); }

    void start() override;
    void update() override;
    void onDisable() override;
    static void describe(Schema<AudioSource>& s);

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    int plays_ = 0;
    int shots_ = 0;
    std::vector<OneShot> oneShots_;
    std::string clipField_;  // serialised clip name
    float clipLength_ = 1.0f;
};

// ---- particles

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};
void to_json(nlohmann::json& j, const Color& c);
void from_json(const nlohmann::json& j, Color& c);

enum class ParticleScalingMode { Hierarchy, Local, Shape };

// Emission as state: play, pause, stop, emit counts, the particles alive and their lifetime.
class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        bool playOnAwake = true;
        float startLifetime = 1.0f;
        float startSize = 1.0f;
        float startSpeed = 5.0f;
        Color startColor;
        float simulationSpeed = 1.0f;
        ParticleScalingMode scalingMode = ParticleScalingMode::Local;
    } main;
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;
    } emission;

    void play(bool withChildren = true);
    void pause(bool withChildren = true);
    void stop(bool withChildren = true);
    void clear(bool withChildren = true);
    void emit(int count);
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isAlive() const { return playing_ || particleCount() > 0; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    int emittedCount() const { return emitted_; } // every particle emitted since creation
    float time() const { return time_; }
    // Sets the start colour here and on every particle system below.
    void setStartColorInChildren(Color c);

    void start() override;
    void update() override;
    static void describe(Schema<ParticleSystem>& s);
    friend void to_json(nlohmann::json& j, const MainModule& m);
    friend void from_json(const nlohmann::json& j, MainModule& m);
    friend void to_json(nlohmann::json& j, const EmissionModule& m);
    friend void from_json(const nlohmann::json& j, EmissionModule& m);

private:
    std::vector<ParticleSystem*> family(bool withChildren);
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    int emitted_ = 0;
    std::vector<float> particles_; // remaining lifetimes
};

// ---- meshes, shaders, materials, renderers

struct Mesh {
    std::string name;
    Bounds bounds{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    int vertexCount = 24;
    // One shared mesh per name (unit bounds unless registered otherwise).
    static std::shared_ptr<Mesh> named(std::string_view name);
};

struct Shader {
    std::string name;
    // A built-in or registered shader, or null.
    static std::shared_ptr<const Shader> find(std::string_view name);
    static void add(std::string name);
    static int propertyToID(std::string_view name);
};

class Material {
public:
    Material() = default;
    explicit Material(std::shared_ptr<const Shader> s) : shader(std::move(s)) {}
    std::string name;
    std::shared_ptr<const Shader> shader;
    Color color;
    std::string mainTexture;
    void setFloat(int id, float v) { floats_[id] = v; }
    float getFloat(int id) const;
    void setTexture(int id, std::string texture) { textures_[id] = std::move(texture); }
    std::string getTexture(int id) const;
    void setFloat(std::string_view name, float v) { setFloat(Shader::propertyToID(name), v); }
    void setTexture(std::string_view name, std::string texture) { setTexture(Shader::propertyToID(name), std::move(texture)); }
    // A render target bound as a texture (image effects feed one pass's output to the next).
    void setTexture(int id, std::shared_ptr<RenderTexture> target) { targets_[id] = std::move(target); }
    std::shared_ptr<RenderTexture> getRenderTexture(int id) const;
    const std::map<int, float>& floats() const { return floats_; }
    const std::map<int, std::shared_ptr<RenderTexture>>& renderTextures() const { return targets_; }

private:
    std::map<int, float> floats_;
    std::map<int, std::string> textures_;
    std::map<int, std::shared_ptr<RenderTexture>> targets_;
};

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh() const;
    void setSharedMesh(std::shared_ptr<Mesh> mesh);
    static void describe(Schema<MeshFilter>& s);

private:
    std::string meshName_;
    std::shared_ptr<Mesh> mesh_;
};

class Renderer : public Component {
public:
    // Shared by every renderer given it; material() makes this renderer's own copy on first use.
    std::shared_ptr<Material> sharedMaterial() const;
    void setSharedMaterial(std::shared_ptr<Material> m);
    Material& material();
    std::vector<std::shared_ptr<Material>> sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); ownCopy_ = false; }
    // World-space box of the mesh.
    virtual Bounds bounds() const;
    // In view of an enabled camera this frame.
    bool isVisible() const;
    static void describe(Schema<Renderer>& s);

protected:
    virtual std::shared_ptr<Mesh> meshForBounds() const { return nullptr; }
    void ensureMaterial() const;

    // Serialised look, read into the first material when it is made.
    Color color_;
    std::string texture_;
    std::string shaderName_ = "Standard";

private:
    mutable std::vector<std::shared_ptr<Material>> materials_;
    bool ownCopy_ = false;
};

class MeshRenderer : public Renderer {
public:
    static void describe(Schema<MeshRenderer>& s);

protected:
    std::shared_ptr<Mesh> meshForBounds() const override;
};

class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh() const;
    void setSharedMesh(std::shared_ptr<Mesh> mesh);
    // Bones are scene objects; the list holds handles, so a destroyed bone reads as missing.
    std::vector<Ref<GameObject>> boneObjects;
    // Templates name the bones instead; they are found under the root bone (or this object's root).
    std::vector<std::string> boneNames;
    std::vector<Transform*> bones() const; // the live ones, in order
    Ref<GameObject> rootBone;
    static void describe(Schema<SkinnedMeshRenderer>& s);

protected:
    std::shared_ptr<Mesh> meshForBounds() const override { return sharedMesh(); }

private:
    std::string meshName_;
    std::shared_ptr<Mesh> mesh_;
};

class ParticleSystemRenderer : public Renderer {
public:
    static void describe(Schema<ParticleSystemRenderer>& s);
};

// Levels of detail: each level a list of renderer objects; forcing a level shows that level's renderers only.
class LODGroup : public Component {
public:
    std::vector<std::vector<Ref<GameObject>>> lods;
    int lodCount() const { return static_cast<int>(lods.size()); }
    // -1 returns to automatic choice (level 0 shown).
    void forceLOD(int index);
    int forcedLOD() const { return forced_; }

private:
    int forced_ = -1;
};

// A blob-shadow projector; its state is its enabled flag and its settings.
class Projector : public Component {
public:
    float fieldOfView = 30.0f;
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    bool orthographic = true;
    float orthographicSize = 1.0f;
    static void describe(Schema<Projector>& s);
};

class Cloth : public Component {};

} // namespace engine
