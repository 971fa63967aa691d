/*
 * Looks up, adds and removes users by linear scan over two separate lists, one per room and one in
 * the manager. A lookup without a match gives null. On a repeated id, a room takes the newer
 * object, while the manager keeps its first.
 */
#include "gameserver/Entities.h"

#include <algorithm>

namespace gs {

UserPtr Room::userByName(std::string_view name) const {
  for (const auto& u : users_) {
    if (u->name() == name) return u;
  }
  return nullptr;
}

UserPtr Room::userById(std::int32_t id) const {
  for (const auto& u : users_) {
    if (u->id() == id) return u;
  }
  return nullptr;
}

void Room::addUser(UserPtr user) {
  if (!user) return;
  for (auto& u : users_) {
    if (u->id() == user->id()) {
      // Return at once: user is moved from, and another pass would read its id.
      u = std::move(user);
      return;
    }
  }
  users_.push_back(std::move(user));
}

void Room::removeUser(std::int32_t id) {
  std::erase_if(users_, [&](const UserPtr& u) { return u->id() == id; });
}

UserPtr UserManager::userByName(std::string_view name) const {
  for (const auto& u : users_) {
    if (u->name() == name) return u;
  }
  return nullptr;
}

UserPtr UserManager::userById(std::int32_t id) const {
  for (const auto& u : users_) {
    if (u->id() == id) return u;
  }
  return nullptr;
}

UserPtr UserManager::add(UserPtr user) {
  // Callers should go on with the returned pointer, which may not be the one passed in.
  if (auto known = userById(user->id())) return known;
  users_.push_back(user);
  return user;
}

void UserManager::remove(std::int32_t id) {
  std::erase_if(users_, [&](const UserPtr& u) { return u->id() == id; });
}

}  // namespace gs
