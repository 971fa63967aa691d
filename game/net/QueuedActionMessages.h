#pragma once
// The envelope of queued action messages as the server answers a fetch: for i = 0, 1, ... "i" holds
// [type, id] as decimal texts, "ib" the UTF-8 body, "ic" an optional extra instruction.

#include "gswire/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct QueuedActionMessage {
    std::int32_t type = 0;
    std::int64_t id = 0;
    std::string body;
    std::optional<std::string> extra;
};

// The "|" written inside an item's saved content in an item message body.
inline constexpr std::string_view ACTION_MESSAGE_PIPE = "zelpipedelimzel";

// Message i of the answer; none when "i" is missing. A malformed envelope (no [type, id] pair of decimal
// numbers) reads as none as well, with a warning.
std::optional<QueuedActionMessage> readActionMessage(const gs::Object& answer, int index);
// Every message from index 0 up to the first gap or malformed entry.
std::vector<QueuedActionMessage> readActionMessages(const gs::Object& answer);
// The fields of an item message body, split at "|", with the escaped pipe of the third field restored.
std::vector<std::string> splitItemMessageBody(std::string_view body);
// The amount of an "earnVC|amount" instruction; none for any other instruction.
std::optional<std::int64_t> earnedVirtualCurrency(std::string_view instruction);

} // namespace game
