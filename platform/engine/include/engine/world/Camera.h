#pragma once

#include "engine/Component.h"
#include "engine/Schema.h"
#include "engine/world/Geometry.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Material;

// A render target as state: size, depth bits, format.
class RenderTexture {
public:
    int width = 0;
    int height = 0;
    int depth = 0;
    std::string format = "Default";
    // A pooled target; release it when done.
    static std::shared_ptr<RenderTexture> getTemporary(int width, int height, int depth = 0, std::string format = "Default");
    static void releaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    static int temporaryCount(); // targets handed out and not yet released
};

// Blits are recorded, not drawn.
class Graphics {
public:
    struct Blit {
        std::shared_ptr<RenderTexture> source, destination;
        std::string shader;
        int pass = -1;
        // What the material held at the moment of the blit.
        std::map<int, float> floats;
        std::map<int, std::shared_ptr<RenderTexture>> textures;
    };
    static void blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& destination,
                     const Material* material = nullptr, int pass = -1);
    static const std::vector<Blit>& blits();
    static void clearLog();
};

// A post-render step on a camera's object: source to destination after the camera drew.
class ImageEffect : public Component {
public:
    virtual void onRenderImage(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& destination);
};

// A viewpoint: projection to and from the screen, culling settings. "Rendering" runs the image effects of the
// camera's object once a frame.
class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    int cullingMask = -1;
    float depth = 0.0f;
    bool useOcclusionCulling = true;
    std::array<float, 32> layerCullDistances{}; // 0: the far plane
    // Viewport rectangle in normalised screen units.
    float rectX = 0.0f, rectY = 0.0f, rectWidth = 1.0f, rectHeight = 1.0f;

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Screen points are pixels from the bottom left; z is the distance in front of the camera.
    glm::vec3 worldToScreenPoint(glm::vec3 world) const;
    glm::vec3 worldToViewportPoint(glm::vec3 world) const;
    glm::vec3 screenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 viewportToWorldPoint(glm::vec3 viewport) const;
    Ray screenPointToRay(glm::vec3 screen) const;
    Ray viewportPointToRay(glm::vec3 viewport) const;
    // Whether a world point falls inside the view and is not culled for the layer.
    bool canSee(glm::vec3 world, int layer = 0) const;

    // Whether any enabled camera sees the centre or a corner of the world box on the layer (the same test as
    // canSee, with each camera's pose taken once).
    static bool anySees(const Bounds& box, int layer);

    // The first enabled camera tagged "MainCamera", null when none.
    static Camera* main();
    static std::vector<Camera*> allCameras();

    // Runs the image effects with temporary targets; the world calls it once a frame for enabled cameras.
    void render();
    int renderCount() const { return renders_; }

    void onEnable() override;
    void onDisable() override;
    ~Camera() override;
    static void describe(Schema<Camera>& s);

private:
    int renders_ = 0;
};

} // namespace engine
