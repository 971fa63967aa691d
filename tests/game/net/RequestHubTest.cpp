// The hub's request path without a server: time-outs and their lifetime, text bytes.

#include "net/NetworkCore.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::NetworkCore;

// The smallest request the hub accepts: a short under "a", the code by which it later finds the
// request an answer belongs to.
gs::Object request(std::int16_t code) {
    gs::Object o;
    o.putShort("a", code);
    return o;
}

// A hub on a bare engine, logged out and without a client. Requests are then kept but not sent,
// which is enough to watch their time-outs by running the engine's clock.
class RequestHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkCore::isLoggedIn = false;
        // The sink is static and holds this fixture's address, so TearDown must clear it before
        // the fixture goes.
        NetworkCore::gameMessageSink = [this](std::string_view key) { gameMessages.emplace_back(key); };
        object = &engine.createObject("Player");
        hub = &object->addComponent<NetworkCore>();
        engine.step();
    }
    void TearDown() override { NetworkCore::gameMessageSink = nullptr; }

    engine::Engine engine;
    engine::LogCapture log;
    engine::GameObject* object = nullptr;
    NetworkCore* hub = nullptr;
    std::vector<std::string> gameMessages;
};

// The time-out must not depend on the hub being updated. A callback gets true and a null answer
// when time runs out.
TEST_F(RequestHubTest, TimeOutRunsWhileTheHubIsDisabled) {
    int calls = 0;
    ASSERT_TRUE(hub->sendRequest(request(NetworkCore::ACTION_GET_CLAN), 0, [&](bool timedOut, const gs::Object* a) {
        EXPECT_TRUE(timedOut);
        EXPECT_EQ(a, nullptr);
        ++calls;
    }));
    hub->setEnabled(false);
    // Just past the default of 10 s, in frames of a quarter second.
    engine.runFor(10.25, 0.25);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(hub->hasPendingRequest(NetworkCore::ACTION_GET_CLAN));
}

// Halfway through the wait the object is destroyed; by 15 s the time-out is long past, yet there
// is no callback, no log line and no message to the player.
TEST_F(RequestHubTest, TimeOutEndsSilentlyWithTheHubObject) {
    bool called = false;
    ASSERT_TRUE(hub->sendRequest(request(NetworkCore::ACTION_GET_CLAN), 0, [&](bool, const gs::Object*) {
        called = true;
    }));
    engine.runFor(5, 0.25);
    engine.destroy(object);
    engine.runFor(10, 0.25);
    EXPECT_FALSE(called);
    EXPECT_FALSE(log.contains("Request Timed Out: "));
    EXPECT_TRUE(gameMessages.empty());
}

TEST_F(RequestHubTest, CustomTimeOutAndMissingCallback) {
    // A null callback is allowed; the player is still told of the time-out. The limit of 3 s is
    // passed between the checks at 2.75 s and 3.25 s.
    ASSERT_TRUE(hub->sendRequest(request(NetworkCore::ACTION_GET_CLAN), 0, nullptr, true, 3, false));
    engine.runFor(2.75, 0.25);
    EXPECT_TRUE(hub->hasPendingRequest(NetworkCore::ACTION_GET_CLAN));
    engine.runFor(0.5, 0.25);
    EXPECT_FALSE(hub->hasPendingRequest(NetworkCore::ACTION_GET_CLAN));
    EXPECT_THAT(gameMessages, ::testing::ElementsAre("requestTimedOut"));
}

TEST_F(RequestHubTest, RequestWithoutActionCodeIsRefused) {
    gs::Object params;
    params.putInt("a", 40);  // not a short: no code to match an answer with
    bool called = false;
    EXPECT_FALSE(hub->sendRequest(params, 0, [&](bool, const gs::Object*) { called = true; }));
    // The refusal comes before the request is registered, so there is also nothing that could time
    // out later.
    EXPECT_EQ(hub->pendingRequestCount(), 0u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "request without action code"));
    engine.runFor(11, 0.25);
    EXPECT_FALSE(called);
}

// Being logged in is not enough: with no client, both the plain and the datagram form report
// failure.
TEST_F(RequestHubTest, SendWithoutClientFails) {
    NetworkCore::isLoggedIn = true;
    EXPECT_FALSE(hub->send(request(NetworkCore::ACTION_PING_SERVER)));
    EXPECT_FALSE(hub->send(request(NetworkCore::ACTION_PING_SERVER), true));
    NetworkCore::isLoggedIn = false;
}

// A request and a handler wait for the same code, so a message wrongly let through would show up
// in one of the two counters.
TEST_F(RequestHubTest, MalformedResponsesChangeNothing) {
    constexpr std::int16_t code = NetworkCore::ACTION_GET_CLAN;
    int calls = 0, unsolicited = 0;
    ASSERT_TRUE(hub->sendRequest(request(code), 0, [&](bool, const gs::Object*) { ++calls; }));
    hub->setMessageHandler(code, [&](const gs::Object&) { ++unsolicited; });

    gs::Event notABatch;
    // The code alone would fit the waiting request, but the "q" entry marks a batch. As it is text
    // and not an object array, the whole message is dropped.
    notABatch.params.emplace().putShort("a", code).putText("q", "not a batch");
    hub->onExtensionResponse(notABatch);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "batch \"q\" is not an object array"));

    gs::Event noCode;
    noCode.params.emplace().putInt("a", code);  // the code must be a short
    hub->onExtensionResponse(noCode);
    hub->onExtensionResponse(gs::Event{});      // no params at all

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(unsolicited, 0);
    // The request is still open, so a proper answer could complete it.
    EXPECT_TRUE(hub->hasPendingRequest(code));
}

TEST(NetworkCoreText, BytesToStringDecodesUtf8AndReplacesWhatIsNot) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // U+FFFD, the replacement character, in UTF-8.
    const std::string R = "\xEF\xBF\xBD";
    // A valid start that is cut short gives one mark for all its bytes, as with E2 82. Where the
    // second byte is not allowed after the first, each byte gets its own: A0 may not follow ED,
    // nor 90 follow F4, hence three and four marks.
    const Case cases[] = {
        {{}, ""},
        {{'h', 'i'}, "hi"},
        {{0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {{'a', 0x00, 'b'}, std::string("a\0b", 3)},
        {{0xFF, 'x'}, R + "x"},                      // never a lead byte
        {{0xC0, 0xAF}, R + R},                       // overlong lead, then a stray continuation
        {{0xE2, 0x82}, R},                           // cut short at the end
        {{0xE2, 0x82, 'x'}, R + "x"},                // cut short inside
        {{0xED, 0xA0, 0x80}, R + R + R},             // a surrogate
        {{0xF4, 0x90, 0x80, 0x80}, R + R + R + R},   // above U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkCore::bytesToString(c.bytes), c.text) << ::testing::PrintToString(c.bytes);
    }
}

TEST(NetworkCoreText, StringToBytesRoundTrips) {
    const std::string text = "Grüße \xF0\x9F\x98\x80";
    const gs::Bytes bytes = NetworkCore::stringToBytes(text);
    EXPECT_EQ(bytes.size(), text.size());
    // "G" and "r" take a byte each, so index 2 is the first of the two bytes of "ü", C3 BC. This
    // needs the source text to be UTF-8.
    EXPECT_EQ(bytes[2], 0xC3);
    EXPECT_EQ(NetworkCore::bytesToString(bytes), text);
}

} // namespace
