// Item records from saves and the server: any text is taken whole or refused; what is taken writes a text
// that reads back to the same text.
#include <cstdlib>
#include <string_view>

#include "items/ItemSerializer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    game::ItemSerializer record;
    if (!record.fromJson(text)) return 0;
    const std::string once = record.toJson();
    game::ItemSerializer back;
    if (!back.fromJson(once)) std::abort();
    if (back.toJson() != once) std::abort();
    return 0;
}
