#include "gswire/Value.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace gs {

std::string_view typeName(Type type) {
  static constexpr std::string_view names[TYPE_COUNT] = {
      "null",       "bool",      "byte",       "short",       "int",       "long",       "float",
      "double",     "text",      "byte[]",     "bool[]",      "short[]",   "int[]",      "long[]",
      "float[]",    "double[]",  "text[]",     "object",      "object[]"};
  auto i = static_cast<std::size_t>(type);
  return i < TYPE_COUNT ? names[i] : "?";
}

Object::Object() = default;
Object::~Object() = default;
Object::Object(const Object&) = default;
Object::Object(Object&&) noexcept = default;
Object& Object::operator=(const Object&) = default;
Object& Object::operator=(Object&&) noexcept = default;

std::ptrdiff_t Object::find(std::string_view key) const {
  // Keys are short: a plain byte loop beats a library call here.
  const std::size_t n = key.size();
  const char* kd = key.data();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string& k = entries_[i].key;
    if (k.size() != n) continue;
    const char* d = k.data();
    std::size_t j = 0;
    while (j < n && d[j] == kd[j]) ++j;
    if (j == n) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

Object& Object::put(std::string_view key, Value value) {
  // The wire says a key's length in one byte: a longer key is refused here (std::length_error), not cut
  // when the object is encoded.
  constexpr std::size_t MAX_KEY_BYTES = 255;
  if (key.size() > MAX_KEY_BYTES) throw std::length_error("wire key of " + std::to_string(key.size()) + " bytes");
  auto i = find(key);
  if (i >= 0) {
    entries_[static_cast<std::size_t>(i)].value = std::move(value);
  } else {
    append(key, std::move(value));
  }
  return *this;
}

void Object::append(std::string_view key, Value&& value) {
  entries_.emplace_back(key, std::move(value));
}

std::vector<std::string> Object::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.key);
  return out;
}

Object& Object::putNull(std::string_view key) { return put(key, Value()); }
Object& Object::putBool(std::string_view key, bool v) { return put(key, Value(v)); }
Object& Object::putByte(std::string_view key, std::int8_t v) { return put(key, Value(v)); }
Object& Object::putShort(std::string_view key, std::int16_t v) { return put(key, Value(v)); }
Object& Object::putInt(std::string_view key, std::int32_t v) { return put(key, Value(v)); }
Object& Object::putLong(std::string_view key, std::int64_t v) { return put(key, Value(v)); }
Object& Object::putFloat(std::string_view key, float v) { return put(key, Value(v)); }
Object& Object::putDouble(std::string_view key, double v) { return put(key, Value(v)); }
Object& Object::putText(std::string_view key, std::string_view v) { return put(key, Value(std::string(v))); }
Object& Object::putBytes(std::string_view key, Bytes v) { return put(key, Value(std::move(v))); }
Object& Object::putBoolArray(std::string_view key, std::vector<bool> v) { return put(key, Value(std::move(v))); }
Object& Object::putShortArray(std::string_view key, std::vector<std::int16_t> v) {
  return put(key, Value(std::move(v)));
}
Object& Object::putIntArray(std::string_view key, std::vector<std::int32_t> v) {
  return put(key, Value(std::move(v)));
}
Object& Object::putLongArray(std::string_view key, std::vector<std::int64_t> v) {
  return put(key, Value(std::move(v)));
}
Object& Object::putFloatArray(std::string_view key, std::vector<float> v) { return put(key, Value(std::move(v))); }

Object& Object::setText(std::string_view key, std::string_view v) {
  if (Value* kept = get(key))
    if (auto* text = kept->as<std::string>()) {
      text->assign(v);
      return *this;
    }
  return putText(key, v);
}

Object& Object::setFloatArray(std::string_view key, std::initializer_list<float> v) {
  if (Value* kept = get(key))
    if (auto* floats = kept->as<std::vector<float>>()) {
      floats->assign(v);
      return *this;
    }
  return putFloatArray(key, std::vector<float>(v));
}
Object& Object::putDoubleArray(std::string_view key, std::vector<double> v) {
  return put(key, Value(std::move(v)));
}
Object& Object::putTextArray(std::string_view key, std::vector<std::string> v) {
  return put(key, Value(std::move(v)));
}
Object& Object::putObject(std::string_view key, Object v) { return put(key, Value(std::move(v))); }
Object& Object::putObjectArray(std::string_view key, std::vector<Object> v) {
  return put(key, Value(std::move(v)));
}

bool Object::contains(std::string_view key) const { return find(key) >= 0; }
bool Object::containsType(std::string_view key, Type type) const {
  const Value* v = get(key);
  return v && v->type() == type;
}
std::optional<Type> Object::typeOf(std::string_view key) const {
  const Value* v = get(key);
  if (!v) return std::nullopt;
  return v->type();
}
const Value* Object::get(std::string_view key) const {
  auto i = find(key);
  return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}
Value* Object::get(std::string_view key) {
  auto i = find(key);
  return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}

template <class T>
const T* Object::getAs(std::string_view key) const {
  const Value* v = get(key);
  return v ? v->as<T>() : nullptr;
}

namespace {
template <class T>
std::optional<T> opt(const T* p) {
  return p ? std::optional<T>(*p) : std::nullopt;
}
}  // namespace

std::optional<bool> Object::getBool(std::string_view key) const { return opt(getAs<bool>(key)); }
std::optional<std::int8_t> Object::getByte(std::string_view key) const { return opt(getAs<std::int8_t>(key)); }
std::optional<std::int16_t> Object::getShort(std::string_view key) const { return opt(getAs<std::int16_t>(key)); }
std::optional<std::int32_t> Object::getInt(std::string_view key) const { return opt(getAs<std::int32_t>(key)); }
std::optional<std::int64_t> Object::getLong(std::string_view key) const { return opt(getAs<std::int64_t>(key)); }
std::optional<float> Object::getFloat(std::string_view key) const { return opt(getAs<float>(key)); }
std::optional<double> Object::getDouble(std::string_view key) const { return opt(getAs<double>(key)); }
std::optional<std::int64_t> Object::getInteger(std::string_view key) const {
  const Value* v = get(key);
  if (!v) return std::nullopt;
  if (auto p = v->as<std::int8_t>()) return *p;
  if (auto p = v->as<std::int16_t>()) return *p;
  if (auto p = v->as<std::int32_t>()) return *p;
  if (auto p = v->as<std::int64_t>()) return *p;
  return std::nullopt;
}
const std::string* Object::getText(std::string_view key) const { return getAs<std::string>(key); }
const Bytes* Object::getBytes(std::string_view key) const { return getAs<Bytes>(key); }
const std::vector<bool>* Object::getBoolArray(std::string_view key) const { return getAs<std::vector<bool>>(key); }
const std::vector<std::int16_t>* Object::getShortArray(std::string_view key) const {
  return getAs<std::vector<std::int16_t>>(key);
}
const std::vector<std::int32_t>* Object::getIntArray(std::string_view key) const {
  return getAs<std::vector<std::int32_t>>(key);
}
const std::vector<std::int64_t>* Object::getLongArray(std::string_view key) const {
  return getAs<std::vector<std::int64_t>>(key);
}
const std::vector<float>* Object::getFloatArray(std::string_view key) const {
  return getAs<std::vector<float>>(key);
}
const std::vector<double>* Object::getDoubleArray(std::string_view key) const {
  return getAs<std::vector<double>>(key);
}
const std::vector<std::string>* Object::getTextArray(std::string_view key) const {
  return getAs<std::vector<std::string>>(key);
}
const Object* Object::getObject(std::string_view key) const { return getAs<Object>(key); }
const std::vector<Object>* Object::getObjectArray(std::string_view key) const {
  return getAs<std::vector<Object>>(key);
}

bool Object::remove(std::string_view key) {
  auto i = find(key);
  if (i < 0) return false;
  entries_.erase(entries_.begin() + i);
  return true;
}
void Object::clear() { entries_.clear(); }
void Object::reserve(std::size_t n) { entries_.reserve(n); }
bool Object::operator==(const Object& other) const { return entries_ == other.entries_; }

namespace {

// Passwords, tokens and secrets: the login token, the datagram token, device secrets, push tokens.
bool isSecretKey(std::string_view key) {
  static constexpr std::string_view secrets[] = {"password", "pw", "req", "ds", "ut", "gst", "ptk"};
  return std::find(std::begin(secrets), std::end(secrets), key) != std::end(secrets);
}

void dumpText(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

template <class T>
void dumpNumber(std::string& out, T v) {
  if constexpr (std::is_floating_point_v<T>) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    out += buf;
  } else {
    out += std::to_string(v);
  }
}

void dumpValue(std::string& out, const Value& v);

void dumpObject(std::string& out, const Object& o) {
  out += '{';
  for (std::size_t i = 0; i < o.size(); ++i) {
    if (i) out += ", ";
    out += o.keyAt(i);
    out += ": ";
    if (isSecretKey(o.keyAt(i))) {
      out += "<hidden>";
    } else {
      dumpValue(out, o.valueAt(i));
    }
  }
  out += '}';
}

template <class Vec, class F>
void dumpList(std::string& out, const Vec& vec, F each) {
  out += '[';
  bool first = true;
  for (const auto& e : vec) {
    if (!first) out += ", ";
    first = false;
    each(e);
  }
  out += ']';
}

void dumpValue(std::string& out, const Value& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += x ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int8_t>) {
          out += std::to_string(static_cast<int>(x));
        } else if constexpr (std::is_arithmetic_v<T>) {
          dumpNumber(out, x);
        } else if constexpr (std::is_same_v<T, std::string>) {
          dumpText(out, x);
        } else if constexpr (std::is_same_v<T, Bytes>) {
          out += "bytes(" + std::to_string(x.size()) + ")";
        } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
          dumpList(out, x, [&](bool b) { out += b ? "true" : "false"; });
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          dumpList(out, x, [&](const std::string& s) { dumpText(out, s); });
        } else if constexpr (std::is_same_v<T, Object>) {
          dumpObject(out, x);
        } else if constexpr (std::is_same_v<T, std::vector<Object>>) {
          dumpList(out, x, [&](const Object& o) { dumpObject(out, o); });
        } else {
          dumpList(out, x, [&](auto n) { dumpNumber(out, n); });
        }
      },
      v.storage());
}

}  // namespace

std::string Object::dump() const {
  std::string out;
  dumpObject(out, *this);
  return out;
}

std::string Value::dump() const {
  std::string out;
  dumpValue(out, *this);
  return out;
}

}  // namespace gs
