#pragma once

#include "engine/Schema.h"
#include "engine/world/Camera.h"

#include <memory>
#include <string>

namespace engine {
class Material;
}

namespace game {

// A soft glow of the bright parts of a camera's image, worked out on a quarter-size buffer.
class MobileBloom : public engine::ImageEffect {
public:
    float BloomAmount = 1.0f;
    float BlurAmount = 1.0f;
    float BloomThreshold = 0.0f;
    // Its shader's passes: 0 reduces, 1 resamples (both blur steps), 2 combines with "_BloomTex".
    std::shared_ptr<engine::Material> material;
    // The shader a template names; the material is made from it at creation when none was given.
    std::string shaderName = "MobileBloom";
    void awake() override;

    // Fixed by the screen at the class's first use; a later resolution change keeps them.
    struct Statics {
        int bloomBufferWidth = 0;
        int bloomBufferHeight = 0;
        int bloomAmountId = 0, blurAmountId = 0, fadeAmountId = 0, bloomTexId = 0;
    };
    static const Statics& statics();
    // Tests start a new run with another screen.
    static void resetStatics();

    void onRenderImage(const std::shared_ptr<engine::RenderTexture>& source,
                       const std::shared_ptr<engine::RenderTexture>& destination) override;

    static void describe(engine::Schema<MobileBloom>& s) {
        s.field("BloomAmount", &MobileBloom::BloomAmount)
            .field("BlurAmount", &MobileBloom::BlurAmount)
            .field("BloomThreshold", &MobileBloom::BloomThreshold)
            .field("shader", &MobileBloom::shaderName);
    }
};

} // namespace game
