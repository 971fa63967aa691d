// Quest documents (settings and story texts) as the server sends them: read whole or refused.
#include <cstdlib>
#include <string_view>

#include "quests/server/NewQuestGiver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)game::QuestDocument::read(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
