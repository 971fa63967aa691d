#pragma once
// The vocabulary of the game server's extension: every message carries one of these codes under "a".
// NetworkCore derives from ActionCodes, so callers write NetworkCore::ACTION_UP_MAX_LIFE.

#include <cstdint>
#include <string_view>

namespace game {

struct ActionCodes {
    static constexpr std::string_view ZONE = "qor";

    // Action codes (a short under "a"). The comment says how the client uses each one:
    // request = sendRequest with a pending entry; notice = send, no entry; broadcast = send with the
    // broadcast header; incoming = pushed by the server; reserved = declared, never sent or handled.
    // 32 is shared on purpose: the server tells the friend-preference notice and the junk-quest request
    // apart by their fields.
    static constexpr std::int16_t ACTION_MOVE = 1;                                  // notice; incoming relay
    static constexpr std::int16_t ACTION_REMOVE_PLAYER = 3;                         // incoming
    static constexpr std::int16_t ACTION_ANIM_STATE = 4;                            // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_PLAYER_DIED = 6;                           // notice; incoming
    static constexpr std::int16_t ACTION_ANNOUNCE_TARGET = 8;                       // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_PLAYER_PRESENT_HS = 9;                     // incoming
    static constexpr std::int16_t ACTION_PLAYER_PRESENT = 10;                       // incoming
    static constexpr std::int16_t ACTION_ANNOUNCE_ARRIVAL = 11;                     // notice
    static constexpr std::int16_t ACTION_COUNTER_ATTACK = 12;                       // incoming
    static constexpr std::int16_t ACTION_BECOME_ZOMBIE = 15;                        // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_GET_APPROVED_QUESTS = 16;                  // request
    static constexpr std::int16_t ACTION_SUBMIT_QUEST = 17;                         // request
    static constexpr std::int16_t ACTION_CHECK_QUEST_NAME = 18;                     // request
    static constexpr std::int16_t ACTION_GET_UNAPPROVED_QUESTS = 19;                // request
    static constexpr std::int16_t ACTION_APPROVE_QUEST = 20;                        // request
    static constexpr std::int16_t ACTION_DELETE_QUEST = 21;                         // request
    static constexpr std::int16_t ACTION_SEND_OFFLINE_MESSAGE = 22;                 // request
    static constexpr std::int16_t ACTION_SEND_FRIEND_REQUEST = 23;                  // request
    static constexpr std::int16_t ACTION_ACCEPT_FRIEND_REQUEST = 24;                // request
    static constexpr std::int16_t ACTION_GET_OFFLINE_MESSAGES = 25;                 // request
    static constexpr std::int16_t ACTION_DELETE_OFFLINE_MESSAGE = 26;               // request
    static constexpr std::int16_t ACTION_GET_OFFLINE_MESSAGE_BODY = 27;             // request
    static constexpr std::int16_t ACTION_GET_ACTION_MESSAGES = 28;                  // request
    static constexpr std::int16_t ACTION_DELETE_ACTION_MESSAGE = 30;                // request
    static constexpr std::int16_t ACTION_GET_FRIEND_PREFERENCE = 31;                // request
    static constexpr std::int16_t ACTION_SET_FRIEND_PREFERENCE = 32;                // notice
    static constexpr std::int16_t ACTION_MARK_JUNK_QUEST = 32;                      // request
    static constexpr std::int16_t ACTION_SEND_CLAN_INVITE = 33;                     // request
    static constexpr std::int16_t ACTION_ACCEPT_CLAN_INVITE = 34;                   // request
    static constexpr std::int16_t ACTION_CREATE_CLAN = 35;                          // request
    static constexpr std::int16_t ACTION_UPDATE_CLAN = 36;                          // request
    static constexpr std::int16_t ACTION_DELETE_CLAN = 37;                          // request
    static constexpr std::int16_t ACTION_DELETE_CLAN_MEMBER = 39;                   // request
    static constexpr std::int16_t ACTION_GET_CLAN = 40;                             // request
    static constexpr std::int16_t ACTION_GET_CLAN_MEMBERS = 41;                     // request
    static constexpr std::int16_t ACTION_UPDATE_CLAN_SCORE = 42;                    // notice
    static constexpr std::int16_t ACTION_SET_CLAN_MEMBER = 43;                      // request
    static constexpr std::int16_t ACTION_ACTION_MESSAGES_WAITING = 44;              // incoming
    static constexpr std::int16_t ACTION_GET_CLAN_SCORES = 45;                      // request
    static constexpr std::int16_t ACTION_GET_FORUM_CATEGORIES = 46;                 // request
    static constexpr std::int16_t ACTION_GET_FORUM_TOPICS = 47;                     // request
    static constexpr std::int16_t ACTION_GET_FORUM_POSTS = 48;                      // request
    static constexpr std::int16_t ACTION_POST_TO_FORUM = 49;                        // notice
    static constexpr std::int16_t ACTION_MARK_FORUM_POST_JUNK = 50;                 // notice
    static constexpr std::int16_t ACTION_SEND_HOUSE_INVITE = 51;                    // request
    static constexpr std::int16_t ACTION_UPDATE_FURNITURE = 52;                     // notice; incoming
    static constexpr std::int16_t ACTION_GET_FURNITURE = 53;                        // request
    static constexpr std::int16_t ACTION_HIT_PLAYER = 54;                           // broadcast to player; incoming relay
    static constexpr std::int16_t ACTION_TACKLE_PLAYER = 55;                        // broadcast to player; incoming relay
    static constexpr std::int16_t ACTION_SEND_ITEM = 56;                            // request
    static constexpr std::int16_t ACTION_CHECK_USER_NAME_CASE_SENSITIVE = 57;       // request
    static constexpr std::int16_t ACTION_PRIZE_FIGHT_CHALLENGE = 61;                // notice
    static constexpr std::int16_t ACTION_INVITE_CLAN_WAR_PARTICIPANTS = 63;         // request
    static constexpr std::int16_t ACTION_IS_CLAN_WAR_ON = 64;                       // request
    static constexpr std::int16_t ACTION_JOIN_WAR_ROOM = 65;                        // notice
    static constexpr std::int16_t ACTION_BECOME_HOSTILE = 66;                       // broadcast to player; incoming relay
    static constexpr std::int16_t ACTION_GET_ONLINE_CLAN_MEMBERS_COUNT = 67;        // request
    static constexpr std::int16_t ACTION_GET_WARABLE_CLANS = 68;                    // request
    static constexpr std::int16_t ACTION_SEND_WAR_REQ_TO_CLAN = 69;                 // request
    static constexpr std::int16_t ACTION_ANNOUNCE_ENEMY = 70;                       // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_SELL_TO_AUCTION = 71;                      // request
    static constexpr std::int16_t ACTION_BUY_FROM_AUCTION = 72;                     // request
    static constexpr std::int16_t ACTION_GET_AUCTION_ITEMS = 73;                    // request
    static constexpr std::int16_t ACTION_ACTION_MESSAGES_DONE = 74;                 // request
    static constexpr std::int16_t ACTION_BUY_FROM_STORE = 75;                       // request
    static constexpr std::int16_t ACTION_SELL_TO_STORE = 76;                        // request
    static constexpr std::int16_t ACTION_LEVEL_UP = 77;                             // request
    static constexpr std::int16_t ACTION_UP_MAX_LIFE = 78;                          // request
    static constexpr std::int16_t ACTION_UP_MAX_ENERGY = 79;                        // request
    static constexpr std::int16_t ACTION_UP_STRENGTH = 80;                          // request
    static constexpr std::int16_t ACTION_COMPLETE_QUEST = 81;                       // reserved
    static constexpr std::int16_t ACTION_UP_WEAPON_DAMAGE = 82;                     // request
    static constexpr std::int16_t ACTION_UP_EQUIPMENT_MAX_LIFE = 83;                // request
    static constexpr std::int16_t ACTION_UP_LAUNCHER_DAMAGE = 84;                   // request
    static constexpr std::int16_t ACTION_UP_PET_TRAINING = 85;                      // request
    static constexpr std::int16_t ACTION_UP_ARMOR_DEFENSE = 86;                     // request
    static constexpr std::int16_t ACTION_START_FUN_WHEEL = 87;                      // request
    static constexpr std::int16_t ACTION_CLAIM_FUN_WHEEL = 88;                      // notice
    static constexpr std::int16_t ACTION_PICKUP_LOOT = 89;                          // notice
    static constexpr std::int16_t ACTION_UNFRIEND = 90;                             // request
    static constexpr std::int16_t ACTION_CHANGE_PASSWORD = 91;                      // request
    static constexpr std::int16_t ACTION_UP_WEAPON_CLASH = 92;                      // request
    static constexpr std::int16_t ACTION_PING_SERVER = 94;                          // notice
    static constexpr std::int16_t ACTION_CAGE_FIGHT_INIT = 95;                      // broadcast to player; incoming relay
    static constexpr std::int16_t ACTION_CAGE_FIGHT_REPLY = 96;                     // broadcast to player; incoming relay
    static constexpr std::int16_t ACTION_CRAFT_ITEM = 97;                           // request
    static constexpr std::int16_t ACTION_MOVE_TO_STORAGE = 98;                      // request
    static constexpr std::int16_t ACTION_GET_FROM_STORAGE = 99;                     // request
    static constexpr std::int16_t ACTION_CHECK_USER_NAME_CASE_INSENSITIVE = 100;    // request
    static constexpr std::int16_t ACTION_CREATE_BOUNTY = 101;                       // request
    static constexpr std::int16_t ACTION_GOTO_BOUNTY = 102;                         // request
    static constexpr std::int16_t ACTION_INIT_STAT_PUMP = 103;                      // broadcast to player; incoming relay
    static constexpr std::int16_t ACTION_START_STAT_PUMP = 104;                     // notice; incoming
    static constexpr std::int16_t ACTION_SWIPE_STAT_PUMP = 105;                     // notice
    static constexpr std::int16_t ACTION_END_STAT_PUMP = 106;                       // incoming
    static constexpr std::int16_t ACTION_ANIMATE_STAT_PUMP = 107;                   // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_GET_PLAYER_INFO = 108;                     // request
    static constexpr std::int16_t ACTION_DUEL_REQUEST = 109;                        // notice
    static constexpr std::int16_t ACTION_DUEL_REQUEST_ACCEPT = 110;                 // request
    static constexpr std::int16_t ACTION_GOTO_LOCATION = 111;                       // incoming
    static constexpr std::int16_t ACTION_DUEL_SHOWUP = 112;                         // request
    static constexpr std::int16_t ACTION_DUEL_GET_DIMENSION = 113;                  // request
    static constexpr std::int16_t ACTION_DUEL_KEEP_ALIVE = 114;                     // notice
    static constexpr std::int16_t ACTION_DUEL_GET_LIST = 115;                       // request
    static constexpr std::int16_t ACTION_REQ_NEW_AI_TARGET = 117;                   // notice; incoming
    static constexpr std::int16_t ACTION_ANNOUNCE_AI_DIE = 118;                     // broadcast to NPC area; incoming relay
    static constexpr std::int16_t ACTION_ANNOUNCE_AI_STATS = 119;                   // incoming
    static constexpr std::int16_t ACTION_ANNOUNCE_AI_HURT_ANIM = 120;               // notice; incoming
    static constexpr std::int16_t ACTION_REQ_AI = 121;                              // notice; incoming
    static constexpr std::int16_t ACTION_ANNOUNCE_AI_HEALTH = 122;                  // broadcast to NPC area; incoming relay
    static constexpr std::int16_t ACTION_CONFIRM_FB = 123;                          // reserved
    static constexpr std::int16_t ACTION_DYN_STORE_LIST = 124;                      // request
    static constexpr std::int16_t ACTION_I_SHOT_U = 125;                            // broadcast to player; incoming relay
    static constexpr std::int16_t ACTION_ANNOUNCE_LOOK_AT = 126;                    // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_ANNOUNCE_BULLET_HIT_POINT = 127;           // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_CONFIRM_GINVITE = 128;                     // reserved
    static constexpr std::int16_t ACTION_TRADE_REFRESH = 129;                       // request
    static constexpr std::int16_t ACTION_TRADE_ADD = 130;                           // notice
    static constexpr std::int16_t ACTION_TRADE_REMOVE = 131;                        // notice
    static constexpr std::int16_t ACTION_TRADE_COMMIT = 132;                        // notice
    static constexpr std::int16_t ACTION_TRADE_EXIT = 133;                          // request
    static constexpr std::int16_t ACTION_TRADE_REQUEST = 134;                       // notice
    static constexpr std::int16_t ACTION_TRADE_ACCEPT = 135;                        // request; incoming
    static constexpr std::int16_t ACTION_OPEN_PRESENT = 136;                        // notice
    static constexpr std::int16_t ACTION_USE_PRESENT = 137;                         // request
    static constexpr std::int16_t ACTION_WRAP_PRESENT = 138;                        // notice
    static constexpr std::int16_t ACTION_UP_WEAPON_MAX_DAMAGE = 139;                // request
    static constexpr std::int16_t ACTION_PICKUP_REWARD = 140;                       // request
    static constexpr std::int16_t ACTION_CREATE_TOURNAMENT = 141;                   // request
    static constexpr std::int16_t ACTION_LIST_TOURNAMENT = 142;                     // request
    static constexpr std::int16_t ACTION_JOIN_TOURNAMENT = 143;                     // request
    static constexpr std::int16_t ACTION_INVITE_TO_TOURNAMENT = 144;                // notice
    static constexpr std::int16_t ACTION_SPECTATE_TOURNAMENT = 145;                 // notice
    static constexpr std::int16_t ACTION_PING_WAITING_SCREEN = 146;                 // request
    static constexpr std::int16_t ACTION_WAIT_FOR_TOURNAMENT_MATCH_TO_START = 147;  // request
    static constexpr std::int16_t ACTION_IS_TOURNAMENT_PARTICIPANT = 148;           // request
    static constexpr std::int16_t ACTION_IS_IN_TOURNAMENT_RING = 149;               // request
    static constexpr std::int16_t ACTION_GET_TOURNAMENT = 150;                      // request
    static constexpr std::int16_t ACTION_GET_TOURNAMENT_PARTICIPANTS = 151;         // request
    static constexpr std::int16_t ACTION_REQ_VOICE_CHAT = 153;                      // incoming
    static constexpr std::int16_t ACTION_INVITE_TO_EXISTING_VOICE_CHAT = 154;       // incoming
    static constexpr std::int16_t ACTION_SAVE_STATE = 200;                          // request
    static constexpr std::int16_t ACTION_LOAD_STATE = 205;                          // request
    static constexpr std::int16_t ACTION_EMAIL_SIGNIN = 302;                        // request
    static constexpr std::int16_t ACTION_GET_SETTINGS = 305;                        // request
    static constexpr std::int16_t ACTION_JOIN_ROOM = 320;                           // notice; incoming refusal
    static constexpr std::int16_t ACTION_GET_USER_DB_DATA = 321;                    // request
    static constexpr std::int16_t ACTION_GET_BUILDING = 400;                        // request
    static constexpr std::int16_t ACTION_GET_SUITE = 401;                           // request
    static constexpr std::int16_t ACTION_SET_BUILDING = 402;                        // notice
    static constexpr std::int16_t ACTION_SET_SUITE = 403;                           // notice
    static constexpr std::int16_t ACTION_BUY_HOUSE = 404;                           // notice
    static constexpr std::int16_t ACTION_VALIDATE_REALESTATE_OWNER = 405;           // request
    static constexpr std::int16_t ACTION_GET_PVP_LOOT = 406;                        // notice
    static constexpr std::int16_t ACTION_UP_LOOT_BLOCKED = 407;                     // request
    static constexpr std::int16_t ACTION_ATTACKED_ENEMY = 408;                      // notice
    static constexpr std::int16_t ACTION_ANIM = 409;                                // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_ANIM_BOOL = 410;                           // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_ANNOUNCE_NETWORKED_NPC = 411;              // broadcast to NPC spawn; incoming relay
    static constexpr std::int16_t ACTION_ANIM_NPC = 412;                            // broadcast to NPC area; incoming relay
    static constexpr std::int16_t ACTION_CHECK_NPC_OUT_OF_RANGE = 413;              // notice; incoming
    static constexpr std::int16_t ACTION_FETCH_SPAWN_DATA = 414;                    // request
    static constexpr std::int16_t ACTION_SET_NPC_LOOT = 415;                        // notice
    static constexpr std::int16_t ACTION_REPORT_TOXIC = 416;                        // notice
    static constexpr std::int16_t ACTION_MUTE_PLAYER = 417;                         // notice
    static constexpr std::int16_t ACTION_INCREASE_ITEM_LEVEL = 418;                 // notice
    static constexpr std::int16_t ACTION_ANNOUNCE_NPC_REINFORCEMENT = 419;          // broadcast to NPC area; incoming relay
    static constexpr std::int16_t ACTION_GET_QUEST = 420;                           // request
    static constexpr std::int16_t ACTION_GET_QUEST_REWARD = 421;                    // request
    static constexpr std::int16_t ACTION_SEND_PARTY_INVITE = 423;                   // notice
    static constexpr std::int16_t ACTION_ACCEPT_PARTY_INVITE = 424;                 // notice
    static constexpr std::int16_t ACTION_REMOVE_PARTY_MEMBER = 425;                 // notice
    static constexpr std::int16_t ACTION_SEND_PARTY_QUEST_INVITE = 426;             // notice
    static constexpr std::int16_t ACTION_ACCEPT_PARTY_QUEST_INVITE = 427;           // notice
    static constexpr std::int16_t ACTION_DIE_IN_PARTY_QUEST = 428;                  // notice
    static constexpr std::int16_t ACTION_SET_ITEM_LEVEL = 429;                      // request
    static constexpr std::int16_t ACTION_ANNOUNCE_RAGE_EFFECT = 432;                // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_CREATE_MMOITEM = 433;                      // request
    static constexpr std::int16_t ACTION_UPDATE_MMOITEM = 434;                      // notice
    static constexpr std::int16_t ACTION_DELETE_MMOITEM = 435;                      // request
    static constexpr std::int16_t ACTION_CREATE_MMOITEMVEHICLE_TEST = 436;
    static constexpr std::int16_t ACTION_ANNOUNCE_RAGE_ACTION = 437;                // incoming
    static constexpr std::int16_t ACTION_START_QUEST = 438;                         // request
    static constexpr std::int16_t ACTION_SET_BLOCK_SCENE = 439;                     // notice
    static constexpr std::int16_t ACTION_CLONE_ITEM_MULTI = 440;                    // reserved
    static constexpr std::int16_t ACTION_HEAL = 441;                                // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_NERDRAGE_POINTS = 442;                     // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_NERDRAGE_PARTICLE = 443;                   // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_TRACK = 445;                               // notice; incoming answer
    static constexpr std::int16_t ACTION_NERDRAGE_HANDSHAKE = 446;                  // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_NERDRAGE_ACCEPT_STATUS = 447;              // broadcast to room; incoming relay
    static constexpr std::int16_t ACTION_GET_SPECIAL_ACTION_MESSAGES = 448;         // request
    static constexpr std::int16_t ACTION_GET_STARTED_GOAL = 449;                    // request
    static constexpr std::int16_t ACTION_GET_NEW_GOAL = 450;                        // request
    static constexpr std::int16_t ACTION_START_GOAL = 451;                          // request
    static constexpr std::int16_t ACTION_GIVEUP_GOAL = 452;                         // request
    static constexpr std::int16_t ACTION_PLACE_DUEL_BET = 453;                      // notice
    static constexpr std::int16_t ACTION_GET_DUEL_BET = 454;                        // request
    static constexpr std::int16_t ACTION_UP_TIER = 455;                             // request
    static constexpr std::int16_t ACTION_DECREASE_ITEM_LEVEL = 456;                 // notice
    static constexpr std::int16_t ACTION_ADD_LIFE = 457;                            // notice; incoming
    static constexpr std::int16_t ACTION_PAY_QUEST_FEE = 480;                       // request
    static constexpr std::int16_t ACTION_STOP_JET = 9911;                           // incoming
    static constexpr std::int16_t ACTION_DELETE_QUEUED_ACTION_DATA = 9998;          // request
    static constexpr std::int16_t ACTION_REQUEST_QUEUED_ACTION_DATA = 9999;         // request

    // Target kinds of a broadcast (a short under "t").
    static constexpr std::int16_t TARGET_ROOM = 1;       // every other player in the sender's room
    static constexpr std::int16_t TARGET_PLAYER = 4;     // the one player named in "to"
    static constexpr std::int16_t TARGET_NPC_SPAWN = 5;  // players around "aoi" of a newly announced NPC
    static constexpr std::int16_t TARGET_NPC_AREA = 6;   // players around "aoi" of an NPC update

    // Types of queued action messages (the first field of a queued message's text).
    static constexpr std::int32_t ADD_FRIEND = 1;
    static constexpr std::int32_t DELETE_FRIEND = 2;
    static constexpr std::int32_t INBOX_ALERT = 3;
    static constexpr std::int32_t UPDATE_CLIENT_FROM_DB = 4;
    static constexpr std::int32_t PICKUP_ITEM = 5;
    static constexpr std::int32_t LOSE_PRIZE_FIGHT = 6;
    static constexpr std::int32_t WIN_PRIZE_FIGHT = 7;
    static constexpr std::int32_t DONE_CLANWAR = 8;
    static constexpr std::int32_t TEST_CLIENT = 9;
    static constexpr std::int32_t IGNORE = 10;

    // Type of queued action data.
    static constexpr std::int32_t QUEUED_ACTION_UPDATE_PARTY = 1;
};

} // namespace game
