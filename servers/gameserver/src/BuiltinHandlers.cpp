#include "BuiltinHandlers.h"
#include "FeatureRecords.h"
#include "SavedMoney.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "gameserver_server/GameServer.h"
#include "gameserver_server/Seed.h"
#include "gswire/Codec.h"
#include <nlohmann/json.hpp>
#include <optional>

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

// A saved state may send a placeholder for a list that did not change since its last accepted save: the
// stored text of that key stays. Anything that is not a JSON object is kept as it came.
gs::Bytes expandUnchangedLists(const std::optional<gs::Bytes>& previous, const gs::Bytes& incoming) {
  static const std::pair<const char*, const char*> placeholders[] = {
      {"ignoredPlayersString", "_zelIgnoredPlayersKey_"},
      {"levelsCompleted", "_zelQuestComKey_"},
      {"levelsCompleted_official", "_zelQuestComOffclKey_"},
      {"friendsList", "_zelFriendListKey_"},
  };
  nlohmann::ordered_json state = nlohmann::ordered_json::parse(incoming.begin(), incoming.end(), nullptr, false);
  // The record is flat; anything nested is not one and stays as it came (nor is it walked again to write).
  if (!state.is_object()) return incoming;
  for (const auto& item : state.items())
    if (item.value().is_structured()) return incoming;
  nlohmann::ordered_json before;
  bool expanded = false;
  for (const auto& [key, placeholder] : placeholders) {
    auto at = state.find(key);
    if (at == state.end() || !at->is_string() || at->get_ref<const std::string&>() != placeholder) continue;
    if (!expanded && previous) before = nlohmann::ordered_json::parse(previous->begin(), previous->end(), nullptr, false);
    expanded = true;
    const bool kept = before.is_object() && before.contains(key) && before[key].is_string();
    *at = kept ? before[key].get<std::string>() : std::string();
  }
  // A home's layout unchanged since the last save comes as "furnDat_" + the home item's serial: the layout
  // stored for the item of that serial stays (a layout that was never stored is empty).
  static constexpr std::string_view ITEM = "saveItemList", LAYOUT = "furnitures", UNCHANGED = "furnDat_";
  for (auto& [key, value] : state.items()) {
    if (!key.starts_with(ITEM) || !key.ends_with(LAYOUT) || !value.is_string()) continue;
    const std::string& text = value.get_ref<const std::string&>();
    if (!text.starts_with(UNCHANGED)) continue;
    if (!expanded && previous) before = nlohmann::ordered_json::parse(previous->begin(), previous->end(), nullptr, false);
    expanded = true;
    const std::string sn = text.substr(UNCHANGED.size());
    std::string kept;
    if (before.is_object()) {
      for (const auto& [oldKey, oldValue] : before.items()) {
        if (!oldKey.starts_with(ITEM) || !oldKey.ends_with("sn") || !oldValue.is_string() || oldValue.get<std::string>() != sn)
          continue;
        const std::string layoutKey = oldKey.substr(0, oldKey.size() - 2) + std::string(LAYOUT);
        if (before.contains(layoutKey) && before[layoutKey].is_string()) kept = before[layoutKey].get<std::string>();
        break;
      }
    }
    value = kept.starts_with(UNCHANGED) ? std::string() : kept;
  }
  if (!expanded) return incoming;
  const std::string text = state.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return gs::Bytes(text.begin(), text.end());
}

// The pieces of a save in progress, by session; they go when the save ends, fails or the session does.
struct SaveInProgress {
  std::vector<gs::Bytes> pieces;
  std::size_t bytes = 0;
};
using SavesInProgress = std::map<std::int32_t, SaveInProgress>;

}  // namespace

std::optional<std::string> passwordHash(std::string_view password) {
  if (sodium_init() < 0) return std::nullopt;
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return std::nullopt;
  return std::string(hash);
}

bool storePasswordHash(Store& store, std::string_view account, std::string_view hash) {
  store.erase(ISSUED_CREDENTIAL, account);
  return store.put(PASSWORD_HASH, account, gs::Bytes(hash.begin(), hash.end()));
}

bool setAccountPassword(Store& store, std::string_view account, std::string_view password) {
  auto hash = passwordHash(password);
  return hash && storePasswordHash(store, account, *hash);
}

bool hasCredential(const Store& store, std::string_view account) {
  return store.get(PASSWORD_HASH, account) || store.get(ISSUED_CREDENTIAL, account);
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
  // "|"-separated settings text; the operator's seed may set any of them (records::setSetting).
  server.onRequest(305, [&server](const Request& r) {
    std::fprintf(stderr, "gameserver: settings for %s\n", escapeForLog(r.userName).c_str());
    gs::Object a;
    a.putShort("a", 305).putTextArray("settings", records::settingsReply(server.store())).putInt("cnt", 0);
    r.reply(std::move(a));
  });

  // A ping the administrator's "\\spng" line asks for, and the attack notice of a fighter that hit another
  // player: the stand-in logs them, each sender at most once a second, so a peer cannot flood its log.
  auto lastLogged = std::make_shared<std::map<std::string, std::chrono::steady_clock::time_point>>();
  auto logNotice = [lastLogged](const Request& r, const std::string& line) {
    const auto now = std::chrono::steady_clock::now();
    auto [it, fresh] = lastLogged->try_emplace(r.userName + "|" + std::to_string(r.code), now);
    if (!fresh && now - it->second < std::chrono::seconds(1)) return;
    it->second = now;
    if (lastLogged->size() > 4096) lastLogged->clear();
    std::fprintf(stderr, "gameserver: %s\n", line.c_str());
  };
  server.onRequest(94, [logNotice](const Request& r) {
    const std::string* text = r.params.getText("spng");
    if (r.preLogin || !text || text->size() > 200) return;
    logNotice(r, "ping from " + escapeForLog(r.userName) + ": " + escapeForLog(*text));
  });
  server.onRequest(408, [logNotice](const Request& r) {
    const std::string* target = r.params.getText("tg");
    if (r.preLogin || !target || target->empty() || target->size() > 64 || *target == r.userName) return;
    logNotice(r, escapeForLog(r.userName) + " attacked " + escapeForLog(*target));
  });

  // State save in pieces: piece n of the text, "end" on the last; the joined text must have "l" UTF-16
  // units, else the answer is false and the client starts over.
  // The pieces of a save in progress are held for the session, within a cap, until the last one came.
  auto saves = std::make_shared<SavesInProgress>();
  server.onSessionEnd([saves](std::int32_t session) { saves->erase(session); });
  const std::size_t maxSaveBytes = server.config().maxSaveBytes;
  server.onRequest(ACTION_SAVE_STATE, [&server, saves, maxSaveBytes](const Request& r) {
    auto answer = [&](bool ok) { r.reply(gs::Object().putShort("a", ACTION_SAVE_STATE).putBool("res", ok)); };
    if (r.preLogin) return answer(false);
    Store& store = server.store();
    SaveInProgress& save = (*saves)[r.userId];
    auto dropPieces = [&](std::size_t from) {
      while (save.pieces.size() > from) {
        save.bytes -= save.pieces.back().size();
        save.pieces.pop_back();
      }
    };
    auto abandon = [&] {
      saves->erase(r.userId);
      answer(false);
    };
    auto n = r.params.getShort("n");
    auto l = r.params.getInt("l");
    const gs::Bytes* piece = r.params.getBytes("serializedSavedState");
    if (!n || !l || !piece || *n < 0 || static_cast<std::size_t>(*n) > save.pieces.size()) return abandon();
    dropPieces(static_cast<std::size_t>(*n));
    if (save.bytes + piece->size() > maxSaveBytes) {
      if (server.config().log) server.config().log("save of " + escapeForLog(r.userName) + " over the size cap; dropped");
      return abandon();
    }
    save.pieces.push_back(*piece);
    save.bytes += piece->size();
    if (!r.params.getBool("end").value_or(false)) return answer(true);
    gs::Bytes whole;
    whole.reserve(save.bytes);
    for (const gs::Bytes& p : save.pieces) whole.insert(whole.end(), p.begin(), p.end());
    saves->erase(r.userId);
    if (unitOffsets(whole).size() != static_cast<std::size_t>(*l)) return answer(false);
    // Handled queued action messages go with the save that confirms them.
    if (const auto* handled = r.params.getLongArray("amd")) {
      for (auto id : *handled) store.erase("actionMessage." + r.userName, actionMessageKey(id));
    }
    gs::Bytes state = expandUnchangedLists(store.get("state", r.userName), whole);
    settleSavedLevel(server, r.userName, state);
    store.put("state", r.userName, settleSavedItems(server, r.userName, settleSavedMoney(server, r.userName, state)));
    server.log("state of " + r.userName + " saved (" + std::to_string(*l) + " fields)");
    answer(true);
  });

  // State load in pieces of "s" units; the empty piece after the last ends it and carries the account's
  // fields and a fresh session token bound to the account name.
  server.onRequest(ACTION_LOAD_STATE, [&server](const Request& r) {
    auto n = r.params.getShort("n");
    auto s = r.params.getInt("s");
    const std::string* account = r.params.getText("userId");
    auto refuse = [](const Request::Later& to) {
      to.reply(gs::Object().putShort("a", ACTION_LOAD_STATE).putInt("status", 2));
    };
    if (!n || !s || *s <= 0 || *n < 0 || !account || account->empty()) return refuse(r.later());
    auto answer = [&server, account = *account, n = *n, s = *s](const Request::Later& to) {
      gs::Bytes state = withKeptTackleLevel(server.store(), account, server.store().get("state", account).value_or(gs::Bytes{}));
      auto at = unitOffsets(state);
      gs::Bytes piece = pieceOf(state, at, static_cast<std::size_t>(n), static_cast<std::size_t>(s));
      gs::Object a;
      a.putShort("a", ACTION_LOAD_STATE).putBytes("res", piece).putInt("l", static_cast<std::int32_t>(at.size()));
      if (piece.empty()) {
        a.putBool("nn", server.store().get("noAds", account).has_value());
        a.putText("id", account);
        a.putBytes("req", server.issueSessionToken(account));
      }
      to.reply(std::move(a));
    };
    // A world session reads its own state; a pre-login session needs the account's credential.
    if (!r.preLogin) return *account == r.userName ? answer(r.later()) : refuse(r.later());
    if (!hasCredential(server.store(), *account)) return refuse(r.later());
    const std::string* pw = r.params.getText("password");
    server.checkCredential(r, *account, pw ? *pw : std::string(),
                           [to = r.later(), account = *account, answer, refuse](bool ok) {
                             if (!ok) return refuse(to);
                             to.signIn(account);
                             answer(to);
                           });
  });
}

}  // namespace servers::game
