/*
 * Converts points between world, viewport and screen space, answers which cameras can see a point
 * or box, and runs a camera's image effects over pooled render targets. Enabled cameras sit in the
 * engine's WorldSystems list, which the static queries walk. In render, targets move from the
 * released pool to the lent list and back, while blits go into a bounded log. The lists behind
 * targets and blits are process-wide statics without locking, so the code relies on being used
 * from one thread.
 */
#include "engine/world/Camera.h"

#include "WorldSystems.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/world/Media.h"
#include "engine/world/Quality.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {

// Linking any world class makes the world's component types known to templates.
static const bool registeredTypes = (registerWorldTypes(), true);

namespace {
// Targets handed out and not yet returned. The list owns a reference, so a target stays alive
// until releaseTemporary even if the caller drops its own pointer.
std::vector<std::shared_ptr<RenderTexture>>& lent() {
    static std::vector<std::shared_ptr<RenderTexture>> v;
    return v;
}
// Released targets kept for the next ask of their size: a frame's effects ask for the same few each frame.
std::vector<std::shared_ptr<RenderTexture>>& released() {
    static std::vector<std::shared_ptr<RenderTexture>> v;
    return v;
}
std::vector<Graphics::Blit>& blitLog() {
    static std::vector<Graphics::Blit> v;
    return v;
}
// Entries dropped from the front of the recording, kept for their storage (a recording, not a leak: it keeps
// the last few hundred blits and, once it has grown, records into the room of those it dropped).
std::vector<Graphics::Blit>& spareBlits() {
    static std::vector<Graphics::Blit> v;
    return v;
}
// At this size the older half is dropped in one go, so the log swings between 257 and 512 entries
// once full, and the cost of shifting the rest is paid once per 256 blits.
constexpr std::size_t BLITS_KEPT = 512;
} // namespace

// The size is clamped to at least 1 before the search, so a request for 0 by 0 matches a pooled 1
// by 1 target instead of creating another.
std::shared_ptr<RenderTexture> RenderTexture::getTemporary(int width, int height, int depth, std::string format) {
    width = std::max(1, width);
    height = std::max(1, height);
    std::shared_ptr<RenderTexture> t;
    auto& pool = released();
    // Only a target nobody holds any more (a recorded blit or a material may still point at one) is taken again.
    for (auto it = pool.begin(); it != pool.end(); ++it) {
        RenderTexture& r = **it;
        // A count of one means the pool's own pointer is the last one left. Size, depth and format
        // must match exactly, since a pooled target is never resized.
        if (it->use_count() == 1 && r.width == width && r.height == height && r.depth == depth && r.format == format) {
            // Fills the gap with the last element instead of shifting the rest. The order of the
            // pool carries no meaning, and the loop must end here because pop_back may invalidate
            // the iterator.
            t = std::move(*it);
            *it = std::move(pool.back());
            pool.pop_back();
            break;
        }
    }
    if (!t) {
        t = std::make_shared<RenderTexture>();
        t->width = width;
        t->height = height;
        t->depth = depth;
        // The format can be moved from here because the search above, which compares against it,
        // is over.
        t->format = std::move(format);
    }
    lent().push_back(t);
    return t;
}

// Null, foreign or already returned textures are not in the lent list and are ignored. That also
// keeps a double release from putting the same target into the pool twice.
void RenderTexture::releaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    auto& v = lent();
    auto it = std::find(v.begin(), v.end(), texture);
    if (it == v.end()) return;
    released().push_back(std::move(*it));
    v.erase(it);
}

int RenderTexture::temporaryCount() { return static_cast<int>(lent().size()); }

void Graphics::blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& destination,
                    const Material* material, int pass) {
    auto& log = blitLog();
    auto& spare = spareBlits();
    if (log.size() >= BLITS_KEPT) {
        const auto half = log.begin() + BLITS_KEPT / 2;
        // Moving the entries out before the erase keeps their strings and map nodes for reuse;
        // erasing alone would destroy them.
        std::move(log.begin(), half, std::back_inserter(spare));
        log.erase(log.begin(), half);
    }
    Graphics::Blit entry;
    if (!spare.empty()) {
        entry = std::move(spare.back());
        spare.pop_back();
    }
    // A recycled entry still holds the targets of its old blit. Overwriting both pointers gives up
    // those references, which can let the targets leave the pool again.
    entry.source = source;
    entry.destination = destination;
    // The name is copied, so the record stays readable after the material is gone, and assign
    // reuses the string's existing room.
    if (material && material->shader) entry.shader.assign(material->shader->name);
    else entry.shader.clear();
    entry.pass = pass;
    // Assigned, not built: the maps take the nodes the entry already had.
    if (material) {
        entry.floats = material->floats();
        entry.textures = material->renderTextures();
    } else {
        entry.floats.clear();
        entry.textures.clear();
    }
    log.push_back(std::move(entry));
}

// This is the live log, not a snapshot: the next blit or clearLog changes what the reference
// shows.
const std::vector<Graphics::Blit>& Graphics::blits() { return blitLog(); }
void Graphics::clearLog() {
    auto& log = blitLog();
    std::move(log.begin(), log.end(), std::back_inserter(spareBlits()));
    log.clear();
}

void ImageEffect::onRenderImage(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& destination) {
    Graphics::blit(source, destination);
}

// At least one pixel, so aspect never divides by zero even with an empty rectangle. A width of
// 1080 with rectWidth 0.5 gives 540.
int Camera::pixelWidth() const { return std::max(1, static_cast<int>(std::lround(Screen::width() * rectWidth))); }
int Camera::pixelHeight() const { return std::max(1, static_cast<int>(std::lround(Screen::height() * rectHeight))); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

// Viewport x and y run from 0 to 1 across the view, and z is the depth along the camera's forward
// axis. With a 90 degree field of view, aspect 1 and local (5, 0, 10), halfH is 10 and x becomes
// 0.5 + 0.5 * 5 / 10 = 0.75. Behind a perspective camera halfH turns negative and mirrors x and y,
// so callers must check z as well.
glm::vec3 Camera::worldToViewportPoint(glm::vec3 world) const {
    glm::vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    float halfH = orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f) * local.z;
    float halfW = halfH * aspect();
    // At the eye of a perspective camera the view has no height; the centre is returned instead of
    // dividing by zero.
    if (std::fabs(halfH) < 1e-12f) return {0.5f, 0.5f, local.z};
    return {0.5f + 0.5f * local.x / halfW, 0.5f + 0.5f * local.y / halfH, local.z};
}

glm::vec3 Camera::worldToScreenPoint(glm::vec3 world) const {
    glm::vec3 v = worldToViewportPoint(world);
    float sx = Screen::width() * rectX, sy = Screen::height() * rectY;
    return {sx + v.x * pixelWidth(), sy + v.y * pixelHeight(), v.z};
}

// Inverse of worldToViewportPoint, with viewport.z as the depth to place the point at. At depth 0
// a perspective camera maps every x and y to its own position.
glm::vec3 Camera::viewportToWorldPoint(glm::vec3 viewport) const {
    float z = viewport.z;
    float halfH = orthographic ? orthographicSize : std::tan(glm::radians(fieldOfView) * 0.5f) * z;
    float halfW = halfH * aspect();
    glm::vec3 local{(viewport.x - 0.5f) * 2.0f * halfW, (viewport.y - 0.5f) * 2.0f * halfH, z};
    return transform().position() + transform().rotation() * local;
}

glm::vec3 Camera::screenToWorldPoint(glm::vec3 screen) const {
    float sx = Screen::width() * rectX, sy = Screen::height() * rectY;
    return viewportToWorldPoint({(screen.x - sx) / pixelWidth(), (screen.y - sy) / pixelHeight(), screen.z});
}

// The z of the viewport point is ignored. Orthographic rays are parallel and differ in origin,
// while perspective rays spread out from the camera's position.
Ray Camera::viewportPointToRay(glm::vec3 viewport) const {
    glm::quat rot = transform().rotation();
    if (orthographic) {
        glm::vec3 origin = viewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
        return {origin, rot * glm::vec3(0, 0, 1)};
    }
    float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    glm::vec3 dir{(viewport.x - 0.5f) * 2.0f * t * aspect(), (viewport.y - 0.5f) * 2.0f * t, 1.0f};
    dir = glm::normalize(rot * dir);
    // From the near plane, as the engine's rays start.
    glm::vec3 origin = transform().position() + dir * (nearClipPlane / glm::dot(dir, rot * glm::vec3(0, 0, 1)));
    return {origin, dir};
}

Ray Camera::screenPointToRay(glm::vec3 screen) const {
    float sx = Screen::width() * rectX, sy = Screen::height() * rectY;
    return viewportPointToRay({(screen.x - sx) / pixelWidth(), (screen.y - sy) / pixelHeight(), 0.0f});
}

bool Camera::anySees(const Bounds& box, int layer) {
    Engine* e = Engine::currentOrNull();
    WorldSystems* w = e ? WorldSystems::find(e) : nullptr;
    if (!w) return false;
    // A layer outside 0 to 31 yields an empty mask, which no camera matches.
    const int mask = layer >= 0 && layer < 32 ? (1 << layer) : 0;
    for (Camera* c : w->cameras.items()) {
        if (!c->isActiveAndEnabled() || !(c->cullingMask & mask)) continue;
        const glm::quat toLocal = glm::inverse(c->transform().rotation());
        const glm::vec3 origin = c->transform().position();
        const float aspect = c->aspect();
        const float tanHalf = std::tan(glm::radians(c->fieldOfView) * 0.5f);
        float far = c->farClipPlane;
        // A positive layer distance can shorten the far plane but not extend it; zero leaves
        // farClipPlane in force. Both are compared with depth along forward, not with
        // straight-line distance.
        if (layer >= 0 && layer < 32 && c->layerCullDistances[layer] > 0.0f) far = std::min(far, c->layerCullDistances[layer]);
        // The same projection as worldToViewportPoint, with rotation, position and tangent worked
        // out once per camera rather than for nine points. Changes there or in canSee belong here
        // too.
        auto sees = [&](glm::vec3 world) {
            const glm::vec3 local = toLocal * (world - origin);
            const float halfH = c->orthographic ? c->orthographicSize : tanHalf * local.z;
            const float halfW = halfH * aspect;
            glm::vec3 v{0.5f, 0.5f, local.z};
            if (std::fabs(halfH) >= 1e-12f) v = {0.5f + 0.5f * local.x / halfW, 0.5f + 0.5f * local.y / halfH, local.z};
            return v.z >= c->nearClipPlane && v.z <= far && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
        };
        if (sees(box.center())) return true;
        // The three low bits of i choose min or max per axis: i = 5 takes max x, min y and max z.
        for (int i = 0; i < 8; ++i)
            if (sees({(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z}))
                return true;
    }
    return false;
}

bool Camera::canSee(glm::vec3 world, int layer) const {
    if (!isActiveAndEnabled() || !(cullingMask & (layer >= 0 && layer < 32 ? (1 << layer) : 0))) return false;
    glm::vec3 v = worldToViewportPoint(world);
    float far = farClipPlane;
    if (layer >= 0 && layer < 32 && layerCullDistances[layer] > 0.0f) far = std::min(far, layerCullDistances[layer]);
    return v.z >= nearClipPlane && v.z <= far && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

// The first active camera in list order with the tag wins. Null means no current engine, no world
// systems or no such camera.
Camera* Camera::main() {
    Engine* e = Engine::currentOrNull();
    WorldSystems* w = e ? WorldSystems::find(e) : nullptr;
    if (!w) return nullptr;
    for (Camera* c : w->cameras.items())
        if (c->isActiveAndEnabled() && c->compareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    Engine* e = Engine::currentOrNull();
    WorldSystems* w = e ? WorldSystems::find(e) : nullptr;
    std::vector<Camera*> out;
    if (w)
        for (Camera* c : w->cameras.items())
            if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

void Camera::render() {
    ++renders_;
    // The effects as they stood when the frame began, on a scratch list kept from frame to frame (a render
    // started from an effect stacks its own above).
    thread_local std::vector<ImageEffect*> stack;
    const std::size_t base = stack.size();
    struct Unwind {
        std::size_t base;
        // Trims the list on each way out, the early return and exceptions included, so an outer
        // render finds its entries untouched.
        ~Unwind() { stack.resize(base); }
    } unwind{base};
    for (const auto& c : gameObject().components())
        if (auto* fx = dynamic_cast<ImageEffect*>(c.get()); fx && fx->isActiveAndEnabled()) stack.push_back(fx);
    const std::size_t end = stack.size();
    if (end == base) return;
    auto source = RenderTexture::getTemporary(pixelWidth(), pixelHeight(), 24);
    // Each effect reads what the previous one wrote. Two effects ask for three targets in total,
    // with at most two lent by this render at a time.
    for (std::size_t k = base; k < end; ++k) {
        ImageEffect* fx = stack[k];
        auto destination = RenderTexture::getTemporary(pixelWidth(), pixelHeight(), 24);
        fx->onRenderImage(source, destination);
        RenderTexture::releaseTemporary(source);
        source = destination;
    }
    RenderTexture::releaseTemporary(source);
}

void Camera::onEnable() { WorldSystems::of(engine()).cameras.add(this); }

void Camera::onDisable() {
    // Uses the lookup that can return null, so disabling a camera is harmless when the engine has
    // no world systems.
    if (WorldSystems* w = WorldSystems::find(&engine())) w->cameras.remove(this);
}

Camera::~Camera() { WorldSystems::release(this); }

void Camera::describe(Schema<Camera>& s) {
    s.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("cullingMask", &Camera::cullingMask)
        .field("depth", &Camera::depth);
}

} // namespace engine
