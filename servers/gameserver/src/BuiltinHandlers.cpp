#include "BuiltinHandlers.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "gameserver_server/GameServer.h"
#include "gswire/Codec.h"

namespace servers::game {

namespace {

constexpr std::int16_t ACTION_SAVE_STATE = 200;
constexpr std::int16_t ACTION_LOAD_STATE = 205;

// Byte offsets of the UTF-16 code units of a UTF-8 text. A four-byte sequence is two units that share one
// offset (the second is marked with npos); anything else, even a malformed byte, counts as one unit, so that
// whatever was stored comes back byte for byte.
std::vector<std::size_t> unitOffsets(const gs::Bytes& text) {
  std::vector<std::size_t> at;
  at.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint8_t c = text[i];
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (i + n > text.size()) n = 1;
    at.push_back(i);
    if (n == 4) at.push_back(std::string::npos);
    i += n;
  }
  return at;
}

// Piece n of a text cut into consecutive pieces of `size` code units, a pair never split: a piece whose
// last unit would be a pair's first half takes the second half too. Cutting in order (not at n * size)
// keeps every piece before the end non-empty even when size is 1, since the empty piece means "no more".
gs::Bytes pieceOf(const gs::Bytes& text, const std::vector<std::size_t>& at, std::size_t n, std::size_t size) {
  std::size_t from = 0;
  auto next = [&](std::size_t u) {
    std::size_t to = std::min(at.size(), u + size);
    if (to < at.size() && at[to] == std::string::npos) ++to;
    return to;
  };
  for (std::size_t i = 0; i < n && from < at.size(); ++i) from = next(from);
  if (from >= at.size()) return {};
  std::size_t to = next(from);
  std::size_t b0 = at[from];
  std::size_t b1 = to >= at.size() ? text.size() : at[to];
  return gs::Bytes(text.begin() + static_cast<std::ptrdiff_t>(b0), text.begin() + static_cast<std::ptrdiff_t>(b1));
}

gs::Bytes newToken() {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  gs::Bytes t(13);
  for (auto& b : t) b = static_cast<std::uint8_t>(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
  return t;
}

}  // namespace

bool setAccountPassword(Store& store, std::string_view account, std::string_view password) {
  if (sodium_init() < 0) return false;
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return false;
  std::string_view h(hash);
  return store.put("passwordHash", account, gs::Bytes(h.begin(), h.end()));
}

void registerBuiltinHandlers(GameServer& server) {
  if (sodium_init() < 0 && server.config().log) server.config().log("libsodium failed to start");

  // Plain answers of the main road; features that need more register their own handlers over these.
  struct Default {
    std::int16_t code;
    gs::Object answer;
  };
  const Default defaults[] = {
      {312, gs::Object().putBool("status", false)},
      {301, gs::Object().putBool("isNameUsed", false)},
      {303, gs::Object()},
      {321, gs::Object().putInt("adminLevel", 0).putInt("questsPassedApproval", 0)},
      {74, gs::Object()},
      {448, gs::Object()},
      {9998, gs::Object()},
      {9999, gs::Object().putObjectArray("actions", {})},
  };
  for (const Default& d : defaults) {
    server.onRequest(d.code, [answer = d.answer](const Request& r) { r.reply(answer); });
  }

  // Queued action messages: "i" = [type, id], "ib" = body, "ic" = extra instruction.
  server.onRequest(28, [&server](const Request& r) {
    gs::Object a;
    a.putShort("a", 28);
    int i = 0;
    std::string scope = "actionMessage." + r.userName;
    for (const std::string& id : server.store().keys(scope)) {
      auto stored = server.store().get(scope, id);
      if (!stored) continue;
      auto m = gs::decodePayload(*stored);
      if (!m.ok()) continue;
      std::string k = std::to_string(i++);
      a.putTextArray(k, {std::to_string(m.object->getInt("type").value_or(0)), std::to_string(std::atoll(id.c_str()))});
      a.putBytes(k + "b", m.object->getBytes("body") ? *m.object->getBytes("body") : gs::Bytes{});
      if (const std::string* c = m.object->getText("c")) a.putText(k + "c", *c);
    }
    r.reply(std::move(a));
  });

  // Settings reply: client version, policy, apk version, quest giver levels, last login time and the
  // "|"-separated settings text of at least twenty fields.
  server.onRequest(305, [](const Request& r) {
    std::string settings = "1";
    for (int i = 1; i < 20; ++i) settings += "|0";
    gs::Object a;
    a.putShort("a", 305).putTextArray("settings", {"1", "0", "1", "1,5,10", "0", settings}).putInt("cnt", 0);
    r.reply(std::move(a));
  });

  // State save in pieces: piece n of the text, "end" on the last; the joined text must have "l" UTF-16
  // units, else the answer is false and the client starts over.
  // The pieces of a save in progress are kept in the store, one row a piece, until the last one came.
  server.onRequest(ACTION_SAVE_STATE, [&server](const Request& r) {
    auto answer = [&](bool ok) { r.reply(gs::Object().putShort("a", ACTION_SAVE_STATE).putBool("res", ok)); };
    if (r.preLogin) return answer(false);
    Store& store = server.store();
    const std::string scope = "statePiece." + r.userName;
    auto dropPieces = [&](std::size_t from) {
      for (const std::string& key : store.keys(scope)) {
        if (static_cast<std::size_t>(std::atoll(key.c_str())) >= from) store.erase(scope, key);
      }
    };
    auto n = r.params.getShort("n");
    auto l = r.params.getInt("l");
    const gs::Bytes* piece = r.params.getBytes("serializedSavedState");
    const std::size_t stored = store.keys(scope).size();
    if (!n || !l || !piece || *n < 0 || static_cast<std::size_t>(*n) > stored) {
      dropPieces(0);
      return answer(false);
    }
    dropPieces(static_cast<std::size_t>(*n));
    store.put(scope, actionMessageKey(*n), *piece);
    if (!r.params.getBool("end").value_or(false)) return answer(true);
    gs::Bytes whole;
    for (const std::string& key : store.keys(scope)) {
      if (auto p = store.get(scope, key)) whole.insert(whole.end(), p->begin(), p->end());
    }
    dropPieces(0);
    if (unitOffsets(whole).size() != static_cast<std::size_t>(*l)) return answer(false);
    store.put("state", r.userName, whole);
    // Handled queued action messages go with the save that confirms them.
    if (const auto* handled = r.params.getLongArray("amd")) {
      for (auto id : *handled) store.erase("actionMessage." + r.userName, actionMessageKey(id));
    }
    answer(true);
  });

  // State load in pieces of "s" units; the empty piece after the last ends it and carries the account's
  // fields and a fresh session token bound to the account name.
  server.onRequest(ACTION_LOAD_STATE, [&server](const Request& r) {
    auto n = r.params.getShort("n");
    auto s = r.params.getInt("s");
    const std::string* account = r.params.getText("userId");
    if (!n || !s || *s <= 0 || *n < 0 || !account || account->empty()) {
      return r.reply(gs::Object().putShort("a", ACTION_LOAD_STATE).putInt("status", 2));
    }
    // A world session reads only its own state; a pre-login session needs the account's password when
    // one is set.
    if (!r.preLogin && *account != r.userName) {
      return r.reply(gs::Object().putShort("a", ACTION_LOAD_STATE).putInt("status", 2));
    }
    if (auto hash = server.store().get("passwordHash", *account)) {
      const std::string* pw = r.params.getText("password");
      std::string h(hash->begin(), hash->end());
      if (!pw || crypto_pwhash_str_verify(h.c_str(), pw->data(), pw->size()) != 0) {
        return r.reply(gs::Object().putShort("a", ACTION_LOAD_STATE).putInt("status", 2));
      }
    }
    gs::Bytes state = server.store().get("state", *account).value_or(gs::Bytes{});
    auto at = unitOffsets(state);
    gs::Bytes piece = pieceOf(state, at, static_cast<std::size_t>(*n), static_cast<std::size_t>(*s));
    gs::Object a;
    a.putShort("a", ACTION_LOAD_STATE).putBytes("res", piece).putInt("l", static_cast<std::int32_t>(at.size()));
    if (piece.empty()) {
      gs::Bytes token = newToken();
      server.store().put("sessionToken", *account, token);
      a.putBool("nn", server.store().get("noAds", *account).has_value());
      a.putText("id", *account);
      a.putBytes("req", std::move(token));
    }
    r.reply(std::move(a));
  });
}

}  // namespace servers::game
