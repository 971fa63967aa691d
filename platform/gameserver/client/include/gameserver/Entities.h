#pragma once
// Users, rooms and MMO items as the game-server client knows them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gswire/Value.h"

namespace gs {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

class User {
 public:
  User(std::int32_t id, std::string name) : id_(id), name_(std::move(name)) {}

  std::int32_t id() const { return id_; }
  const std::string& name() const { return name_; }
  bool isItMe() const { return isMe_; }
  // The point the server places the user at for proximity; none until the user reported one.
  const std::optional<Vec3>& aoiEntryPoint() const { return aoiEntryPoint_; }

  // User variables in the order the server holds them; each variable is one value written whole.
  const Object& variables() const { return variables_; }
  bool containsVariable(std::string_view name) const { return variables_.contains(name); }
  const Value* getVariable(std::string_view name) const { return variables_.get(name); }

  // Updated by the client from server messages.
  void setMe(bool me) { isMe_ = me; }
  void setAoiEntryPoint(std::optional<Vec3> p) { aoiEntryPoint_ = p; }
  Object& mutableVariables() { return variables_; }

 private:
  std::int32_t id_;
  std::string name_;
  bool isMe_ = false;
  std::optional<Vec3> aoiEntryPoint_;
  Object variables_;
};
using UserPtr = std::shared_ptr<User>;

class MMOItem {
 public:
  explicit MMOItem(std::int32_t id) : id_(id) {}

  std::int32_t id() const { return id_; }
  const std::optional<Vec3>& aoiEntryPoint() const { return aoiEntryPoint_; }
  const Object& variables() const { return variables_; }
  bool containsVariable(std::string_view name) const { return variables_.contains(name); }
  const Value* getVariable(std::string_view name) const { return variables_.get(name); }

  void setAoiEntryPoint(std::optional<Vec3> p) { aoiEntryPoint_ = p; }
  Object& mutableVariables() { return variables_; }

 private:
  std::int32_t id_;
  std::optional<Vec3> aoiEntryPoint_;
  Object variables_;
};
using MMOItemPtr = std::shared_ptr<MMOItem>;

class Room {
 public:
  Room(std::int32_t id, std::string name, std::int32_t capacity = 0)
      : id_(id), name_(std::move(name)), capacity_(capacity) {}

  std::int32_t id() const { return id_; }
  const std::string& name() const { return name_; }
  std::int32_t capacity() const { return capacity_; }
  const std::vector<UserPtr>& users() const { return users_; }
  UserPtr userByName(std::string_view name) const;
  UserPtr userById(std::int32_t id) const;
  bool containsUser(std::string_view name) const { return userByName(name) != nullptr; }

  void addUser(UserPtr user);
  void removeUser(std::int32_t id);

 private:
  std::int32_t id_;
  std::string name_;
  std::int32_t capacity_;
  std::vector<UserPtr> users_;
};
using RoomPtr = std::shared_ptr<Room>;

// Every user the client has heard of in the current session, by name and id.
class UserManager {
 public:
  UserPtr userByName(std::string_view name) const;
  UserPtr userById(std::int32_t id) const;
  std::size_t size() const { return users_.size(); }

  UserPtr add(UserPtr user);  // returns the known user of that id when there is one
  void remove(std::int32_t id);
  void clear() { users_.clear(); }

 private:
  std::vector<UserPtr> users_;
};

}  // namespace gs
