#pragma once
// Typed key-value objects carried by the game-server wire.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace gs {

// Wire type tags; their numbers are part of the binary format (see Codec.h).
enum class Type : std::uint8_t {
  Null = 0,
  Bool = 1,
  Byte = 2,
  Short = 3,
  Int = 4,
  Long = 5,
  Float = 6,
  Double = 7,
  Text = 8,
  ByteArray = 9,
  BoolArray = 10,
  ShortArray = 11,
  IntArray = 12,
  LongArray = 13,
  FloatArray = 14,
  DoubleArray = 15,
  TextArray = 16,
  Object = 17,
  ObjectArray = 18,
};
inline constexpr std::uint8_t TYPE_COUNT = 19;

std::string_view typeName(Type type);

using Bytes = std::vector<std::uint8_t>;
class Value;
struct Entry;

// An ordered map of text keys to typed values. Insertion order is kept (several messages fix their key
// order); putting an existing key replaces its value in place.
class Object {
 public:
  // Out of line: Entry is incomplete here.
  Object();
  ~Object();
  Object(const Object&);
  Object(Object&&) noexcept;
  Object& operator=(const Object&);
  Object& operator=(Object&&) noexcept;

  // Writers; each returns *this so messages can be built in one expression.
  Object& put(std::string_view key, Value value);
  Object& putNull(std::string_view key);
  Object& putBool(std::string_view key, bool v);
  Object& putByte(std::string_view key, std::int8_t v);
  Object& putShort(std::string_view key, std::int16_t v);
  Object& putInt(std::string_view key, std::int32_t v);
  Object& putLong(std::string_view key, std::int64_t v);
  Object& putFloat(std::string_view key, float v);
  Object& putDouble(std::string_view key, double v);
  Object& putText(std::string_view key, std::string_view v);
  Object& putBytes(std::string_view key, Bytes v);
  Object& putBoolArray(std::string_view key, std::vector<bool> v);
  Object& putShortArray(std::string_view key, std::vector<std::int16_t> v);
  Object& putIntArray(std::string_view key, std::vector<std::int32_t> v);
  Object& putLongArray(std::string_view key, std::vector<std::int64_t> v);
  Object& putFloatArray(std::string_view key, std::vector<float> v);
  Object& putDoubleArray(std::string_view key, std::vector<double> v);
  Object& putTextArray(std::string_view key, std::vector<std::string> v);
  Object& putObject(std::string_view key, Object v);
  Object& putObjectArray(std::string_view key, std::vector<Object> v);
  // A message sent again and again is kept and rewritten: these write into the key's value of the same type
  // where there is one (no allocation once it has grown) and put the value otherwise.
  Object& setText(std::string_view key, std::string_view v);
  Object& setFloatArray(std::string_view key, std::initializer_list<float> v);

  // Readers check the type: a key holding another type reads as none.
  bool contains(std::string_view key) const;
  bool containsType(std::string_view key, Type type) const;
  std::optional<Type> typeOf(std::string_view key) const;
  const Value* get(std::string_view key) const;
  Value* get(std::string_view key);

  std::optional<bool> getBool(std::string_view key) const;
  std::optional<std::int8_t> getByte(std::string_view key) const;
  std::optional<std::int16_t> getShort(std::string_view key) const;
  std::optional<std::int32_t> getInt(std::string_view key) const;
  std::optional<std::int64_t> getLong(std::string_view key) const;
  std::optional<float> getFloat(std::string_view key) const;
  std::optional<double> getDouble(std::string_view key) const;
  // Any of byte, short, int or long, widened.
  std::optional<std::int64_t> getInteger(std::string_view key) const;
  const std::string* getText(std::string_view key) const;
  const Bytes* getBytes(std::string_view key) const;
  const std::vector<bool>* getBoolArray(std::string_view key) const;
  const std::vector<std::int16_t>* getShortArray(std::string_view key) const;
  const std::vector<std::int32_t>* getIntArray(std::string_view key) const;
  const std::vector<std::int64_t>* getLongArray(std::string_view key) const;
  const std::vector<float>* getFloatArray(std::string_view key) const;
  const std::vector<double>* getDoubleArray(std::string_view key) const;
  const std::vector<std::string>* getTextArray(std::string_view key) const;
  const Object* getObject(std::string_view key) const;
  const std::vector<Object>* getObjectArray(std::string_view key) const;

  bool remove(std::string_view key);
  void clear();
  std::size_t size() const;
  bool empty() const;
  std::vector<std::string> keys() const;
  const std::string& keyAt(std::size_t i) const;
  const Value& valueAt(std::size_t i) const;
  Value& valueAt(std::size_t i);
  void reserve(std::size_t n);

  // Readable form for logs. Values of "password", "pw" and "req" are never printed, at any depth.
  std::string dump() const;

  bool operator==(const Object& other) const;

 private:
  friend class Decoder;
  std::ptrdiff_t find(std::string_view key) const;
  template <class T>
  const T* getAs(std::string_view key) const;
  void append(std::string_view key, Value&& value);

  std::vector<Entry> entries_;
};

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, std::int8_t, std::int16_t, std::int32_t, std::int64_t, float,
                               double, std::string, Bytes, std::vector<bool>, std::vector<std::int16_t>,
                               std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<float>,
                               std::vector<double>, std::vector<std::string>, Object, std::vector<Object>>;

  Value() = default;
  template <class T, class = std::enable_if_t<std::is_constructible_v<Storage, T&&> &&
                                              !std::is_same_v<std::decay_t<T>, Value> &&
                                              !std::is_same_v<std::decay_t<T>, const char*>>>
  Value(T&& v) : storage_(std::forward<T>(v)) {}  // NOLINT: implicit by design
  Value(const char* text) : storage_(std::string(text)) {}
  // Builds the alternative in place (the decoder fills values without a move).
  template <class T, class... Args>
  explicit Value(std::in_place_type_t<T> type, Args&&... args) : storage_(type, std::forward<Args>(args)...) {}

  Type type() const { return static_cast<Type>(storage_.index()); }
  bool isNull() const { return storage_.index() == 0; }
  template <class T>
  const T* as() const { return std::get_if<T>(&storage_); }
  template <class T>
  T* as() { return std::get_if<T>(&storage_); }
  const Storage& storage() const { return storage_; }
  template <class T, class... Args>
  T& emplace(Args&&... args) {
    return storage_.template emplace<T>(std::forward<Args>(args)...);
  }

  // Readable form; see Object::dump.
  std::string dump() const;

  bool operator==(const Value& other) const { return storage_ == other.storage_; }

 private:
  Storage storage_;
};

struct Entry {
  Entry() = default;
  Entry(std::string_view k, Value v) : key(k), value(std::move(v)) {}
  explicit Entry(std::string_view k) : key(k) {}
  template <class T, class... Args>
  Entry(std::string_view k, std::in_place_type_t<T> type, Args&&... args)
      : key(k), value(type, std::forward<Args>(args)...) {}
  std::string key;
  Value value;
  bool operator==(const Entry& other) const = default;
};

inline std::size_t Object::size() const { return entries_.size(); }
inline bool Object::empty() const { return entries_.empty(); }
inline const std::string& Object::keyAt(std::size_t i) const { return entries_[i].key; }
inline const Value& Object::valueAt(std::size_t i) const { return entries_[i].value; }
inline Value& Object::valueAt(std::size_t i) { return entries_[i].value; }

static_assert(std::variant_size_v<Value::Storage> == TYPE_COUNT, "one alternative per wire type");

}  // namespace gs
