// Short texts from outside: the server address file, chat lines and chat commands. Each is parsed or
// refused; what parses obeys its own rules.
#include <cstdlib>
#include <string_view>

#include "net/ServerAddress.h"
#include "social/MessageLogUI.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto address = game::parseServerAddress(text)) {
        // An address is taken trimmed and whole: parsing it again gives itself.
        if (address->empty() || game::parseServerAddress(*address) != address) std::abort();
    }
    const std::string clean = game::MessageLogUI::cleanChat(text);
    if (clean.find('[') != std::string::npos || clean.find(']') != std::string::npos) std::abort();
    (void)game::MessageLogUI::parseChatCommand(text);
    return 0;
}
