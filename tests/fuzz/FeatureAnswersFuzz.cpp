// The feature answers a client reads from the game server, each from a decoded wire object: goals, fight
// counts, queued action messages (their envelopes, item bodies and instructions) and the settings reply;
// and the texts of fetched quest names and padded numbers. Anything is read or refused, never a crash;
// a number read writes a text that reads back to itself.
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/PaddedValue.h"
#include "engine/Log.h"
#include "FuzzAnswer.h"
#include "gswire/Codec.h"
#include "net/NetworkFeatures.h"
#include "net/QueuedActionMessages.h"
#include "net/SettingsReply.h"
#include "quests/Quest.h"
#include "social/PlayerStatsUI.h"

namespace {

template <typename T, typename Parse>
void writtenReadsBack(std::string_view text, Parse parse) {
    const auto value = parse(text);
    if (!value) return;
    const std::string once = game::numberText(*value);
    const auto back = parse(once);
    if (!back || game::numberText(*back) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Refusals warn; millions of warnings would drown the fuzzer's own report.
    static const bool quiet = (engine::Log::setConsole(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)game::Quest::parseQuestLevel(text);
    (void)game::Quest::parseQuestId(text);
    writtenReadsBack<int>(text, game::parseIntText);
    writtenReadsBack<float>(text, game::parseFloatText);
    writtenReadsBack<double>(text, game::parseDoubleText);
    (void)game::splitItemMessageBody(text);
    (void)game::earnedVirtualCurrency(text);

    auto decoded = fuzz::decodeBounded(std::span<const std::uint8_t>(data, size));
    if (!decoded.ok()) return 0;
    const gs::Object& answer = *decoded.object;
    (void)game::NetworkFeatures::readGoal(answer, false);
    (void)game::NetworkFeatures::readGoal(answer, true);
    (void)game::PlayerStatsUI::readCounts(answer);
    for (const auto& message : game::readActionMessages(answer)) {
        (void)game::splitItemMessageBody(message.body);
        if (message.extra) (void)game::earnedVirtualCurrency(*message.extra);
    }
    if (const auto reply = game::SettingsCheck::parse(answer)) (void)game::SettingsCheck::promptFor(*reply, "1.0");
    return 0;
}
