#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <ui/Graphics.h>

#include <string_view>

namespace game {

// The progress panel of a download or a scene load (template "Marrowby/AssetLoaderUI").
class AssetLoaderUI : public ZELObject {
public:
    static constexpr const char* TEMPLATE_PATH = "Marrowby/AssetLoaderUI";

    engine::Ref<ui::Text> titleText;
    engine::Ref<ui::Text> percentageText;
    engine::Ref<ui::Image> percentageBar;

    void setTitle(std::string_view text);
    // "46%" for 0.46; the bar filled to the fraction.
    void setProgress(float fraction);

    static void describe(engine::Schema<AssetLoaderUI>& s) {
        s.field("titleText", &AssetLoaderUI::titleText)
            .field("percentageText", &AssetLoaderUI::percentageText)
            .field("percentageBar", &AssetLoaderUI::percentageBar);
    }
};

} // namespace game
