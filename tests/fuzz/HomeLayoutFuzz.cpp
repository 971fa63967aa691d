// Home layouts from saved items and room messages: any text is read or refused; a layout read writes a
// text that reads back to the same pieces and the same text.
#include <cstdlib>
#include <string_view>

#include "world/housing/HomeLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Names the fuzzer can reach: short letters-only names stand for the furniture templates.
    auto isFurniture = [](std::string_view name) {
        if (name.empty() || name.size() > 24) return false;
        for (char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
        return true;
    };
    auto pieces = game::layout::read(text, isFurniture);
    (void)game::layout::countPieces(text);
    if (!pieces) return 0;
    const std::string once = game::layout::write(*pieces);
    auto back = game::layout::read(once, isFurniture);
    if (!back || back->size() != pieces->size()) std::abort();
    if (game::layout::write(*back) != once) std::abort();
    return 0;
}
