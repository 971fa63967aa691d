// Answers between players, kept in memory for the run (server thread only). Who may do what is read from
// these records and from the session's own name, never from names the request body claims.

#include "gameserver_server/SocialHandlers.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FeatureRecords.h"
#include "BuiltinHandlers.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"
#include "gameserver_server/LootHandlers.h"
#include "gameserver_server/Store.h"
#include "gswire/Codec.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>

namespace servers::game {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t ADD_FRIEND = 1;    // queued action messages: a friend to add,
constexpr std::int32_t INBOX_ALERT = 3;   // the HUD's phone blinks
constexpr std::int32_t PICKUP_ITEM = 5;
constexpr std::int32_t LOSE_PRIZE_FIGHT = 6, WIN_PRIZE_FIGHT = 7;  // a prize fight's result

std::int64_t wallMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The ids of the player's queued action messages of that type.
std::vector<std::string> queuedOfType(const Store& store, const std::string& user, std::int32_t type) {
  std::vector<std::string> ids;
  const std::string scope = "actionMessage." + user;
  for (const std::string& key : store.keys(scope)) {
    auto stored = store.get(scope, key);
    if (!stored) continue;
    auto m = gs::decodePayload(*stored);
    if (m.ok() && m.object->getInt("type").value_or(0) == type) ids.push_back(key);
  }
  return ids;
}

struct Message {
  std::string id, from, subject, date;
  std::int32_t kind = 1;
  bool read = false;
  std::string variable, body;
  Clock::time_point at;  // when it arrived, on the server's clock
  // Deleted from the player's view but still answerable: the client deletes a duel, trade or party
  // request before it accepts it.
  bool hidden = false;
  std::int32_t fromSession = 0;  // a trade request's: the sender's session then
};

struct Member {
  bool admin = false;
  bool coLeader = false;
};

struct Clan {
  std::string owner, description;
  std::int32_t beatdowns = 0, wins = 0;
  std::map<std::string, Member> members;
  std::string warRoom;  // empty when not at war
  std::set<std::string> challengers;  // clans whose war request is open
};

// A clan war: its fighters are the members who set out for it (request 65), each in or out of it (beaten
// there, left the war room, or its session there ended); the beat-downs each clan scored in it.
struct WarFighter {
  std::string clan;
  std::int32_t session = 0;  // the session it was seen with in the war room
  bool arrived = false, out = false;
};
struct War {
  std::string room, map, challenger, challenged;
  Clock::time_point ends;
  std::map<std::string, WarFighter> fighters;
  std::map<std::string, std::int32_t> beatdowns;  // by clan
};

struct Bet {
  std::string on;
  std::int64_t amount = 0;
};
struct Duel {
  std::string id, a, b, room;
  std::set<std::string> shownUp;
  std::map<std::int32_t, std::string> fighterSessions;  // the sessions the fighters showed up in the rink with
  std::int32_t bets1 = 0, bets2 = 0;
  std::map<std::string, Bet> bets;  // by bettor
};

struct Tournament {
  std::string name;
  std::int32_t maxPlayers = 0, fee = 0, minLvl = 0, maxLvl = 0;
  std::string currency;      // the server's own name ("$", "Tags", "VIPs")
  std::string currencyText;  // as the client's drop-down names it
  bool isPrivate = false, noSpec = false, started = false;
  std::vector<std::string> participants;
  std::set<std::string> invited;
};

struct Post {
  std::string author, content, date;
  bool junk = false;
};
struct Topic {
  std::string title, author, date;
  std::int64_t creationDate = 0;
  std::vector<Post> posts;
};

struct Bounty {
  std::string placer, reason, sn, name;
  std::int32_t count = 0;
};

struct TradeItem {
  std::string id, name, seller;
  std::int32_t count = 0;
  // VIP tokens or name tags the seller was paid into its wallet ("VIPs", "Tags"), not held as items: the
  // entry moves money, checked against the wallet at the swap. Empty for an item.
  std::string wallet;
};
// What a seller has put into the trade from its wallet in that currency.
std::int64_t walletStake(const std::vector<TradeItem>& items, const std::string& seller, const std::string& wallet) {
  std::int64_t n = 0;
  for (const TradeItem& i : items)
    if (i.seller == seller && i.wallet == wallet) n += i.count;
  return n;
}
struct Trade {
  std::string a, b;
  std::int32_t aId = 0, bId = 0;  // their sessions: a trade ends with either
  std::int32_t modCount = 1;
  bool over = false;
  std::set<std::string> joined, committed;
  std::vector<TradeItem> items;
  Clock::time_point ends;
};

constexpr std::size_t MAX_INBOX_MESSAGES = 200;
constexpr std::size_t MAX_TRADE_ENTRIES = 64;
constexpr std::chrono::minutes TRADE_DURATION{5};
constexpr std::chrono::minutes PRIZE_FIGHT_LENGTH{3};  // as long as the fighters' own timer runs

// Over, and its entries free again.
void endTrade(GameServer& server, Trade& t) {
  for (const TradeItem& i : t.items)
    if (i.wallet.empty()) records::unlockFromTrade(server.store(), i.seller, i.id);
  t.over = true;
  ++t.modCount;
}
constexpr std::size_t MAX_SUBJECT_BYTES = 256;
// A letter's body holds up to 15000 UTF-16 units; four bytes each at most.
constexpr std::size_t MAX_BODY_BYTES = 60000;
constexpr std::size_t MAX_BIO_BYTES = 1000;
constexpr std::size_t MAX_MUTES = 10000;

// Cuts a text to at most `bytes` bytes without leaving half a character at its end.
void cutUtf8(std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return;
  std::size_t at = bytes;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  text.resize(at);
}

struct State {
  std::uint64_t next = 1;
  std::map<std::string, std::vector<Message>> inbox;
  std::map<std::string, std::set<std::string>> friends;
  std::map<std::string, std::array<std::int32_t, 2>> preferences;  // "user|friend"
  std::map<std::string, Clan> clans;
  std::map<std::string, std::string> clanOf;
  std::map<std::string, Clock::time_point> lastBeatdown;  // victim -> when it last counted
  std::map<std::string, War> wars;                        // by war room
  std::map<std::string, Duel> duels;
  struct PrizeFight {
    std::string opponent;
    Clock::time_point started;
  };
  std::map<std::string, PrizeFight> prizeFights;  // by fighter, both ways
  std::map<std::string, Tournament> tournaments;
  std::map<std::string, std::vector<Topic>> forum;
  std::map<std::string, Bounty> bounties;
  std::map<std::string, std::shared_ptr<Trade>> trades;
  std::map<std::string, std::vector<gs::Object>> queuedData;  // per user, answered by 9999
  std::map<std::string, std::size_t> queuedHandedOut;         // how many of them the last 9999 carried
  std::map<std::string, std::string> lastRoom;
  std::set<std::string> muted, reported;

  std::string newId(std::string_view prefix) { return std::string(prefix) + std::to_string(next++); }

  // Topic creation dates: milliseconds of the wall clock, kept unique.
  std::int64_t lastCreationDate = 0;
  std::int64_t newCreationDate() {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
    lastCreationDate = std::max(now, lastCreationDate + 1);
    return lastCreationDate;
  }
  // The topic a key ("<title>_<creation date>") names, with its category.
  std::pair<std::string, Topic*> topicByKey(const std::string& key) {
    for (auto& [category, topics] : forum)
      for (Topic& t : topics)
        if (t.title + "_" + std::to_string(t.creationDate) == key) return {category, &t};
    return {std::string(), nullptr};
  }

  void deliver(GameServer& server, const std::string& to, std::int32_t kind, std::string from, std::string subject,
               std::string variable = {}, std::string body = {}) {
    Message m;
    m.id = newId("m");
    m.at = server.now();
    m.from = std::move(from);
    m.subject = std::move(subject);
    m.date = "now";
    m.kind = kind;
    m.variable = std::move(variable);
    m.body = std::move(body);
    cutUtf8(m.subject, MAX_SUBJECT_BYTES);
    cutUtf8(m.body, MAX_BODY_BYTES);
    cutUtf8(m.variable, MAX_SUBJECT_BYTES);
    auto& box = inbox[to];
    // A full inbox loses its oldest message, so no sender can make the server keep without end.
    if (box.size() >= MAX_INBOX_MESSAGES) box.erase(box.begin());
    box.push_back(std::move(m));
    // One alert waits at a time: alone in the queue it lights the phone, and opening the inbox takes it. While
    // it waits the client has been told already.
    if (queuedOfType(server.store(), to, INBOX_ALERT).empty()) server.queueActionMessage(to, INBOX_ALERT, "inbox");
  }

  // The newest unread message of that kind from that sender; none when there is none (or too old).
  Message* findMessage(const GameServer& server, const std::string& user, std::int32_t kind, const std::string& from,
                       std::chrono::seconds maxAge = std::chrono::hours(24)) {
    auto& box = inbox[user];
    const Clock::time_point now = server.now();
    for (auto it = box.rbegin(); it != box.rend(); ++it) {
      if (it->kind == kind && it->from == from && now - it->at < maxAge) return &*it;
    }
    return nullptr;
  }
  void dropMessage(const std::string& user, const Message* m) {
    auto& box = inbox[user];
    box.erase(std::remove_if(box.begin(), box.end(), [&](const Message& x) { return &x == m; }), box.end());
  }

  // The bounty on target leaves the list; its reward goes to `to`, the hunter who claimed it.
  void endBounty(GameServer& server, const std::string& target, const std::string& to) {
    auto it = bounties.find(target);
    if (it == bounties.end()) return;
    const Bounty b = it->second;
    bounties.erase(it);
    server.store().erase("bounty", target);
    records::giveItem(server.store(), to, b.sn, b.name, records::itemCount(server.store(), to, b.sn) + b.count);
    // Name tags and VIP tokens join the wallet (giveItem) and the client's own stack of them.
    if (auto wallet = records::walletOf(b.name)) feature::queueCurrencyChange(server, to, *wallet, b.count);
    else server.queueActionMessage(to, PICKUP_ITEM, b.name + "|" + std::to_string(b.count) + "|" + records::itemRecord(b.sn, b.count));
  }

  Clan* clanOfUser(const std::string& user) {
    auto it = clanOf.find(user);
    if (it == clanOf.end()) return nullptr;
    auto c = clans.find(it->second);
    return c == clans.end() ? nullptr : &c->second;
  }
  bool isLeader(const std::string& user, const std::string& clan) {
    auto c = clans.find(clan);
    return c != clans.end() && c->second.owner == user;
  }
  bool isLeaderOrCo(const std::string& user, const std::string& clan) {
    auto c = clans.find(clan);
    if (c == clans.end()) return false;
    auto m = c->second.members.find(user);
    return c->second.owner == user || (m != c->second.members.end() && m->second.coLeader);
  }
  std::int32_t onlineMembers(const GameServer& server, const std::string& clan) {
    auto c = clans.find(clan);
    if (c == clans.end()) return 0;
    std::int32_t n = 0;
    for (const auto& [member, _] : c->second.members) n += server.userVariables(member).has_value();
    return n;
  }
  // Invitations come from the clan's administrators (the leader is one).
  bool mayInvite(const std::string& user, const std::string& clan) {
    auto c = clans.find(clan);
    if (c == clans.end()) return false;
    auto m = c->second.members.find(user);
    return c->second.owner == user || (m != c->second.members.end() && m->second.admin);
  }
};

std::string text(const Request& r, std::string_view key) {
  const std::string* t = r.params.getText(key);
  return t ? *t : std::string();
}

gs::Object reply(std::int16_t code) { return gs::Object().putShort("a", code); }

constexpr std::size_t PAGE = 10;
constexpr std::int32_t MIN_WAR_MEMBERS = 1;
constexpr std::int32_t DONE_CLANWAR = 8;
// What each fighter of a clan war puts at stake: the name tags a client wants to see before it goes to war.
constexpr std::int32_t WAR_STAKE_TAGS = 10;
constexpr auto WAR_DURATION = std::chrono::minutes(15);
// The room a war's fighters meet in, as their clients name it.
std::string warRoomName(const std::string& room) { return "ClanWar_" + room; }
constexpr const char* CLAN_BADGE = "Clan Badge";
// The item whose screen founds a clan; founding keeps it (the same screen later edits the clan).
constexpr const char* CLAN_MASTER = "Clan Master";
// Bytes the server keeps of a clan's name and description.
constexpr std::size_t MAX_CLAN_NAME = 40;
constexpr std::size_t MAX_CLAN_DESCRIPTION = 2000;
constexpr std::int32_t MIN_BOUNTY_COUNT = 1;
constexpr std::int32_t MAX_TOURNAMENT_PLAYERS = 64;
// So that the prize (fee times participants) stays a 32-bit number.
constexpr std::int32_t MAX_TOURNAMENT_FEE = 2'000'000'000 / MAX_TOURNAMENT_PLAYERS;

// The create screen's currency texts, and the server's own names, to the server's names.
std::optional<std::string> tournamentCurrency(std::string_view text) {
  if (text == "Lunch Money" || text == "$") return std::string("$");
  if (text == "Name Tag" || text == "Tags") return std::string("Tags");
  if (text == "VIP Token" || text == "VIPs") return std::string("VIPs");
  return std::nullopt;
}


// The wallet a stack of the player's name tags or VIP tokens stands for, by the stack's serial
// ("<player>,<id>,<kind>"); none for any other serial.
std::optional<std::string> walletStackOf(std::string_view sn, std::string_view user) {
  const auto parts = feature::split(sn, ',');
  if (parts.size() != 3 || parts[0] != user || parts[1].empty()) return std::nullopt;
  return records::walletOf(parts[2]);
}

bool knownAccount(GameServer& server, const State& st, const std::string& name) {
  return !name.empty() && (feature::getText(server.store(), "accounts", name).has_value() || st.clanOf.count(name) ||
                           st.inbox.count(name) || st.lastRoom.count(name));
}

// ---- clan wars

// Up to `most` of the player's name tags: from its wallet first, then from the tags it holds as items.
std::int32_t takeTags(Store& store, const std::string& user, std::int32_t most) {
  const std::int64_t wallet = records::money(store, user, "Tags");
  const auto fromWallet = static_cast<std::int32_t>(std::clamp<std::int64_t>(wallet, 0, most));
  if (fromWallet > 0) records::setMoney(store, user, "Tags", wallet - fromWallet);
  return fromWallet + records::takeHeld(store, user, "Name Tag", most - fromWallet);
}

// The war is over. Each fighter of the losing clan gives up its stake (what it has of it), and the winning
// clan's fighters share it (the first by name take what does not divide evenly); a draw moves nothing.
// Every fighter is told its result, the winner counts a win, and both clans may go to war again. Room and
// winner are copies: callers may name them from the war that goes here.
void settleWar(GameServer& server, State& st, std::string room, std::string winner, const std::string& why) {
  auto it = st.wars.find(room);
  if (it == st.wars.end()) return;
  const War war = std::move(it->second);
  st.wars.erase(it);
  for (const std::string& name : {war.challenger, war.challenged})
    if (auto c = st.clans.find(name); c != st.clans.end() && c->second.warRoom == room) c->second.warRoom.clear();
  std::map<std::string, std::int64_t> change;
  std::vector<std::string> winners;
  std::int64_t pool = 0;
  for (const auto& [name, f] : war.fighters) {
    change[name] = 0;
    if (winner.empty()) continue;
    if (f.clan == winner) {
      winners.push_back(name);
    } else {
      const std::int32_t paid = takeTags(server.store(), name, WAR_STAKE_TAGS);
      pool += paid;
      change[name] = -paid;
    }
  }
  for (std::size_t i = 0; i < winners.size(); ++i) {
    const auto n = static_cast<std::int64_t>(winners.size());
    const std::int64_t share = pool / n + (static_cast<std::int64_t>(i) < pool % n ? 1 : 0);
    records::setMoney(server.store(), winners[i], "Tags", records::money(server.store(), winners[i], "Tags") + share);
    change[winners[i]] = share;
  }
  std::string told;
  for (const auto& [name, delta] : change) {
    feature::queueCurrencyChange(server, name, "Tags", delta, DONE_CLANWAR);
    told += " " + escapeForLog(name) + " " + std::to_string(delta);
  }
  if (auto c = st.clans.find(winner); !winner.empty() && c != st.clans.end()) c->second.wins += 1;
  server.log("clan war " + room + " of " + war.challenger + " and " + war.challenged +
             (winner.empty() ? " ends in a draw" : " won by " + winner) + " (" + why + "); name tags:" +
             (told.empty() ? " nobody" : told));
}

// Settles each war that is decided: both clans have had a fighter in its room and one of them has none left
// there, or its time is up. The clan with more fighters still in wins, else the one with more beat-downs.
void decideWars(GameServer& server, State& st) {
  struct Outcome {
    std::string room, winner, why;
  };
  std::vector<Outcome> over;
  const auto now = server.now();
  for (const auto& [room, war] : st.wars) {
    std::map<std::string, std::int32_t> in, came;
    for (const auto& [_, f] : war.fighters) {
      came[f.clan] += f.arrived;
      in[f.clan] += f.arrived && !f.out;
    }
    const std::string &a = war.challenger, &b = war.challenged;
    const bool emptied = came[a] > 0 && came[b] > 0 && (in[a] == 0 || in[b] == 0);
    if (!emptied && now < war.ends) continue;
    const auto& beatdowns = war.beatdowns;  // a lambda may not capture a structured binding on every compiler
    auto scored = [&](const std::string& clan) {
      auto at = beatdowns.find(clan);
      return at == beatdowns.end() ? 0 : at->second;
    };
    std::string winner = in[a] > in[b] ? a : in[b] > in[a] ? b : scored(a) > scored(b) ? a : scored(b) > scored(a) ? b : "";
    over.push_back({room, winner, emptied ? "a clan has no fighter left in it" : "time is up"});
  }
  for (const Outcome& o : over) settleWar(server, st, o.room, o.winner, o.why);
}

// Where a war's fighter is: seen in its war's room it has arrived; seen in another room after that, it left.
void noteWarRoom(GameServer& server, State& st, const Request& r) {
  for (auto& [room, war] : st.wars) {
    auto f = war.fighters.find(r.userName);
    if (f == war.fighters.end() || f->second.out) continue;
    if (r.roomName == warRoomName(room)) {
      f->second.arrived = true;
      f->second.session = r.userId;
    } else if (f->second.arrived) {
      f->second.out = true;
      server.log("clan war " + room + ": " + escapeForLog(r.userName) + " left");
    }
  }
  decideWars(server, st);
}

// ---- forum rules
constexpr const char* FORUM_CATEGORIES = "forumCategory";
constexpr const char* GAME_MASTER = "ZEL Playworks";
constexpr std::size_t MIN_POST_CHARS = 3;
constexpr std::size_t MAX_TOPICS_PER_CATEGORY = 500;
constexpr std::size_t MAX_POSTS_PER_TOPIC = 500;

std::size_t pageStart(const Request& r) {
  const std::int32_t page = r.params.getInt("pageNumber").value_or(0);
  return page < 0 ? std::size_t(-1) / 2 : std::size_t(page) * PAGE;
}

bool isStaff(const Store& store, std::string_view user) {
  auto level = feature::getText(store, "adminLevel", user);
  return level && (*level == "-1" || *level == "-5");
}

bool mayPostIn(const Store& store, std::string_view user, std::string_view category) {
  return (category != "News" && category != "FAQ") || isStaff(store, user);
}

bool takesGameMastersName(std::string_view name) {
  std::string folded;
  for (unsigned char c : name)
    if (!std::isspace(c)) folded.push_back(static_cast<char>(std::tolower(c)));
  return folded == "zelplayworks";
}

std::string forumDate() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", &tm);
  return out;
}

// What a player's last saved state tells others: its about text, statistics and look.
struct Profile {
  std::string bio, characterSettings;
  std::int32_t level = 0, tier = 0, life = 0, energy = 0, strength = 0, beatdowns = 0;
  bool prizeFighter = false;
  std::optional<std::string> equipped;  // the worn items' names, "a,b,"
};

Profile profileOf(const Store& store, const std::string& user) {
  Profile p;
  const auto saved = store.get("state", user);
  if (!saved) return p;
  const auto state = nlohmann::json::parse(saved->begin(), saved->end(), nullptr, false);
  if (!state.is_object()) return p;
  auto textOf = [&](const char* key) {
    auto it = state.find(key);
    return it != state.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto number = [&](const char* key) {
    auto it = state.find(key);
    if (it == state.end() || !it->is_number()) return std::int32_t{0};
    const double v = it->get<double>();
    return v > 0 && v < 2e9 ? static_cast<std::int32_t>(v) : std::int32_t{0};
  };
  p.bio = textOf("bio");
  p.characterSettings = textOf("characterSettings");
  p.level = number("level");
  p.tier = number("tier");
  p.life = number("maxLife");
  p.energy = number("maxEnergy");
  p.strength = number("strength");
  p.beatdowns = number("beatDowns");
  p.prizeFighter = number("isPrizeFighter") == 1;
  if (state.contains("savedItemList") && state.contains("savedEquippedList")) {
    const auto names = feature::split(textOf("savedItemList"), ',');
    std::string worn;
    for (const std::string& entry : feature::split(textOf("savedEquippedList"), ',')) {
      char* end = nullptr;
      const long at = std::strtol(entry.c_str(), &end, 10);
      if (entry.empty() || *end || at < 0 || static_cast<std::size_t>(at) >= names.size()) continue;
      worn += names[static_cast<std::size_t>(at)] + ",";
    }
    p.equipped = worn;
  }
  return p;
}

void registerFriends(GameServer& server, std::shared_ptr<State> st) {
  server.onRequest(23, [st, &server](const Request& r) {
    std::string to = text(r, "toId");
    const bool ok = to != r.userName && knownAccount(server, *st, to) && !st->friends[r.userName].count(to);
    // One open request per pair: asking again while it waits adds no second letter.
    if (ok && !st->findMessage(server, to, 2, r.userName)) st->deliver(server, to, 2, r.userName, "friendRequest");
    r.reply(reply(23).putBool("status", ok));
  });
  server.onRequest(24, [st, &server](const Request& r) {
    std::string from = text(r, "toId");
    // Only a friend request that player really sent makes a friendship.
    Message* m = st->findMessage(server, r.userName, 2, from);
    bool ok = m != nullptr;
    if (ok) {
      st->dropMessage(r.userName, m);
      st->friends[r.userName].insert(from);
      st->friends[from].insert(r.userName);
      // The asker's client adds the new friend when it next applies its queued messages.
      server.queueActionMessage(from, ADD_FRIEND, r.userName);
      server.log("friends: " + escapeForLog(from) + " and " + escapeForLog(r.userName));
    }
    r.reply(reply(24).putBool("status", ok));
  });
  server.onRequest(90, [st](const Request& r) {
    std::string other = text(r, "toId");
    st->friends[r.userName].erase(other);
    st->friends[other].erase(r.userName);
    r.reply(reply(90));
  });
  server.onRequest(31, [st](const Request& r) {
    std::vector<std::int32_t> result;
    if (const auto* ids = r.params.getTextArray("friendIds")) {
      for (const auto& id : *ids) {
        auto it = st->preferences.find(r.userName + "|" + id);
        result.push_back(it == st->preferences.end() ? 0 : it->second[0]);
        result.push_back(it == st->preferences.end() ? 0 : it->second[1]);
      }
    }
    r.reply(reply(31).putIntArray("result", result));
  });
  server.onRequest(32, [st, junk = feature::junkMarkHandler(server)](const Request& r) {
    if (!r.params.getText("friendId") && !r.params.getIntArray("preferences")) return junk(r);
    const auto* p = r.params.getIntArray("preferences");
    std::string id = text(r, "friendId");
    if (!p || p->size() != 2 || !st->friends[r.userName].count(id)) return;
    st->preferences[r.userName + "|" + id] = {(*p)[0], (*p)[1]};
  });
  server.onRequest(22, [st, &server](const Request& r) {
    std::string to = text(r, "toId"), subject = text(r, "subject"), body = text(r, "msgBody");
    if (r.params.getBool("isClanMsg").value_or(false)) {
      if (Clan* c = st->clanOfUser(r.userName)) {
        for (const auto& [member, _] : c->members) {
          if (member != r.userName) st->deliver(server, member, 1, r.userName, subject, {}, body);
        }
      }
    } else if (!to.empty() && knownAccount(server, *st, to)) {
      // Only to an account that exists: an inbox is kept for each name written to.
      st->deliver(server, to, 1, r.userName, subject, {}, body);
      server.log("letter from " + r.userName + " to " + to);
    }
    r.reply(reply(22));
  });
  server.onRequest(25, [st, &server](const Request& r) {
    for (const std::string& key : queuedOfType(server.store(), r.userName, INBOX_ALERT))
      server.store().erase("actionMessage." + r.userName, key);
    auto page = r.params.getInt("pageNumber").value_or(0);
    gs::Object a = reply(25);
    std::vector<const Message*> box;
    for (const Message& m : st->inbox[r.userName])
      if (!m.hidden) box.push_back(&m);
    std::size_t from = page < 0 ? box.size() : static_cast<std::size_t>(page) * PAGE;
    for (std::size_t i = from, k = 0; i < box.size() && k < PAGE; ++i, ++k) {
      const Message& m = *box[box.size() - 1 - i];  // newest first
      a.putTextArray(std::to_string(k), {m.id, m.from, m.subject, m.date, std::to_string(m.kind), m.read ? "1" : "0", m.variable});
    }
    r.reply(std::move(a));
  });
  server.onRequest(27, [st](const Request& r) {
    std::string id = text(r, "from");
    gs::Object a = reply(27);
    for (auto& m : st->inbox[r.userName]) {
      if (m.id == id && !m.hidden) {
        m.read = true;
        a.putText("msgBody", m.body);
      }
    }
    r.reply(std::move(a));
  });
  server.onRequest(26, [st](const Request& r) {
    std::string id = text(r, "from");
    auto& box = st->inbox[r.userName];
    for (Message& m : box)
      if (m.id == id && (m.kind == 7 || m.kind == 8 || m.kind == 10)) m.hidden = true;
    box.erase(std::remove_if(box.begin(), box.end(), [&](const Message& m) { return m.id == id && !m.hidden; }), box.end());
    r.reply(reply(26));
  });
  server.onRequest(30, [&server](const Request& r) {
    if (auto range = r.params.getLong("range")) {
      server.store().erase("actionMessage." + r.userName, actionMessageKey(*range));
      // Id 0 is the inbox's own: it clears the alert when the player opens the inbox.
      if (*range == 0)
        for (const std::string& key : queuedOfType(server.store(), r.userName, INBOX_ALERT))
          server.store().erase("actionMessage." + r.userName, key);
    }
    r.reply(reply(30));
  });
  // A player's user data: the staff level in the server's records and the clan membership it keeps.
  server.onRequest(321, [st, &server](const Request& r) {
    const std::string name = text(r, "userName");
    const std::string level = feature::getText(server.store(), "adminLevel", name).value_or("0");
    gs::Object a = reply(321);
    a.putInt("adminLevel", std::atoi(level.c_str()))
        .putInt("questsPassedApproval", records::questsPassedApproval(server.store(), name));
    if (Clan* c = st->clanOfUser(name)) {
      auto m = c->members.find(name);
      a.putText("clan", st->clanOf[name]).putBool("isClanLeader", c->owner == name)
          .putBool("isClanAdmin", m != c->members.end() && m->second.admin)
          .putBool("isCoLeader", m != c->members.end() && m->second.coLeader);
    }
    r.reply(std::move(a));
  });
  server.onRequest(108, [st, &server](const Request& r) {
    std::string name = text(r, "playerName");
    gs::Object a = reply(108);
    // An unknown or deleted account answers no "bio".
    if (!knownAccount(server, *st, name)) return r.reply(std::move(a));
    const Profile p = profileOf(server.store(), name);
    std::string bio = p.bio;
    cutUtf8(bio, MAX_BIO_BYTES);
    a.putText("bio", bio).putInt("level", p.level > 0 ? p.level : records::level(server.store(), name)).putInt("tier", p.tier)
        .putInt("life", p.life).putInt("energy", p.energy).putInt("strength", p.strength).putInt("beatdowns", p.beatdowns)
        .putText("characterSettings", p.characterSettings);
    if (p.equipped) a.putText("equippedList", *p.equipped);
    a.putLongArray("killDieCounts", records::killDieCounts(server.store(), name));
    bool admin = false, leader = false, co = false;
    std::string clan;
    if (Clan* c = st->clanOfUser(name)) {
      clan = st->clanOf[name];
      leader = c->owner == name;
      admin = c->members[name].admin;
      co = c->members[name].coLeader;
    }
    a.putText("clan", clan).putBool("isClanAdmin", admin).putBool("isClanLeader", leader).putBool("isCoLeader", co);
    r.reply(std::move(a));
  });
  // Sending an item moves it out of the sender's own records (and tells the sender's client); applied once
  // per request id. An item in an open trade stays where it is.
  feature::answer(server, 56, [&server](const Request& r) {
    std::string to = text(r, "toId"), sn = text(r, "item");
    // Sending items is for staff: the server's own records must give the sender an admin level.
    const auto level = feature::getText(server.store(), "adminLevel", r.userName);
    if (!level || *level == "0" || level->empty()) return reply(56).putText("err", "notAllowed");
    const std::int32_t count = records::itemCount(server.store(), r.userName, sn);
    if (to.empty() || to == r.userName || sn.empty() || count <= 0) return reply(56).putText("err", "noSuchItem");
    if (records::inOpenTrade(server.store(), r.userName, sn)) return reply(56).putText("err", "inTrade");
    auto name = feature::getText(server.store(), feature::scoped("inv", r.userName), sn);
    std::string kind = name ? feature::split(*name, '|')[0] : std::string();
    records::giveItem(server.store(), r.userName, sn, kind, 0);
    feature::queueItemTaken(server, r.userName, sn, kind, count);
    records::giveItem(server.store(), to, sn, kind, count);
    return reply(56);
  }, true);
  server.onRequest(51, [st, &server](const Request& r) {
    std::string to = text(r, "toId");
    const auto* pos = r.params.getFloatArray("pos");
    auto portal = r.params.getInt("portalId");
    if (to.empty() || !pos || pos->size() != 3 || !portal) return r.reply(reply(51).putInt("error", 1));
    if (!server.sendTo(to, gs::Object().putShort("a", 44))) return r.reply(reply(51).putInt("error", 1));
    std::string variable = text(r, "id") + "," + text(r, "scene") + "," + std::to_string(*portal) + "," +
                           std::to_string((*pos)[0]) + "|" + std::to_string((*pos)[1]) + "|" + std::to_string((*pos)[2]);
    st->deliver(server, to, 5, r.userName, "houseInvite", variable);
    server.log(r.userName + " invites " + to + " to " + text(r, "scene") + " (" + text(r, "id") + ")");
    r.reply(reply(51));
  });
  // Reports and mutes name real accounts only, and what the server keeps of them is bounded.
  server.onRequest(416, [st, &server](const Request& r) {
    std::string target = text(r, "tg");
    if (target != r.userName && knownAccount(server, *st, target) && st->reported.size() < MAX_MUTES)
      st->reported.insert(target);
  });
  server.onRequest(417, [st, &server](const Request& r) {
    std::string target = text(r, "tg");
    if (target != r.userName && knownAccount(server, *st, target) && st->muted.size() < MAX_MUTES)
      st->muted.insert(r.userName + "|" + target);
  });
}

void registerClans(GameServer& server, std::shared_ptr<State> st) {
  server.onRequest(35, [st, &server](const Request& r) {
    std::string name = text(r, "clan");
    if (name.empty() || st->clans.count(name) || st->clanOf.count(r.userName)) return r.reply(reply(35).putInt("res", -1));
    if (name.size() > MAX_CLAN_NAME || text(r, "description").size() > MAX_CLAN_DESCRIPTION) {
      return r.reply(reply(35).putInt("res", -3));
    }
    if (records::heldCount(server.store(), r.userName, CLAN_MASTER) < 1) {
      server.logRefusal(r.userName, "clan", "clan founding of " + r.userName + " refused: holds no " + CLAN_MASTER);
      return r.reply(reply(35).putInt("res", -2));
    }
    Clan& c = st->clans[name];
    c.owner = r.userName;
    c.description = text(r, "description");
    c.members[r.userName] = Member{true, false};
    st->clanOf[r.userName] = name;
    server.log("clan " + name + " founded by " + r.userName);
    r.reply(reply(35).putInt("res", 1));
  });
  // Only the leader edits the clan (the clan screen offers saving to no one else).
  server.onRequest(36, [st](const Request& r) {
    std::string name = text(r, "clan");
    if (!st->isLeader(r.userName, name)) return r.reply(reply(36).putInt("res", -2));
    if (text(r, "description").size() > MAX_CLAN_DESCRIPTION) return r.reply(reply(36).putInt("res", -3));
    st->clans[name].description = text(r, "description");
    r.reply(reply(36).putInt("res", 1));
  });
  server.onRequest(40, [st](const Request& r) {
    auto it = st->clans.find(text(r, "clan"));
    if (it == st->clans.end()) return r.reply(reply(40));
    r.reply(reply(40).putText("owner", it->second.owner).putText("description", it->second.description)
                .putInt("beatdowns", it->second.beatdowns).putInt("wins", it->second.wins));
  });
  server.onRequest(41, [st](const Request& r) {
    std::vector<std::string> names;
    std::vector<bool> admins, cos;
    auto it = st->clans.find(text(r, "clan"));
    auto page = static_cast<std::size_t>(std::max(0, r.params.getInt("pageNumber").value_or(0)));
    if (it != st->clans.end()) {
      std::size_t i = 0;
      for (const auto& [name, m] : it->second.members) {
        if (i++ / PAGE != page) continue;
        names.push_back(name);
        admins.push_back(m.admin);
        cos.push_back(m.coLeader);
      }
    }
    r.reply(reply(41).putTextArray("members", names).putBoolArray("membersAdmin", admins).putBoolArray("membersCoLeader", cos));
  });
  server.onRequest(37, [st, &server](const Request& r) {
    std::string name = text(r, "clan");
    const bool ok = st->isLeader(r.userName, name);
    if (ok) {
      // A clan that goes away loses the war it is in.
      if (auto war = st->wars.find(st->clans[name].warRoom); war != st->wars.end()) {
        const War& w = war->second;
        settleWar(server, *st, w.room, w.challenger == name ? w.challenged : w.challenger, "clan " + name + " deleted");
      }
      for (const auto& [member, _] : st->clans[name].members) st->clanOf.erase(member);
      st->clans.erase(name);
    }
    r.reply(reply(37).putBool("status", ok));
  });
  server.onRequest(39, [st, &server](const Request& r) {
    std::string name = text(r, "clan"), member = text(r, "memberName");
    auto it = st->clans.find(name);
    // Leaving oneself, or the leader removing someone else; the leader cannot be removed.
    const bool self = member == r.userName;
    bool ok = it != st->clans.end() && it->second.owner != member &&
              (self || st->isLeader(r.userName, name)) && it->second.members.erase(member);
    if (ok) {
      st->clanOf.erase(member);
      // A member who leaves drops the badge on its own; one removed by the leader learns of it.
      const std::string badge = "?" + std::string(CLAN_BADGE);
      if (const std::int32_t held = records::itemCount(server.store(), member, badge); held > 0) {
        records::giveItem(server.store(), member, "", CLAN_BADGE, 0);
        if (!self) feature::queueItemTaken(server, member, badge, CLAN_BADGE, held);
      }
    }
    // Leaving a clan one is no longer in (it was deleted, or one was removed) has happened already.
    if (self && !ok) {
      auto own = st->clanOf.find(member);
      ok = own == st->clanOf.end() || own->second != name;
    }
    r.reply(reply(39).putBool("status", ok));
  });
  server.onRequest(43, [st](const Request& r) {
    std::string name = text(r, "clan"), member = text(r, "clanMember");
    const bool ok = st->isLeader(r.userName, name) && st->clans[name].members.count(member) && member != r.userName;
    if (ok) {
      st->clans[name].members[member] = Member{r.params.getBool("isAdmin").value_or(false),
                                               r.params.getBool("isCoLeader").value_or(false)};
    }
    r.reply(reply(43).putBool("status", ok));
  });
  server.onRequest(33, [st, &server](const Request& r) {
    std::string to = text(r, "toId"), name = text(r, "clan");
    const bool ok = st->mayInvite(r.userName, name) && knownAccount(server, *st, to) && !st->clanOf.count(to);
    if (ok && !st->findMessage(server, to, 4, r.userName)) st->deliver(server, to, 4, r.userName, "clanInvite", name);
    r.reply(reply(33).putBool("status", ok));
  });
  server.onRequest(34, [st, &server](const Request& r) {
    std::string inviter = text(r, "toId"), name = text(r, "clan");
    Message* m = st->findMessage(server, r.userName, 4, inviter);
    // The invitation must exist, name that clan, and its sender must still be allowed to invite.
    bool ok = m && m->variable == name && st->mayInvite(inviter, name) && !st->clanOf.count(r.userName);
    if (ok) {
      st->dropMessage(r.userName, m);
      st->clans[name].members[r.userName] = Member{};
      st->clanOf[r.userName] = name;
      server.log("clan " + name + " joined by " + r.userName);
      // A member wears the clan's badge.
      if (records::itemCount(server.store(), r.userName, "?" + std::string(CLAN_BADGE)) < 1) {
        records::giveItem(server.store(), r.userName, "", CLAN_BADGE, 1);
        server.queueActionMessage(r.userName, PICKUP_ITEM, std::string(CLAN_BADGE) + "|1");
      }
    }
    r.reply(reply(34).putBool("status", ok));
  });
  // A clan's own members learn how many of them are online; others learn nothing.
  server.onRequest(67, [st, &server](const Request& r) {
    const std::string name = text(r, "clan");
    auto own = st->clanOf.find(r.userName);
    const bool member = own != st->clanOf.end() && own->second == name;
    const std::int32_t count = member ? st->onlineMembers(server, name) : 0;
    r.reply(reply(67).putInt("count", count).putInt("minCount", MIN_WAR_MEMBERS));
  });
  server.onRequest(45, [st](const Request& r) {
    std::vector<std::string> names, scores;
    std::vector<std::int32_t> beatdowns, wins;
    for (const auto& [name, c] : st->clans) {
      names.push_back(name);
      scores.push_back(std::to_string(c.beatdowns + 10 * c.wins));
      beatdowns.push_back(c.beatdowns);
      wins.push_back(c.wins);
    }
    r.reply(reply(45).putTextArray("clans", names).putTextArray("scores", scores).putIntArray("beatdowns", beatdowns)
                .putIntArray("wins", wins));
  });
  // A beat-down counts for the reporter's own clan only, once per victim within the window, and never
  // for a player of the same clan. Clients report those of a war here as well; the war's own count of the
  // deaths in its room only decides the war, so it never adds to the clan's score a second time.
  server.onRequest(42, [st, &server](const Request& r) {
    std::string clan = text(r, "clan"), victim = text(r, "victim");
    auto own = st->clanOf.find(r.userName);
    if (own == st->clanOf.end() || own->second != clan || victim.empty() || victim == r.userName) return;
    if (auto v = st->clanOf.find(victim); v != st->clanOf.end() && v->second == clan) return;
    if (r.params.getInt("beatdowns") != 1 || r.params.getInt("wins") != 0) return;
    auto now = server.now();
    auto last = st->lastBeatdown.find(victim);
    if (last != st->lastBeatdown.end() &&
        now - last->second < std::chrono::duration<double>(CLAN_KILL_DEDUP_SECONDS)) {
      return;
    }
    st->lastBeatdown[victim] = now;
    st->clans[clan].beatdowns += 1;
  });
  server.onRequest(68, [st, &server](const Request& r) {
    decideWars(server, *st);
    std::vector<std::string> names;
    std::string own = st->clanOf.count(r.userName) ? st->clanOf[r.userName] : std::string();
    for (const auto& [name, c] : st->clans) {
      if (name != own && c.warRoom.empty()) names.push_back(name);
    }
    r.reply(reply(68).putTextArray("clans", names));
  });
  server.onRequest(69, [st, &server](const Request& r) {
    decideWars(server, *st);
    std::string mine = text(r, "myClan"), other = text(r, "clan"), map = text(r, "map");
    if (!st->isLeaderOrCo(r.userName, mine) || !st->clans.count(other) || other == mine) {
      return r.reply(reply(69).putInt("err", 1));
    }
    Clan& a = st->clans[mine];
    Clan& b = st->clans[other];
    if (!a.warRoom.empty()) return r.reply(reply(69).putInt("err", 1));
    if (!b.warRoom.empty()) return r.reply(reply(69).putInt("err", 2));
    if (st->onlineMembers(server, mine) < MIN_WAR_MEMBERS) return r.reply(reply(69).putInt("err", 3));
    if (static_cast<std::int32_t>(b.members.size()) < MIN_WAR_MEMBERS) return r.reply(reply(69).putInt("err", 4));
    b.challengers.insert(mine);
    // One waiting challenge per sender in the other leader's inbox, however often it is sent.
    if (!st->findMessage(server, b.owner, 12, r.userName))
      st->deliver(server, b.owner, 12, r.userName, "clanWar", mine + "," + map);
    server.log("clan " + mine + " challenges clan " + other);
    r.reply(reply(69));
  });
  server.onRequest(63, [st, &server](const Request& r) {
    decideWars(server, *st);
    std::string cc = text(r, "cc"), ac = text(r, "ac"), map = text(r, "map");
    if (text(r, "inviter") != r.userName || !st->isLeaderOrCo(r.userName, ac) || !st->clans.count(cc) ||
        !st->clans[ac].challengers.count(cc)) {
      return r.reply(reply(63).putInt("err", 6));
    }
    Clan& a = st->clans[ac];
    Clan& c = st->clans[cc];
    if (!a.warRoom.empty()) return r.reply(reply(63).putInt("err", 1));
    if (!c.warRoom.empty()) return r.reply(reply(63).putInt("err", 2));
    if (static_cast<std::int32_t>(c.members.size()) < MIN_WAR_MEMBERS) return r.reply(reply(63).putInt("err", 4));
    if (map.empty()) map = "ClanWarMap";
    std::string room = st->newId("war_");
    a.warRoom = c.warRoom = room;
    a.challengers.erase(cc);
    st->wars[room] = War{room, map, cc, ac, server.now() + WAR_DURATION, {}, {}};
    server.log("clan war of " + cc + " and " + ac + " in " + room);
    for (Clan* clan : {&a, &c}) {
      for (const auto& [member, _] : clan->members) {
        if (member != r.userName) st->deliver(server, member, 5, r.userName, "clanWar", map + "," + room + ",war");
      }
    }
    r.reply(reply(63).putText("loc", map + "," + room));
  });
  server.onRequest(64, [st, &server](const Request& r) {
    decideWars(server, *st);
    std::string room = text(r, "loc");
    bool on = false;
    for (const auto& [_, c] : st->clans) on = on || (!room.empty() && c.warRoom == room);
    r.reply(reply(64).putBool("on", on));
  });
  // A member setting out for a war of its clan is one of its fighters, once: one beaten or gone stays out.
  server.onRequest(65, [st, &server](const Request& r) {
    decideWars(server, *st);
    const std::string room = text(r, "loc");
    auto war = st->wars.find(room);
    auto own = st->clanOf.find(r.userName);
    if (war == st->wars.end() || own == st->clanOf.end() ||
        (own->second != war->second.challenger && own->second != war->second.challenged)) {
      return server.logRefusal(r.userName, "war", "war room " + room + " refused to " + r.userName + ": no war of its clan");
    }
    if (!war->second.fighters.emplace(r.userName, WarFighter{own->second}).second) return;
    server.log("clan war " + room + ": " + escapeForLog(r.userName) + " fights for " + own->second);
  });
  // A war whose time is up ends then, whether anyone asks about it or not.
  server.onTick([st, &server] { decideWars(server, *st); });
  // A fighter whose session in the war room ends has left the war.
  server.onSessionEnd([st, &server](std::int32_t session) {
    for (auto& [room, war] : st->wars)
      for (auto& [name, f] : war.fighters)
        if (f.arrived && !f.out && f.session == session) {
          f.out = true;
          server.log("clan war " + room + ": " + escapeForLog(name) + " left");
        }
    decideWars(server, *st);
  });
}

void settleDuel(GameServer& server, const Duel& d, const std::string& winner);

void registerDuels(GameServer& server, std::shared_ptr<State> st) {
  // A fighter whose session in the rink ends has left the duel: the other wins it, bets and all.
  server.onSessionEnd([st, &server](std::int32_t session) {
    for (auto it = st->duels.begin(); it != st->duels.end(); ++it) {
      Duel& d = it->second;
      auto fighter = d.fighterSessions.find(session);
      if (fighter == d.fighterSessions.end()) continue;
      const std::string left = fighter->second, winner = left == d.a ? d.b : d.a;
      server.log("duel " + d.id + ": " + escapeForLog(left) + " left the rink");
      settleDuel(server, d, winner);
      records::addFight(server.store(), winner, left, "duel_", wallMillis());
      st->duels.erase(it);
      return;
    }
  });
  server.onRequest(109, [st, &server](const Request& r) {
    std::string to = text(r, "toId");
    if (!to.empty() && to != r.userName) st->deliver(server, to, 7, r.userName, "duel");
  });
  server.onRequest(110, [st, &server](const Request& r) {
    std::string from = text(r, "fromId");
    // A challenge that player made, not older than five minutes, between two players not already duelling.
    Message* m = st->findMessage(server, r.userName, 7, from, std::chrono::minutes(5));
    bool busy = false;
    for (const auto& [_, d] : st->duels) busy = busy || d.a == from || d.b == from || d.a == r.userName || d.b == r.userName;
    if (!m || busy) return r.reply(reply(110).putBool("good", false));
    st->dropMessage(r.userName, m);
    Duel d;
    d.id = st->newId("d");
    d.a = from;
    d.b = r.userName;
    // The rink tells its two fighters apart by the room's name.
    d.room = "FightRink_" + d.a + "_" + d.b;
    st->duels[d.id] = d;
    server.log("duel " + d.id + " of " + escapeForLog(d.a) + " and " + escapeForLog(d.b));
    r.reply(reply(110).putBool("good", true));
    for (const std::string& p : {d.a, d.b}) {
      server.sendTo(p, reply(111).putText("map", "FightRink").putText("dim", d.room).putInt("delay", 1).putBool("closeUI", true));
    }
  });
  server.onRequest(115, [st](const Request& r) {
    gs::Object a = reply(115);
    int i = 0;
    for (const auto& [id, d] : st->duels) a.putTextArray(std::to_string(i++), {id, d.a, d.b});
    r.reply(std::move(a));
  });
  server.onRequest(113, [st](const Request& r) {
    auto it = st->duels.find(text(r, "sessionId"));
    if (it == st->duels.end()) return r.reply(reply(113).putTextArray("dim", {"duelOver"}));
    r.reply(reply(113).putTextArray("dim", {"FightRink", it->second.room}));
  });
  server.onRequest(112, [st](const Request& r) {
    for (auto& [_, d] : st->duels) {
      if (d.a != r.userName && d.b != r.userName) continue;
      d.shownUp.insert(r.userName);
      d.fighterSessions[r.userId] = r.userName;
      return r.reply(reply(112).putInt("res", d.shownUp.size() == 2 ? 1 : 0));
    }
    r.reply(reply(112).putInt("res", -1));
  });
  server.onRequest(114, [](const Request&) {});
  server.onRequest(454, [st](const Request& r) {
    auto it = st->duels.find(text(r, "id"));
    if (it == st->duels.end()) return r.reply(reply(454).putInt("bettings1", 0).putInt("bettings2", 0));
    r.reply(reply(454).putInt("bettings1", it->second.bets1).putInt("bettings2", it->second.bets2));
  });
  // A bet: on one of the two duellists, by someone else, once, of at least the least bet the duel screen takes,
  // paid in VIP tokens the bettor has.
  server.onRequest(453, [st, &server](const Request& r) {
    constexpr std::int32_t LEAST_BET = 100;
    auto it = st->duels.find(text(r, "id"));
    auto amount = r.params.getInt("amount");
    std::string on = text(r, "bettingOn");
    if (it == st->duels.end() || !amount || *amount < LEAST_BET) return;
    Duel& d = it->second;
    if (r.userName == d.a || r.userName == d.b || (on != d.a && on != d.b) || d.bets.count(r.userName)) return;
    const std::int64_t vips = records::money(server.store(), r.userName, "VIPs");
    if (vips < *amount) return;
    records::setMoney(server.store(), r.userName, "VIPs", vips - *amount);
    feature::queueCurrencyChange(server, r.userName, "VIPs", -std::int64_t(*amount));
    d.bets[r.userName] = Bet{on, *amount};
    (on == d.a ? d.bets1 : d.bets2) += *amount;
    server.log("bet of " + escapeForLog(r.userName) + " on " + escapeForLog(on) + " in duel " + d.id + ": " +
               std::to_string(*amount) + " VIPs");
  });
}

// A tournament's ring: its scene, and the room the host's tournament meets in there.
constexpr const char* TOURNAMENT_SCENE = "TournamentRink";
std::string tournamentRoom(const Tournament& t) { return std::string(TOURNAMENT_SCENE) + "_" + t.name; }
void sendToRing(GameServer& server, const Tournament& t, const std::string& user) {
  server.sendTo(user, reply(111).putText("map", TOURNAMENT_SCENE).putText("dim", tournamentRoom(t)).putInt("delay", 1)
                          .putBool("closeUI", true));
}

void registerTournaments(GameServer& server, std::shared_ptr<State> st) {
  // One tournament per creator, named after them; the creator is its first participant and pays the fee
  // from the server's own records. The currency comes as the drop-down's text.
  server.onRequest(141, [st, &server](const Request& r) {
    Tournament t;
    t.name = r.userName;
    t.maxPlayers = r.params.getInt("maxParticipants").value_or(0);
    t.fee = r.params.getInt("entryFee").value_or(-1);
    t.minLvl = r.params.getInt("minLvl").value_or(0);
    t.maxLvl = r.params.getInt("maxLvl").value_or(-1);
    t.currencyText = text(r, "currency");
    const std::optional<std::string> currency = tournamentCurrency(t.currencyText);
    t.currency = currency.value_or("");
    t.isPrivate = r.params.getBool("isPrivate").value_or(false);
    t.noSpec = r.params.getBool("isNoSpec").value_or(false);
    const std::int32_t level = records::level(server.store(), r.userName);
    const std::int64_t funds = currency ? records::money(server.store(), r.userName, *currency) : 0;
    const bool ok = t.maxPlayers >= 2 && t.maxPlayers <= MAX_TOURNAMENT_PLAYERS && t.fee >= 0 &&
                    t.fee <= MAX_TOURNAMENT_FEE && t.minLvl >= 1 && t.minLvl <= t.maxLvl && currency &&
                    level >= t.minLvl && level <= t.maxLvl && funds >= t.fee && !st->tournaments.count(t.name);
    if (ok) {
      records::setMoney(server.store(), r.userName, t.currency, funds - t.fee);
      if (t.fee > 0) feature::queueCurrencyChange(server, r.userName, t.currency, -std::int64_t(t.fee));
      t.participants.push_back(r.userName);
      st->tournaments[t.name] = t;
    }
    r.reply(reply(141).putBool("status", ok));
  });
  server.onRequest(142, [st](const Request& r) {
    const bool started = r.params.getBool("started").value_or(false);
    std::vector<std::string> names;
    for (const auto& [name, t] : st->tournaments) {
      if (t.started == started && (!t.isPrivate || t.invited.count(r.userName) || name == r.userName)) names.push_back(name);
    }
    r.reply(reply(142).putTextArray("list", names));
  });
  server.onRequest(150, [st](const Request& r) {
    auto it = st->tournaments.find(text(r, "tournament"));
    if (it == st->tournaments.end()) return r.reply(reply(150));
    const Tournament& t = it->second;
    r.reply(reply(150).putInt("maxPlayers", t.maxPlayers).putInt("fee", t.fee).putInt("minLvl", t.minLvl)
                .putInt("maxLvl", t.maxLvl).putText("currency", t.currencyText).putBool("invite", t.isPrivate)
                .putBool("noSpec", t.noSpec).putBool("started", t.started));
  });
  // Joining: open, not full, not yet in it, invited when private, the level within range, the fee paid
  // from the server's own records.
  server.onRequest(143, [st, &server](const Request& r) {
    auto it = st->tournaments.find(text(r, "tournament"));
    if (it == st->tournaments.end()) return r.reply(reply(143).putBool("status", false));
    Tournament& t = it->second;
    const std::int32_t level = records::level(server.store(), r.userName);
    const std::int64_t money = records::money(server.store(), r.userName, t.currency);
    const bool in = std::find(t.participants.begin(), t.participants.end(), r.userName) != t.participants.end();
    const bool ok = !t.started && !in && static_cast<std::int32_t>(t.participants.size()) < t.maxPlayers &&
                    (!t.isPrivate || t.invited.count(r.userName) || t.name == r.userName) && level >= t.minLvl &&
                    level <= t.maxLvl && money >= t.fee;
    if (ok) {
      records::setMoney(server.store(), r.userName, t.currency, money - t.fee);
      if (t.fee > 0) feature::queueCurrencyChange(server, r.userName, t.currency, -std::int64_t(t.fee));
      t.participants.push_back(r.userName);
      // Full: it starts, and its participants go to its ring.
      if (static_cast<std::int32_t>(t.participants.size()) == t.maxPlayers) {
        t.started = true;
        server.log("tournament " + escapeForLog(t.name) + " starts with " + std::to_string(t.maxPlayers) + " players");
        for (const std::string& p : t.participants) sendToRing(server, t, p);
      }
    }
    r.reply(reply(143).putBool("status", ok));
  });
  server.onRequest(144, [st, &server](const Request& r) {
    auto it = st->tournaments.find(r.userName);
    std::string to = text(r, "toInvite");
    if (it == st->tournaments.end() || to.empty()) return;
    it->second.invited.insert(to);
    st->deliver(server, to, 9, it->first, "tournament");
  });
  server.onRequest(151, [st](const Request& r) {
    auto it = st->tournaments.find(text(r, "tournament"));
    // No "list": the tournament is over (or never was), and the client's list closes.
    if (it == st->tournaments.end()) return r.reply(reply(151));
    r.reply(reply(151).putTextArray("list", it->second.participants));
  });
  auto tournamentOf = [st](const std::string& user) -> Tournament* {
    for (auto& [_, t] : st->tournaments) {
      if (std::find(t.participants.begin(), t.participants.end(), user) != t.participants.end()) return &t;
    }
    return nullptr;
  };
  // Watching: a started tournament that takes spectators, watched from its ring.
  server.onRequest(145, [st, &server](const Request& r) {
    auto it = st->tournaments.find(text(r, "tournament"));
    if (it == st->tournaments.end() || !it->second.started || it->second.noSpec) return;
    sendToRing(server, it->second, r.userName);
  });
  // A participant's waiting list asks whether it still waits: yes while the player is in a tournament, and one
  // that has started (whose travel the player missed) sends it to the ring.
  server.onRequest(146, [tournamentOf, &server](const Request& r) {
    Tournament* t = tournamentOf(r.userName);
    if (t && t->started && r.roomName != tournamentRoom(*t)) sendToRing(server, *t, r.userName);
    r.reply(reply(146).putBool("status", t != nullptr));
  });
  server.onRequest(147, [tournamentOf](const Request& r) {
    Tournament* t = tournamentOf(r.userName);
    r.reply(reply(147).putBool("status", t && t->started));
  });
  server.onRequest(148, [tournamentOf](const Request& r) {
    r.reply(reply(148).putBool("status", tournamentOf(r.userName) != nullptr));
  });
  // The first two participants fight; the others watch; someone in no tournament watches for good.
  server.onRequest(149, [tournamentOf](const Request& r) {
    Tournament* t = tournamentOf(r.userName);
    std::int32_t status = -1;
    if (t) {
      auto at = std::find(t->participants.begin(), t->participants.end(), r.userName) - t->participants.begin();
      status = at == 0 ? 1 : at == 1 ? 2 : 0;
    }
    r.reply(reply(149).putInt("status", status));
  });
}

// A duel's end: the bettors on the winner get their stakes back and share nine tenths of the stakes on the
// loser by their own stakes; the winner gets the rest (all of it when nobody bet on him). Paid in VIP tokens.
void settleDuel(GameServer& server, const Duel& d, const std::string& winner) {
  const std::int64_t onWinner = winner == d.a ? d.bets1 : d.bets2;
  const std::int64_t onLoser = winner == d.a ? d.bets2 : d.bets1;
  std::int64_t pool = onLoser, shared = onWinner > 0 ? onLoser * 9 / 10 : 0;
  std::string paid;
  auto pay = [&](const std::string& user, std::int64_t amount) {
    if (amount <= 0) return;
    records::setMoney(server.store(), user, "VIPs", records::money(server.store(), user, "VIPs") + amount);
    feature::queueCurrencyChange(server, user, "VIPs", amount);
    paid += " " + escapeForLog(user) + " " + std::to_string(amount);
  };
  for (const auto& [bettor, bet] : d.bets) {
    if (bet.on != winner) continue;
    const std::int64_t share = shared * bet.amount / onWinner;
    pool -= share;
    pay(bettor, bet.amount + share);
  }
  pay(winner, pool);
  server.log("duel " + d.id + " won by " + escapeForLog(winner) + "; paid:" + (paid.empty() ? " nobody" : paid));
}

// A finished fight between players: recorded for the statistics and ranks, and whatever was at stake on it
// settled (a duel's bets, a tournament's match and prize, a bounty on the beaten player).
void settleBeating(GameServer& server, State& st, const Beating& b) {
  const std::string& winner = b.killer;
  if (winner.empty() || winner == b.dead) return;
  // In the room of a war between their clans, the beaten fighter is out and the winner's clan scores.
  for (auto& [room, war] : st.wars) {
    auto dead = war.fighters.find(b.dead), killer = war.fighters.find(winner);
    if (dead == war.fighters.end() || killer == war.fighters.end() || dead->second.out || killer->second.out ||
        dead->second.clan == killer->second.clan || b.roomName != warRoomName(room))
      continue;
    dead->second.out = true;
    war.beatdowns[killer->second.clan] += 1;
    server.log("clan war " + room + ": " + escapeForLog(b.dead) + " beaten by " + escapeForLog(winner));
  }
  decideWars(server, st);
  std::string kind;
  for (auto it = st.duels.begin(); it != st.duels.end(); ++it) {
    const Duel& d = it->second;
    if (!((d.a == winner && d.b == b.dead) || (d.b == winner && d.a == b.dead))) continue;
    kind = "duel_";
    settleDuel(server, d, winner);
    st.duels.erase(it);
    break;
  }
  for (auto it = st.tournaments.begin(); kind.empty() && it != st.tournaments.end(); ++it) {
    Tournament& t = it->second;
    auto& p = t.participants;
    if (!t.started || p.size() < 2 || !((p[0] == winner && p[1] == b.dead) || (p[1] == winner && p[0] == b.dead))) continue;
    kind = "trnmt_";
    // The loser is out; the winner fights the next in line.
    p.erase(p.begin() + (p[0] == b.dead ? 0 : 1));
    if (p[0] != winner) std::swap(p[0], p[1]);
    if (p.size() > 1) break;
    const std::int64_t prize = std::int64_t(t.fee) * t.maxPlayers;
    if (prize > 0) {
      records::setMoney(server.store(), winner, t.currency, records::money(server.store(), winner, t.currency) + prize);
      feature::queueCurrencyChange(server, winner, t.currency, prize);
    }
    server.log("tournament " + escapeForLog(t.name) + " won by " + escapeForLog(winner) + ", paid " +
               std::to_string(prize) + " " + t.currency);
    st.tournaments.erase(it);
    break;
  }
  if (auto fight = st.prizeFights.find(winner);
      kind.empty() && fight != st.prizeFights.end() && fight->second.opponent == b.dead &&
      server.now() - fight->second.started <= PRIZE_FIGHT_LENGTH) {
    kind = "prize_";
    st.prizeFights.erase(winner);
    st.prizeFights.erase(b.dead);
    server.queueActionMessage(winner, WIN_PRIZE_FIGHT, b.dead);
    server.queueActionMessage(b.dead, LOSE_PRIZE_FIGHT, "lost");
  }
  if (auto bounty = st.bounties.find(b.dead); bounty != st.bounties.end() && bounty->second.placer != winner) {
    if (kind.empty()) kind = "bounty_";
    server.log("bounty on " + escapeForLog(b.dead) + " claimed by " + escapeForLog(winner) + ", paid " +
               std::to_string(bounty->second.count) + " " + escapeForLog(bounty->second.name));
    st.endBounty(server, b.dead, winner);
  }
  records::addFight(server.store(), winner, b.dead, kind, wallMillis());
  server.log("fight won by " + escapeForLog(winner) + " over " + escapeForLog(b.dead) +
             (kind.empty() ? std::string() : " (" + kind + ")"));
}

void registerForumBountyTradeParty(GameServer& server, std::shared_ptr<State> st) {
  // A prize fight starts when a prize fighter hit by another tells of it: only between two players in the same
  // room whose own saved states make them prize fighters and who fight no prize fight yet (one lasts three
  // minutes at most). Each is told to fight the other.
  server.onRequest(61, [st, &server](const Request& r) {
    const std::string op = text(r, "op");
    if (op.empty() || op == r.userName || r.roomName.empty()) return;
    const auto users = server.usersInRoom(r.roomName);
    if (std::find(users.begin(), users.end(), op) == users.end()) return;
    const auto now = server.now();
    // Fights over by time are dropped as the next one is asked for, so the list holds running ones only.
    std::erase_if(st->prizeFights, [&](const auto& fight) { return now - fight.second.started > PRIZE_FIGHT_LENGTH; });
    if (st->prizeFights.count(op) || st->prizeFights.count(r.userName)) return;
    if (!profileOf(server.store(), op).prizeFighter || !profileOf(server.store(), r.userName).prizeFighter) {
      server.log("prize fight of " + r.userName + " with " + op + " refused: no prize fighters");
      return;
    }
    if (!server.sendServerPrivateMessage(op, r.userName, "/startPrizeFightMode")) return;
    server.sendServerPrivateMessage(r.userName, op, "/startPrizeFightMode");
    st->prizeFights[op] = {r.userName, now};
    st->prizeFights[r.userName] = {op, now};
    server.log("prize fight of " + r.userName + " and " + op);
  });
  // The forum: the categories the server keeps; "News" and "FAQ" take topics, replies and junk marks only
  // from staff (the server's own admin level). Topics are named by title, "_" and creation date.
  server.onRequest(46, [st, &server](const Request& r) {
    std::vector<std::string> names;
    std::vector<std::int32_t> posts, ranges;
    const std::vector<std::string> all = server.store().keys(FORUM_CATEGORIES);
    const std::size_t first = pageStart(r);
    for (std::size_t i = first; i < all.size() && i < first + PAGE; ++i) {
      names.push_back(all[i]);
      std::int32_t n = 0;
      for (const Topic& t : st->forum[all[i]]) n += static_cast<std::int32_t>(t.posts.size());
      posts.push_back(n);
      ranges.push_back(static_cast<std::int32_t>(i));
    }
    r.reply(reply(46).putTextArray("categories", names).putIntArray("posts", posts).putIntArray("range", ranges));
  });
  server.onRequest(47, [st](const Request& r) {
    std::vector<std::string> titles, authors, dates, last;
    std::vector<std::int32_t> posts, ranges;
    std::vector<std::int64_t> created;
    auto it = st->forum.find(text(r, "category"));
    const std::size_t first = pageStart(r);
    for (std::size_t i = first; it != st->forum.end() && i < it->second.size() && i < first + PAGE; ++i) {
      const Topic& t = it->second[i];
      titles.push_back(t.title);
      authors.push_back(t.author);
      dates.push_back(t.date);
      last.push_back(t.posts.empty() ? t.author : t.posts.back().author);
      posts.push_back(static_cast<std::int32_t>(t.posts.size()));
      ranges.push_back(static_cast<std::int32_t>(i));
      created.push_back(t.creationDate);
    }
    r.reply(reply(47).putTextArray("topics", titles).putTextArray("author", authors).putTextArray("date", dates)
                .putTextArray("lastPoster", last).putIntArray("posts", posts).putIntArray("range", ranges)
                .putLongArray("creationDate", created));
  });
  server.onRequest(48, [st](const Request& r) {
    std::vector<std::string> ids, authors, contents, dates;
    std::vector<std::int32_t> ranges;
    std::size_t skip = pageStart(r);
    if (Topic* t = st->topicByKey(text(r, "topic")).second) {
      for (std::size_t i = 0; i < t->posts.size() && ids.size() < PAGE; ++i) {
        const Post& p = t->posts[i];
        if (p.junk) continue;
        if (skip > 0) {
          --skip;
          continue;
        }
        ids.push_back(t->title);
        authors.push_back(p.author);
        contents.push_back(p.content);
        dates.push_back(p.date);
        ranges.push_back(static_cast<std::int32_t>(i));
      }
    }
    r.reply(reply(48).putTextArray("topics", ids).putTextArray("author", authors).putTextArray("content", contents)
                .putTextArray("date", dates).putIntArray("range", ranges));
  });
  server.onRequest(49, [st, &server](const Request& r) {
    std::string category = text(r, "category"), subject = text(r, "subject"), body = text(r, "body");
    auto refuse = [&](std::string_view why) {
      if (server.config().log) server.config().log(escapeForLog("forum post of " + r.userName + " refused: " + std::string(why)));
    };
    if (!server.store().get(FORUM_CATEGORIES, category)) return refuse("no such category");
    if (!mayPostIn(server.store(), r.userName, category)) return refuse("read-only category");
    if (takesGameMastersName(r.userName) && !isStaff(server.store(), r.userName)) return refuse("game master's name");
    if (body.size() < MIN_POST_CHARS || body.size() > MAX_BODY_BYTES || subject.size() > MAX_SUBJECT_BYTES)
      return refuse("length");
    auto& topics = st->forum[category];
    const std::string date = forumDate();
    if (auto created = r.params.getLong("topicCreationDate")) {
      for (Topic& t : topics) {
        if (t.creationDate != *created) continue;
        if (t.posts.size() >= MAX_POSTS_PER_TOPIC) return refuse("topic full");
        t.posts.push_back({r.userName, body, date});
        server.log("forum: " + r.userName + " replies to " + t.title + " in " + category);
        return;
      }
      return refuse("no such topic");
    }
    if (subject.size() < MIN_POST_CHARS) return refuse("subject");
    // A full category loses its oldest topic, so no poster can make the server keep without end.
    if (topics.size() >= MAX_TOPICS_PER_CATEGORY) topics.erase(topics.begin());
    Topic t{subject, r.userName, date, st->newCreationDate(), {}};
    t.posts.push_back({r.userName, body, date});
    topics.push_back(std::move(t));
    server.log("forum: " + r.userName + " opens " + subject + " in " + category);
  });
  server.onRequest(50, [st, &server](const Request& r) {
    auto range = r.params.getInt("postRange");
    auto [category, topic] = st->topicByKey(text(r, "postId"));
    if (!topic || !range || *range < 0 || static_cast<std::size_t>(*range) >= topic->posts.size()) return;
    if (!mayPostIn(server.store(), r.userName, category)) {
      if (server.config().log) server.config().log(escapeForLog("junk mark of " + r.userName + " refused"));
      return;
    }
    topic->posts[static_cast<std::size_t>(*range)].junk = true;
  });
  // A bounty's reward is an item the placer owns in the server's records, in at least that count, and not in
  // an open trade; it leaves the placer's records when the bounty is placed. Applied once per request id.
  feature::answer(server, 101, [st, &server](const Request& r) {
    std::string target = text(r, "target"), sn = text(r, "itemId");
    auto count = r.params.getInt("count");
    auto status = [](std::int32_t s) { return reply(101).putInt("status", s); };
    if (target.empty() || target == r.userName) return status(-1);
    if (st->bounties.count(target)) return status(-2);
    if (!knownAccount(server, *st, target)) return status(-3);
    // Name tags or VIP tokens as the reward come out of the wallet, whatever stack of them the client names.
    const std::optional<std::string> wallet =
        records::itemCount(server.store(), r.userName, sn) == 0 ? walletStackOf(sn, r.userName) : std::nullopt;
    const std::int64_t owned = sn.empty() ? 0
                               : wallet   ? records::money(server.store(), r.userName, *wallet)
                                          : records::itemCount(server.store(), r.userName, sn);
    if (!count || *count < MIN_BOUNTY_COUNT || owned < *count || records::inOpenTrade(server.store(), r.userName, sn))
      return status(-4);
    if (!server.sendTo(target, gs::Object().putShort("a", 44))) return status(-5);
    std::string kind;
    if (wallet) {
      kind = feature::split(sn, ',')[2];
      records::setMoney(server.store(), r.userName, *wallet, records::money(server.store(), r.userName, *wallet) - *count);
      feature::queueCurrencyChange(server, r.userName, *wallet, -std::int64_t(*count));
    } else {
      auto stored = feature::getText(server.store(), feature::scoped("inv", r.userName), sn);
      kind = stored ? feature::split(*stored, '|')[0] : std::string();
      records::giveItem(server.store(), r.userName, sn, kind, static_cast<std::int32_t>(owned) - *count);
      feature::queueItemTaken(server, r.userName, sn, kind, *count);
    }
    st->bounties[target] = Bounty{r.userName, text(r, "reason"), sn, kind, *count};
    records::placeBounty(server.store(), target, r.userName, text(r, "reason"), kind, sn, *count);
    server.log("bounty on " + escapeForLog(target) + " placed by " + escapeForLog(r.userName) + ": " +
               std::to_string(*count) + " " + kind);
    return status(1);
  }, true);
  server.onRequest(102, [st, &server](const Request& r) {
    std::string target = text(r, "target");
    if (!st->bounties.count(target)) return r.reply(reply(102).putText("status", "bountyGone"));
    auto room = st->lastRoom.find(target);
    if (room == st->lastRoom.end() || room->second.empty()) return r.reply(reply(102).putText("status", "userOffline"));
    gs::Object go = reply(102).putText("status", "1").putText("map", room->second).putText("dim", room->second);
    if (auto at = server.userPosition(target)) go.putFloatArray("pos", {(*at)[0], (*at)[1], (*at)[2]});
    r.reply(std::move(go));
  });
  server.onRequest(134, [st, &server](const Request& r) {
    std::string to = text(r, "to");
    if (to.empty() || to == r.userName) return;
    st->deliver(server, to, 8, r.userName, "trade");
    st->inbox[to].back().fromSession = r.userId;
  });
  server.onRequest(135, [st, &server](const Request& r) {
    if (!r.params.getText("from")) return;  // malformed: no answer
    std::string from = text(r, "from");
    Message* m = st->findMessage(server, r.userName, 8, from, std::chrono::minutes(5));
    if (!m || st->trades.count(from) || st->trades.count(r.userName)) return r.reply(reply(135).putBool("good", false));
    st->dropMessage(r.userName, m);
    auto trade = std::make_shared<Trade>();
    trade->a = from;
    trade->b = r.userName;
    trade->aId = m->fromSession;
    trade->bId = r.userId;
    trade->ends = server.now() + TRADE_DURATION;
    st->trades[from] = st->trades[r.userName] = trade;
    r.reply(reply(135).putBool("good", true).putText("with", from));
    server.sendTo(from, reply(135).putText("with", r.userName));
    server.sendTo(r.userName, reply(135).putText("with", from));
  });
  server.onRequest(129, [st, &server](const Request& r) {
    auto it = st->trades.find(r.userName);
    if (it == st->trades.end()) {
      return r.reply(reply(129).putBool("isOver", true).putLong("timeLeft", 0).putInt("modCount", 0).putBool("change", false));
    }
    Trade& t = *it->second;
    t.joined.insert(r.userName);
    auto left = std::chrono::duration_cast<std::chrono::seconds>(t.ends - server.now()).count();
    const bool change = r.params.getInt("modCount").value_or(0) != t.modCount;
    gs::Object a = reply(129);
    a.putBool("isOver", t.over).putLong("timeLeft", std::max<std::int64_t>(0, left)).putBool("isAllJoined", t.joined.size() == 2)
        .putBool("isCommitted", !t.committed.empty()).putInt("modCount", t.modCount).putBool("change", change);
    if (change) {
      std::vector<std::string> ids, names, datas, sellers;
      std::vector<std::int32_t> counts;
      for (const TradeItem& i : t.items) {
        ids.push_back(i.id);
        names.push_back(i.name);
        datas.push_back(records::itemRecord(i.id, i.count));
        sellers.push_back(i.seller);
        counts.push_back(i.count);
      }
      a.putTextArray("ids", ids).putTextArray("names", names).putTextArray("datas", datas).putTextArray("sellers", sellers)
          .putIntArray("counts", counts);
    }
    if (t.over) st->trades.erase(r.userName);
    r.reply(std::move(a));
  });
  // Entries are what their owner holds now, each item once per trade, locked until the trade ends.
  server.onRequest(130, [st, &server](const Request& r) {
    auto it = st->trades.find(r.userName);
    std::string id = text(r, "itemId");
    auto count = r.params.getInt("count");
    if (it == st->trades.end() || it->second->over || !count || *count <= 0) return;
    Trade& t = *it->second;
    auto refuse = [&](const std::string& why) {
      server.logRefusal(r.userName, "trade", "trade entry " + id + " of " + r.userName + " refused: " + why);
    };
    // Only what the player has; a kind held without serial goes in under the serial the client gave it.
    if (records::itemCount(server.store(), r.userName, id) == 0) records::bindClientSerial(server.store(), r.userName, id, *count);
    std::string wallet;
    if (records::itemCount(server.store(), r.userName, id) == 0) {
      // VIP tokens and name tags are the wallet's, however the player came by them: the client's stack of
      // them (named "<player>,<uuid>,<kind>" by the client, or under the serial of their purchase) goes in
      // as that money.
      wallet = walletStackOf(id, r.userName).value_or("");
      if (!wallet.empty() &&
          records::money(server.store(), r.userName, wallet) < walletStake(t.items, r.userName, wallet) + *count)
        wallet.clear();
    }
    if (wallet.empty() && records::itemCount(server.store(), r.userName, id) < *count) return refuse("not held");
    if (std::any_of(t.items.begin(), t.items.end(), [&](const TradeItem& i) { return i.id == id && i.seller == r.userName; }))
      return refuse("already in the trade");
    if (t.items.size() >= MAX_TRADE_ENTRIES) return refuse("trade full");
    if (!wallet.empty()) {
      t.items.push_back({id, feature::split(id, ',')[2], r.userName, *count, wallet});
    } else {
      auto stored = feature::getText(server.store(), feature::scoped("inv", r.userName), id);
      t.items.push_back({id, stored ? feature::split(*stored, '|')[0] : id, r.userName, *count, ""});
      records::lockForTrade(server.store(), r.userName, id);
    }
    t.committed.clear();
    ++t.modCount;
  });
  server.onRequest(131, [st, &server](const Request& r) {
    auto it = st->trades.find(r.userName);
    if (it == st->trades.end() || it->second->over) return;
    auto& items = it->second->items;
    std::string id = text(r, "itemId");
    const auto taken = std::find_if(items.begin(), items.end(), [&](const TradeItem& i) { return i.id == id && i.seller == r.userName; });
    if (taken != items.end()) {
      server.log("trade: " + escapeForLog(r.userName) + " takes back " + std::to_string(taken->count) + " " + escapeForLog(taken->name));
      if (taken->wallet.empty()) records::unlockFromTrade(server.store(), r.userName, id);
      items.erase(taken);
    }
    it->second->committed.clear();
    ++it->second->modCount;
  });
  // The second seal moves every entry or none: each is checked against what its owner still holds first.
  server.onRequest(132, [st, &server](const Request& r) {
    auto it = st->trades.find(r.userName);
    if (it == st->trades.end() || it->second->over) return;
    Trade& t = *it->second;
    // Only the client closes a trade whose time is up: a seal that comes later moves nothing.
    if (server.now() >= t.ends) {
      server.logRefusal(r.userName, "trade", "trade of " + escapeForLog(t.a) + " and " + escapeForLog(t.b) +
                                                 " ran out: seal of " + escapeForLog(r.userName) + " refused");
      endTrade(server, t);
      return;
    }
    t.committed.insert(r.userName);
    if (t.committed.size() < 2) return;
    Store& store = server.store();
    const auto missing = std::find_if(t.items.begin(), t.items.end(), [&](const TradeItem& i) {
      if (!i.wallet.empty()) return records::money(store, i.seller, i.wallet) < walletStake(t.items, i.seller, i.wallet);
      return records::itemCount(store, i.seller, i.id) < i.count;
    });
    if (missing != t.items.end()) {
      server.logRefusal(missing->seller, "trade", "trade of " + t.a + " and " + t.b + " undone: " + missing->seller +
                                                      " no longer holds " + missing->id);
    } else {
      std::string moved;
      for (const TradeItem& i : t.items) {
        const std::string& to = i.seller == t.a ? t.b : t.a;
        moved += (moved.empty() ? " " : ", ") + std::to_string(i.count) + " " + i.name + " to " + to;
        if (!i.wallet.empty()) {
          records::setMoney(store, i.seller, i.wallet, records::money(store, i.seller, i.wallet) - i.count);
          records::setMoney(store, to, i.wallet, records::money(store, to, i.wallet) + i.count);
          feature::queueCurrencyChange(server, i.seller, i.wallet, -std::int64_t(i.count));
          feature::queueCurrencyChange(server, to, i.wallet, i.count);
          server.log("trade: " + i.seller + " gives " + std::to_string(i.count) + " " + i.name + " to " + to);
          continue;
        }
        const std::int32_t have = records::itemCount(store, i.seller, i.id);
        records::giveItem(store, i.seller, i.id, i.name, have - i.count);
        records::giveItem(store, to, i.id, i.name, records::itemCount(store, to, i.id) + i.count);
        // Both clients learn of the swap through their queued item changes.
        server.queueActionMessage(i.seller, 5, "remove|" + i.id + "|" + std::to_string(i.count));
        server.queueActionMessage(to, 5, i.name + "|" + std::to_string(i.count) + "|" + records::itemRecord(i.id, i.count));
        server.log("trade: " + i.seller + " gives " + std::to_string(i.count) + " " + i.name + " to " + to);
      }
      server.log("trade of " + escapeForLog(t.a) + " and " + escapeForLog(t.b) + ":" + (moved.empty() ? " nothing" : escapeForLog(moved)));
    }
    endTrade(server, t);
  });
  server.onRequest(133, [st, &server](const Request& r) {
    if (auto it = st->trades.find(r.userName); it != st->trades.end()) {
      endTrade(server, *it->second);
      st->trades.erase(it);
    }
    r.reply(reply(133));
  });
  // A trade ends with either side's session; the one who left may trade again, the other learns it is over.
  server.onSessionEnd([st, &server](std::int32_t session) {
    for (auto it = st->trades.begin(); it != st->trades.end();) {
      Trade& t = *it->second;
      const bool mine = (it->first == t.a && t.aId == session) || (it->first == t.b && t.bId == session);
      if (t.aId == session || t.bId == session) endTrade(server, t);
      it = mine ? st->trades.erase(it) : std::next(it);
    }
  });

  auto pushParty = [st, &server](const std::string& leader, const std::vector<std::string>& members,
                                 const std::vector<std::string>& to) {
    gs::Object data;
    data.putText("leader", leader).putTextArray("members", members);
    for (const std::string& user : to) {
      st->queuedData[user].push_back(gs::Object().putShort("a", 1).putObject("data", data));
      server.sendTo(user, gs::Object().putShort("a", 44));
    }
  };
  auto partyOf = std::make_shared<std::map<std::string, std::string>>();  // member -> leader
  auto parties = std::make_shared<std::map<std::string, std::vector<std::string>>>();
  server.onRequest(423, [st, &server](const Request& r) {
    std::string to = text(r, "to");
    if (!to.empty() && to != r.userName) st->deliver(server, to, 10, r.userName, "party");
  });
  server.onRequest(424, [st, &server, partyOf, parties, pushParty](const Request& r) {
    std::string from = text(r, "from");
    Message* m = st->findMessage(server, r.userName, 10, from);
    if (!m || partyOf->count(r.userName)) return;
    st->dropMessage(r.userName, m);
    std::string leader = partyOf->count(from) ? (*partyOf)[from] : from;
    auto& members = (*parties)[leader];
    if (members.empty()) members.push_back(leader);
    (*partyOf)[leader] = leader;
    members.push_back(r.userName);
    (*partyOf)[r.userName] = leader;
    pushParty(leader, members, members);
  });
  server.onRequest(425, [partyOf, parties, pushParty](const Request& r) {
    std::string gone = text(r, "toRemove");
    auto it = partyOf->find(r.userName);
    // The leader removes anyone; a member removes only itself.
    if (it == partyOf->end() || (it->second != r.userName && gone != r.userName)) return;
    std::string leader = it->second;
    auto& members = (*parties)[leader];
    if (std::find(members.begin(), members.end(), gone) == members.end()) return;
    std::vector<std::string> told = members;
    members.erase(std::remove(members.begin(), members.end(), gone), members.end());
    partyOf->erase(gone);
    pushParty(leader, members.size() > 1 ? members : std::vector<std::string>{}, told);
    if (members.size() <= 1) {
      for (const auto& m : members) partyOf->erase(m);
      parties->erase(leader);
    }
  });
  server.onRequest(426, [st, &server, partyOf, parties](const Request& r) {
    auto it = partyOf->find(r.userName);
    if (it == partyOf->end()) return;
    for (const auto& m : (*parties)[it->second]) {
      if (m != r.userName) st->deliver(server, m, 11, r.userName, "partyQuest", text(r, "sceneName"));
    }
  });
  server.onRequest(427, [](const Request&) {});
  server.onRequest(428, [](const Request&) {});
  // Asked after every room join.
  server.onRequest(9999, [st, &server](const Request& r) {
    st->lastRoom[r.userName] = r.roomName;
    noteWarRoom(server, *st, r);
    const auto& queued = st->queuedData[r.userName];
    st->queuedHandedOut[r.userName] = queued.size();
    r.reply(reply(9999).putObjectArray("actions", queued));
  });
  // Deletes only what the last fetch handed out: data queued since then has not been seen yet.
  server.onRequest(9998, [st](const Request& r) {
    auto& queued = st->queuedData[r.userName];
    const std::size_t seen = std::min(st->queuedHandedOut[r.userName], queued.size());
    queued.erase(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(seen));
    st->queuedHandedOut[r.userName] = 0;
    r.reply(reply(9998));
  });
}

}  // namespace

void registerSocialHandlers(GameServer& server) {
  auto st = std::make_shared<State>();
  records::unlockAllTrades(server.store());
  registerFriends(server, st);
  registerClans(server, st);
  registerDuels(server, st);
  registerTournaments(server, st);
  registerForumBountyTradeParty(server, st);
  server.onPlayerBeaten([st, &server](const Beating& b) { settleBeating(server, *st, b); });
}

}  // namespace servers::game

namespace servers::game::records {
void setKillDieCounts(Store& store, std::string_view user, const std::vector<std::int64_t>& counts) {
  feature::putText(store, "killDieCounts", user, nlohmann::json(counts).dump());
}

std::vector<std::int64_t> killDieCounts(const Store& store, std::string_view user) {
  std::vector<std::int64_t> counts(15, 0);
  auto stored = feature::getText(store, "killDieCounts", user);
  if (!stored) {
    // From the fights the server recorded: wins, losses and the rank by wins, per kind of fight.
    struct Slots { const char* kind; std::size_t won, lost, rank; };
    constexpr Slots SLOTS[] = {{"", 0, 1, 6}, {"prize_", 2, 3, 7}, {"bounty_", 4, 5, 8}, {"duel_", 9, 10, 11},
                               {"trnmt_", 12, 13, 14}};
    std::map<std::string, std::map<std::string, std::int64_t>> wins;  // kind -> winner -> count
    for (const std::string& id : store.keys("fights")) {
      auto f = nlohmann::json::parse(feature::getText(store, "fights", id).value_or(""), nullptr, false);
      if (!f.is_object()) continue;
      const std::string kind = f.value("kind", ""), winner = f.value("winner", ""), loser = f.value("loser", "");
      for (const Slots& slot : SLOTS) {
        if (kind != slot.kind) continue;
        ++wins[kind][winner];
        if (winner == user) ++counts[slot.won];
        if (loser == user) ++counts[slot.lost];
      }
    }
    for (const Slots& slot : SLOTS) {
      const auto& table = wins[slot.kind];
      auto mine = table.find(std::string(user));
      if (mine == table.end()) continue;
      std::int64_t ahead = 0;
      for (const auto& [_, n] : table) ahead += n > mine->second;
      counts[slot.rank] = ahead + 1;
    }
    return counts;
  }
  auto parsed = nlohmann::json::parse(*stored, nullptr, false);
  if (!parsed.is_array()) return counts;
  counts.clear();
  for (const auto& v : parsed)
    if (v.is_number_integer()) counts.push_back(v.get<std::int64_t>());
  return counts;
}
}  // namespace servers::game::records
