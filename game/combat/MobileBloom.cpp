/*
 * Draws the glow in four passes over shrinking and growing buffers: the image goes to quarter
 * size, then to an eighth, back up to a quarter, and is finally combined with the full-size
 * source. Buffer sizes and shader property ids are worked out once and shared by all instances.
 */
#include "combat/MobileBloom.h"

#include "engine/world/Media.h"
#include "engine/world/Quality.h"

#include <optional>

namespace game {

namespace {
// An optional inside the static lets the values be dropped and worked out again, which a plain
// static would not allow.
std::optional<MobileBloom::Statics>& taken() {
    static std::optional<MobileBloom::Statics> s;
    return s;
}
} // namespace

const MobileBloom::Statics& MobileBloom::statics() {
    auto& s = taken();
    if (!s) {
        Statics v;
        // Integer division: a 1920 x 1080 screen gives 480 x 270 here, and 240 x 135 for the
        // smaller buffer.
        v.bloomBufferWidth = engine::Screen::width() / 4;
        v.bloomBufferHeight = engine::Screen::height() / 4;
        v.bloomAmountId = engine::Shader::propertyToID("_BloomAmount");
        v.blurAmountId = engine::Shader::propertyToID("_BlurAmount");
        v.fadeAmountId = engine::Shader::propertyToID("_FadeAmount");
        v.bloomTexId = engine::Shader::propertyToID("_BloomTex");
        s = v;
    }
    return *s;
}

void MobileBloom::resetStatics() { taken().reset(); }

void MobileBloom::awake() {
    // A material assigned beforehand is kept.
    if (!material) material = std::make_shared<engine::Material>(engine::Shader::find(shaderName));
}

void MobileBloom::onRenderImage(const std::shared_ptr<engine::RenderTexture>& source,
                                const std::shared_ptr<engine::RenderTexture>& destination) {
    using engine::Graphics;
    using engine::RenderTexture;
    const Statics& s = statics();
    engine::Material* m = material.get();
    if (!m || !source) {
        // Without its material the effect passes the image through untouched.
        Graphics::blit(source, destination);
        return;
    }
    m->setFloat(s.blurAmountId, BlurAmount);
    m->setFloat(s.fadeAmountId, BloomThreshold);
    auto quarter = RenderTexture::getTemporary(s.bloomBufferWidth, s.bloomBufferHeight, 0, source->format);
    Graphics::blit(source, quarter, m, 0);
    auto eighth = RenderTexture::getTemporary(s.bloomBufferWidth / 2, s.bloomBufferHeight / 2, 0, source->format);
    Graphics::blit(quarter, eighth, m, 1);
    // Temporary buffers go back as soon as the next one has been drawn from them, so no more than
    // two are held at a time.
    RenderTexture::releaseTemporary(quarter);
    auto blurred = RenderTexture::getTemporary(s.bloomBufferWidth, s.bloomBufferHeight, 0, source->format);
    Graphics::blit(eighth, blurred, m, 1);
    RenderTexture::releaseTemporary(eighth);
    m->setFloat(s.bloomAmountId, BloomAmount);
    m->setTexture(s.bloomTexId, blurred);
    Graphics::blit(source, destination, m, 2);
    // Released only after the final blit, which still samples this buffer through the material.
    RenderTexture::releaseTemporary(blurred);
}

} // namespace game
