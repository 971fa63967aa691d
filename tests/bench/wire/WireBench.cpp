// The wire codec beside msgpack-c (its DOM: msgpack::object) and a plain copy of the same bytes, on three
// messages: a ten-field move, a 1 KB message (an int array and a nested object) and a 16 KB text-heavy one;
// a fourth, 16 KB of short chat lines, shows where the allocator bounds the decoder.
// The program ends with the ratios of the rows; see README's benchmark section.
#include <benchmark/benchmark.h>

#include "../common/Ratios.h"
#include "gameserver/Client.h"
#include "gameserver_server/GameServer.h"
#include "gswire/Codec.h"
#include "ViewDecoder.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#ifdef MARROWBY_HAVE_MSGPACK
#include <msgpack.hpp>
#endif

namespace {

// A movement-sized message: ten typed fields, about a hundred bytes on the wire.
gs::Object moveMessage() {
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

// About 1 KB: a list of 200 ids and a nested character record.
gs::Object kilobyteMessage() {
  std::vector<std::int32_t> ids(200);
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::int32_t>(100000 + i * 37);
  gs::Object stats;
  stats.putText("name", "PlayerOne")
      .putInt("hp", 87)
      .putInt("mp", 40)
      .putShort("lvl", 12)
      .putLong("xp", 1234567)
      .putFloatArray("pos", {12.5f, 0.0f, -3.25f})
      .putBool("pvp", false)
      .putText("clan", "Night Owls");
  gs::Object o;
  o.putShort("a", 42).putIntArray("ids", std::move(ids)).putObject("stats", std::move(stats)).putInt("page", 3);
  return o;
}

// Running text of the given length from a word list that is mostly ASCII, with an accented word or a
// symbol every twenty words or so, as player-written text is.
std::string prose(std::size_t bytes, std::size_t& w) {
  static const char* words[] = {"the", "school", "gate", "opens", "at", "nine", "so", "meet", "me", "by", "the",
                                "library", "café", "after", "class", "and", "bring", "your", "sword", "and", "two",
                                "potions", "for", "the", "quest", "in", "town", "tonight", "Grüße", "from", "the",
                                "square", "we", "start", "when", "the", "bell", "rings", "→", "north"};
  constexpr std::size_t wordCount = sizeof words / sizeof words[0];
  std::string text;
  while (text.size() < bytes) {
    text += words[w++ % wordCount];
    text += ' ';
  }
  return text;
}

// About 16 KB of text in a few long fields: a notice board page and its eight older pages.
gs::Object textMessage() {
  std::size_t w = 0;
  std::vector<std::string> pages;
  for (int i = 0; i < 8; ++i) pages.push_back(prose(1100, w));
  gs::Object o;
  o.putShort("a", 77)
      .putText("title", "Notice board")
      .putText("author", "Headmistress")
      .putText("body", prose(7000, w))
      .putTextArray("pages", std::move(pages));
  return o;
}

// About 16 KB of chat: 80 lines of about 190 bytes. Not one of the three messages: each line is a string
// of its own on the heap here, which bounds the decoder by the allocator rather than by its own work.
gs::Object chatMessage() {
  std::size_t w = 0;
  std::vector<std::string> lines;
  for (int i = 0; i < 80; ++i) lines.push_back(prose(190, w));
  gs::Object o;
  o.putShort("a", 78).putTextArray("lines", std::move(lines));
  return o;
}

enum Message { Move, Kilobyte, Text, Chat };
const char* const messageNames[] = {"move", "1k", "16k", "chat16k"};

gs::Object message(Message m) {
  switch (m) {
    case Move: return moveMessage();
    case Kilobyte: return kilobyteMessage();
    case Text: return textMessage();
    case Chat: return chatMessage();
  }
  return {};
}

void BM_GsEncode(benchmark::State& state, Message which) {
  gs::Object m = message(which);
  gs::Bytes buf;
  buf.reserve(256);
  for (auto _ : state) {
    buf.clear();
    gs::encodePayload(m, buf);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(buf.size());
}

// The move again, into a buffer that once held a megabyte: the cost must not follow the old capacity.
void BM_GsEncodeMoveIntoUsedBuffer(benchmark::State& state) {
  gs::Object m = moveMessage();
  gs::Bytes buf(1u << 20);
  for (auto _ : state) {
    buf.clear();
    gs::encodePayload(m, buf);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GsEncodeMoveIntoUsedBuffer);

void BM_GsDecode(benchmark::State& state, Message which) {
  gs::Bytes buf = gs::encodePayload(message(which));
  {
    auto r = gs::decodePayload(buf);
    if (!r.ok() || *r.object != message(which)) {
      state.SkipWithError("the codec does not round-trip the message");
      return;
    }
  }
  for (auto _ : state) {
    auto r = gs::decodePayload(buf);
    benchmark::DoNotOptimize(r);
  }
  state.counters["bytes"] = static_cast<double>(buf.size());
}

// A prototype, not the codec: the same checks with texts and arrays left as views of the received bytes
// (ViewDecoder.h), to show what decoding costs without a string or vector of its own per value.
void BM_ViewDecode(benchmark::State& state, Message which) {
  const gs::Object m = message(which);
  gs::Bytes buf = gs::encodePayload(m);
  {
    std::vector<viewwire::Node> nodes;
    const gs::Bytes broken = gs::encodePayload(gs::Object().putText("t", std::string(40, 'a') + "\xC3"));
    std::vector<viewwire::Node> none;
    if (!viewwire::Decoder(buf).decode(nodes) || nodes[0].count != m.size() ||
        viewwire::Decoder(broken).decode(none)) {
      state.SkipWithError("the view decoder does not decode the message or accepts a broken text");
      return;
    }
  }
  for (auto _ : state) {
    std::vector<viewwire::Node> nodes;
    nodes.reserve(16);  // stays within the allocator's per-thread cache
    bool ok = viewwire::Decoder(buf).decode(nodes);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(nodes.data());
  }
}

// The floor: copying the encoded bytes once.
void BM_Memcpy(benchmark::State& state, Message which) {
  gs::Bytes buf = gs::encodePayload(message(which));
  gs::Bytes copy(buf.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(buf.data());
    std::memcpy(copy.data(), buf.data(), buf.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}

#ifdef MARROWBY_HAVE_MSGPACK
// The same message as msgpack: a map of the same keys, arrays as arrays, texts as str.
void packValue(msgpack::packer<msgpack::sbuffer>& pk, const gs::Value& v);
void packObject(msgpack::packer<msgpack::sbuffer>& pk, const gs::Object& o) {
  pk.pack_map(static_cast<std::uint32_t>(o.size()));
  for (std::size_t i = 0; i < o.size(); ++i) {
    pk.pack(o.keyAt(i));
    packValue(pk, o.valueAt(i));
  }
}
void packValue(msgpack::packer<msgpack::sbuffer>& pk, const gs::Value& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          pk.pack_nil();
        } else if constexpr (std::is_same_v<T, gs::Object>) {
          packObject(pk, x);
        } else if constexpr (std::is_same_v<T, std::vector<gs::Object>>) {
          pk.pack_array(static_cast<std::uint32_t>(x.size()));
          for (const auto& o : x) packObject(pk, o);
        } else if constexpr (std::is_same_v<T, gs::Bytes>) {
          pk.pack_bin(static_cast<std::uint32_t>(x.size()));
          pk.pack_bin_body(reinterpret_cast<const char*>(x.data()), static_cast<std::uint32_t>(x.size()));
        } else {
          pk.pack(x);
        }
      },
      v.storage());
}

struct Packed {
  msgpack::sbuffer bytes;
  msgpack::object_handle dom;
};
Packed packed(Message which) {
  Packed p;
  msgpack::packer<msgpack::sbuffer> pk(p.bytes);
  packObject(pk, message(which));
  p.dom = msgpack::unpack(p.bytes.data(), p.bytes.size());
  return p;
}

void BM_MsgpackEncode(benchmark::State& state, Message which) {
  Packed p = packed(which);
  msgpack::sbuffer out(256);
  for (auto _ : state) {
    out.clear();
    msgpack::pack(out, p.dom.get());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

void BM_MsgpackDecode(benchmark::State& state, Message which) {
  Packed p = packed(which);
  for (auto _ : state) {
    msgpack::object_handle h = msgpack::unpack(p.bytes.data(), p.bytes.size());
    benchmark::DoNotOptimize(h.get());
  }
  state.counters["bytes"] = static_cast<double>(p.bytes.size());
}
#endif

std::string row(const char* what, const char* codec, Message m) {
  return std::string(what) + "/" + messageNames[m] + "/" + codec;
}

void registerCodecRows() {
  for (Message m : {Move, Kilobyte, Text, Chat}) {
    benchmark::RegisterBenchmark(row("encode", "gswire", m).c_str(), BM_GsEncode, m);
    benchmark::RegisterBenchmark(row("decode", "gswire", m).c_str(), BM_GsDecode, m);
    benchmark::RegisterBenchmark(row("copy", "memcpy", m).c_str(), BM_Memcpy, m);
    benchmark::RegisterBenchmark(row("decode", "views", m).c_str(), BM_ViewDecode, m);
#ifdef MARROWBY_HAVE_MSGPACK
    benchmark::RegisterBenchmark(row("encode", "msgpack", m).c_str(), BM_MsgpackEncode, m);
    benchmark::RegisterBenchmark(row("decode", "msgpack", m).c_str(), BM_MsgpackDecode, m);
#endif
  }
}

std::vector<bench::Ratio> codecRatios() {
  std::vector<bench::Ratio> r;
  for (Message m : {Move, Kilobyte, Text, Chat}) {
    const std::string n = messageNames[m];
    r.push_back({"decode " + n + ": gswire / msgpack", row("decode", "gswire", m), row("decode", "msgpack", m), {}});
    r.push_back({"encode " + n + ": gswire / msgpack", row("encode", "gswire", m), row("encode", "msgpack", m), {}});
    r.push_back({"decode " + n + ": gswire / memcpy", row("decode", "gswire", m), row("copy", "memcpy", m), {}});
    r.push_back({"decode " + n + ": views (prototype) / msgpack", row("decode", "views", m), row("decode", "msgpack", m),
                 {}});
  }
  r.push_back({"encode move: used buffer / fresh buffer", "BM_GsEncodeMoveIntoUsedBuffer", row("encode", "gswire", Move),
               {}});
  return r;
}

// One extension request to the stand-in server on loopback and its answer. Every request carries a new
// value, so the server's guard against resends never answers in the handler's place.
void BM_LoopbackRequestAnswer(benchmark::State& state) {
  servers::game::ServerConfig cfg;
  cfg.loginToken = {'b', 'e', 'n', 'c', 'h'};
  cfg.log = [](std::string_view) {};
  servers::game::GameServer server(cfg);
  std::atomic<std::int64_t> handled{0};
  server.onRequest(140, [&](const servers::game::Request& r) {
    handled.fetch_add(1, std::memory_order_relaxed);
    r.reply(gs::Object().putBool("good", true).putInt("x", r.params.getInt("x").value_or(-1)));
  });
  if (!server.start()) {
    state.SkipWithError("server did not start");
    return;
  }
  gs::Config cc;
  cc.port = server.port();
  cc.udpPort = server.port();
  gs::Client client(cc);
  bool connected = false, logged = false;
  std::int64_t answers = 0, mismatched = 0;
  std::int32_t sent = 0;
  client.addEventListener(gs::EventKind::Connection, [&](const gs::Event& e) { connected = e.success; });
  client.addEventListener(gs::EventKind::Login, [&](const gs::Event&) { logged = true; });
  client.addEventListener(gs::EventKind::ExtensionResponse, [&](const gs::Event& e) {
    ++answers;
    if (!e.params || e.params->getInt("x") != sent) ++mismatched;
  });
  client.connect();
  for (int i = 0; i < 100000 && !connected; ++i) client.processEvents();
  client.login("bench", "", "qor", gs::Object().putBytes("req", server.issueSessionToken("bench")));
  for (int i = 0; i < 1000000 && !logged; ++i) client.processEvents();
  if (!logged) {
    state.SkipWithError("login failed");
    return;
  }
  gs::Object request;
  request.putShort("a", 140).putInt("x", 0);
  const std::int64_t handledBefore = handled.load();
  std::int64_t requests = 0;
  for (auto _ : state) {
    request.putInt("x", ++sent);
    const std::int64_t want = answers + 1;
    client.sendExtensionRequest("z", request);
    while (answers < want) client.processEvents();
    ++requests;
  }
  server.stop();
  if (handled.load() - handledBefore != requests) state.SkipWithError("a request was answered without its handler");
  if (mismatched) state.SkipWithError("an answer did not match its request");
}
BENCHMARK(BM_LoopbackRequestAnswer)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  registerCodecRows();
  return bench::runWithRatios(argc, argv, codecRatios());
}
