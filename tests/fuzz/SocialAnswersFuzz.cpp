// The social answers a client reads from the game server, each from a decoded wire object: the inbox and
// its records, duel sessions and rooms, trade state, the queued party, friend preferences; and the texts of
// location invitations and clan-war locations. Anything is read or refused, never a crash.
#include <cstdlib>
#include <string_view>

#include "FuzzAnswer.h"
#include "gswire/Codec.h"
#include "net/NetworkSocial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using game::NetworkSocial;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto isKnownScene = [](std::string_view scene) { return scene == "BD_HomeBase" || scene == "BD_Infirmary"; };
    if (auto invitation = NetworkSocial::readLocationInvitation(text, isKnownScene)) (void)invitation;
    (void)NetworkSocial::readWarLocation(text);

    auto decoded = fuzz::decodeBounded(std::span<const std::uint8_t>(data, size));
    if (!decoded.ok()) return 0;
    const gs::Object& answer = *decoded.object;
    (void)NetworkSocial::readInbox(answer);
    (void)NetworkSocial::readDuelSessions(answer);
    (void)NetworkSocial::duelRoom(answer);
    (void)NetworkSocial::readTradeState(answer);
    (void)NetworkSocial::readQueuedParty(answer, "DemoWalker7");
    for (std::size_t k = 0; k < 4; ++k) (void)NetworkSocial::friendPreference(answer, k);
    if (const auto* entries = answer.getTextArray("0")) (void)NetworkSocial::readInboxRecord(*entries);
    return 0;
}
