#pragma once
// Envelope of the messages between the game-server client and the server. Every frame or datagram is one
// gs::Object whose "k" (short) is a MessageKind; the other keys depend on the kind and are listed beside it.
// Users travel as {i int id, n text name, v object variables, ap float[3] area point (when known)};
// MMO items as {i int id, v object variables, ap float[3]}; rooms as {i int id, n text name, c int capacity,
// u object[] users}.

#include <cstdint>
#include <string_view>

namespace gs::proto {

enum class MessageKind : std::int16_t {
  // client -> server
  Login = 1,            // u text user, pw text password, z text zone, p object params
  ExtensionRequest = 2, // c text command, p object params, r int room id (absent: zone)
  SetUserVariables = 3, // v object: variable name -> value, each written whole
  PrivateMessage = 4,   // to int recipient id, m text, p object params (optional)
  Ping = 5,             // t long client stamp
  UdpInit = 6,          // (datagram) ut long session token
  Logout = 7,
  // server -> client
  LoginOk = 20,         // u user, ut long datagram token, p object params
  LoginError = 21,      // e text message, ec short code
  RoomJoin = 22,        // r room
  RoomJoinError = 23,   // e text message, ec short code
  UserEnterRoom = 24,   // r int room id, u user
  UserExitRoom = 25,    // r int room id, i int user id
  UserVariables = 26,   // i int user id, v object changed variables (a null value deletes)
  ExtensionResponse = 27, // c text command, p object params, s text sender (relays only)
  PublicMessage = 28,   // s int sender id, sn text sender name, m text, p object params
  PrivateMessageIn = 29,// s int sender id, sn text sender name, m text, p object params
  AdminMessage = 30,    // m text, p object params
  Proximity = 31,       // au user[], ru user[] ({i, n}), ai item[], ri item[] ({i})
  ItemVariables = 32,   // i int item id, v object changed variables
  Pong = 33,            // t long stamp as sent
  UdpInitOk = 34,       // (datagram)
  UdpInitError = 35,    // (stream) e text
  Kicked = 36,          // e text reason; the server closes the connection after it
};

inline constexpr std::string_view KIND = "k";
inline constexpr std::string_view ADMIN_NAME = "{Server.Admin}";
inline constexpr std::string_view ROOM_EXTENSION = "c";
inline constexpr std::string_view ZONE_EXTENSION = "z";
inline constexpr int MAX_PRIVATE_TEXT = 650;  // characters

}  // namespace gs::proto
