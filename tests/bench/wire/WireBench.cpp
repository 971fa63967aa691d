#include <benchmark/benchmark.h>

#include "gameserver/Client.h"
#include "gameserver_server/GameServer.h"
#include "gswire/Codec.h"

namespace {

// A movement-sized message: ten typed fields, about a hundred bytes on the wire.
gs::Object typicalMessage() {
  gs::Object o;
  o.putShort("a", 1)
      .putBool("g", true)
      .putShort("t", 1)
      .putText("playerName", "PlayerOne")
      .putBool("isRun", true)
      .putFloatArray("pos", {12.5f, 0.0f, -3.25f})
      .putInt("hp", 87)
      .putLong("ts", 1700000000123LL)
      .putFloat("spd", 4.5f)
      .putText("anim", "Run");
  return o;
}

void BM_EncodeDecode10Fields(benchmark::State& state) {
  gs::Object m = typicalMessage();
  gs::Bytes buf;
  buf.reserve(256);
  for (auto _ : state) {
    buf.clear();
    gs::encodePayload(m, buf);
    auto r = gs::decodePayload(buf);
    benchmark::DoNotOptimize(r);
  }
  state.counters["bytes"] = static_cast<double>(buf.size());
}
BENCHMARK(BM_EncodeDecode10Fields);

void BM_LoopbackRequestAnswer(benchmark::State& state) {
  servers::game::ServerConfig cfg;
  cfg.loginToken = {'b', 'e', 'n', 'c', 'h'};
  cfg.log = [](std::string_view) {};
  servers::game::GameServer server(cfg);
  server.onRequest(140, [](const servers::game::Request& r) { r.reply(gs::Object().putBool("good", true)); });
  if (!server.start()) {
    state.SkipWithError("server did not start");
    return;
  }
  gs::Config cc;
  cc.port = server.port();
  cc.udpPort = server.port();
  gs::Client client(cc);
  bool connected = false, logged = false;
  std::size_t answers = 0;
  client.addEventListener(gs::EventKind::Connection, [&](const gs::Event& e) { connected = e.success; });
  client.addEventListener(gs::EventKind::Login, [&](const gs::Event&) { logged = true; });
  client.addEventListener(gs::EventKind::ExtensionResponse, [&](const gs::Event&) { ++answers; });
  client.connect();
  for (int i = 0; i < 100000 && !connected; ++i) client.processEvents();
  client.login("bench", "", "qor", gs::Object().putBytes("req", server.issueSessionToken("bench")));
  for (int i = 0; i < 1000000 && !logged; ++i) client.processEvents();
  if (!logged) {
    state.SkipWithError("login failed");
    return;
  }
  gs::Object request;
  request.putShort("a", 140).putInt("x", 1);
  for (auto _ : state) {
    std::size_t want = answers + 1;
    client.sendExtensionRequest("z", request);
    while (answers < want) client.processEvents();
  }
  server.stop();
}
BENCHMARK(BM_LoopbackRequestAnswer)->UseRealTime();

}  // namespace

namespace {
void BM_Encode10Fields(benchmark::State& state) {
  gs::Object m = typicalMessage();
  gs::Bytes buf;
  buf.reserve(256);
  for (auto _ : state) {
    buf.clear();
    gs::encodePayload(m, buf);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_Encode10Fields);

void BM_Decode10Fields(benchmark::State& state) {
  gs::Bytes buf = gs::encodePayload(typicalMessage());
  for (auto _ : state) {
    auto r = gs::decodePayload(buf);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Decode10Fields);
}  // namespace
