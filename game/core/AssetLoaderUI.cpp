/*
 * Shows a title and a progress fraction, skipping widgets that aren't there.
 */
#include "core/AssetLoaderUI.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

void AssetLoaderUI::setTitle(std::string_view text) {
    if (ui::Text* t = titleText.get())
        t->setText(std::string(text));
}

void AssetLoaderUI::setProgress(float fraction) {
    if (ui::Text* t = percentageText.get())
        t->setText(fmt::format("{}%", static_cast<long>(std::lround(fraction * 100.0))));
    // Only the bar is clamped: 1.2 reads "120%" over a full bar.
    if (ui::Image* bar = percentageBar.get())
        bar->fillAmount = std::clamp(fraction, 0.0f, 1.0f);
}

} // namespace game
