// Colour markup as labels read it in chat lines and every other text: the visible text is the same however it
// is read, and runs of one colour are merged.
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/Markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string visible = ui::markup::strip(text);
    const auto runs = ui::markup::runs(text);
    std::string joined;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].text.empty()) std::abort();
        if (i > 0 && runs[i].color == runs[i - 1].color) std::abort();
        joined += runs[i].text;
    }
    if (joined != visible) std::abort();
    return 0;
}
