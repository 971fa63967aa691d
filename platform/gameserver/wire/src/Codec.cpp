#include "gswire/Codec.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace gs {

std::string_view decodeErrorName(DecodeError e) {
  switch (e) {
    case DecodeError::None: return "none";
    case DecodeError::Truncated: return "truncated";
    case DecodeError::BadVersion: return "bad version";
    case DecodeError::NegativeCount: return "negative count";
    case DecodeError::TooManyElements: return "too many elements";
    case DecodeError::TextTooLong: return "text too long";
    case DecodeError::BadTypeTag: return "bad type tag";
    case DecodeError::BadBool: return "bad bool";
    case DecodeError::BadUtf8: return "bad utf-8";
    case DecodeError::DuplicateKey: return "duplicate key";
    case DecodeError::TooDeep: return "too deep";
    case DecodeError::TrailingBytes: return "trailing bytes";
    case DecodeError::FrameTooLarge: return "frame too large";
    case DecodeError::EmptyFrame: return "empty frame";
  }
  return "?";
}

namespace {

// ---------------------------------------------------------------- bytes

template <class U>
U byteSwap(U u) {
  static_assert(std::is_unsigned_v<U>);
  if constexpr (sizeof(U) == 1) {
    return u;
  } else if constexpr (sizeof(U) == 2) {
    return __builtin_bswap16(u);
  } else if constexpr (sizeof(U) == 4) {
    return __builtin_bswap32(u);
  } else {
    return __builtin_bswap64(u);
  }
}

// The unsigned integer of T's size that holds T's bits.
template <class T>
using BitsOf = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                  std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                     std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

// Big-endian loads and stores of integers and IEEE-754 floats; no alignment needed.
template <class T>
T loadBig(const std::uint8_t* p) {
  BitsOf<T> u;
  std::memcpy(&u, p, sizeof u);
  if constexpr (std::endian::native == std::endian::little) u = byteSwap(u);
  return std::bit_cast<T>(u);
}
template <class T>
void storeBig(std::uint8_t* p, T v) {
  auto u = std::bit_cast<BitsOf<T>>(v);
  if constexpr (std::endian::native == std::endian::little) u = byteSwap(u);
  std::memcpy(p, &u, sizeof u);
}

// ---------------------------------------------------------------- UTF-8

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;

std::uint64_t load64(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Length of the well-formed sequence at p (whose first byte is not ASCII), or 0. Rejects stray
// continuation bytes, overlong forms, surrogates and values past U+10FFFF.
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end) {
  const unsigned c = p[0];
  const auto left = end - p;
  auto cont = [](unsigned b) { return (b & 0xC0) == 0x80; };
  if (c < 0xC2) return 0;  // a continuation byte, or the overlong leads C0 and C1
  if (c < 0xE0) return left >= 2 && cont(p[1]) ? 2 : 0;
  if (c < 0xF0) {
    if (left < 3) return 0;
    const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;  // E0: below A0 is overlong
    const unsigned hi = c == 0xED ? 0x9F : 0xBF;  // ED: above 9F are surrogates
    return p[1] >= lo && p[1] <= hi && cont(p[2]) ? 3 : 0;
  }
  if (c < 0xF5) {
    if (left < 4) return 0;
    const unsigned lo = c == 0xF0 ? 0x90 : 0x80;  // F0: below 90 is overlong
    const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;  // F4: above 8F is past U+10FFFF
    return p[1] >= lo && p[1] <= hi && cont(p[2]) && cont(p[3]) ? 4 : 0;
  }
  return 0;
}

// The bytes with their high bit set among the 64 at p, bit i for byte i (0: all ASCII); with Copy, the 64
// bytes are copied to dst on the way. Vector words where the target has them, plain words elsewhere.
template <bool Copy>
std::uint64_t highBytesOf64(const unsigned char* p, char* dst) {
#if defined(__SSE2__)
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
  if constexpr (Copy) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48), d);
  }
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) return 0;
  auto bits = [](__m128i v) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(v))); };
  return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
#else
#if defined(__aarch64__) && defined(__ARM_NEON)
  const uint8x16_t a = vld1q_u8(p), b = vld1q_u8(p + 16), c = vld1q_u8(p + 32), d = vld1q_u8(p + 48);
  if constexpr (Copy) {
    auto* o = reinterpret_cast<std::uint8_t*>(dst);
    vst1q_u8(o, a);
    vst1q_u8(o + 16, b);
    vst1q_u8(o + 32, c);
    vst1q_u8(o + 48, d);
  }
  if (vmaxvq_u8(vorrq_u8(vorrq_u8(a, b), vorrq_u8(c, d))) < 0x80) return 0;
#else
  if constexpr (Copy) std::memcpy(dst, p, 64);
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < 64; i += 8) any |= load64(p + i);
  if ((any & HIGH_BITS) == 0) return 0;
#endif
  std::uint64_t bits = 0;  // a window with non-ASCII in it: gathered byte by byte
  for (std::size_t i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(p[i] >> 7) << i;
  return bits;
#endif
}

// Checks that n bytes at src are UTF-8 and, when Copy, copies them to dst in the same pass. ASCII, which
// most protocol text is, goes 64 bytes at a time; in a window with other characters, the mask of its
// non-ASCII bytes leads from one character to the next, so the ASCII between them costs nothing more.
template <bool Copy>
bool scanUtf8(const unsigned char* src, std::size_t n, char* dst) {
  const unsigned char* p = src;
  const unsigned char* const end = src + n;
  while (end - p >= 64) {
    std::uint64_t high = highBytesOf64<Copy>(p, dst);
    std::size_t next = 64;  // where the next window starts
    while (high) {
      const auto at = static_cast<std::size_t>(std::countr_zero(high));
      const std::size_t len = sequenceLength(p + at, end);
      if (len == 0) return false;
      next = at + len;
      high = next >= 64 ? 0 : high & (~std::uint64_t{0} << next);  // its continuation bytes are taken
    }
    if (next > 64) {  // the last character runs past the window
      if constexpr (Copy) std::memcpy(dst + 64, p + 64, next - 64);
    } else {
      next = 64;
    }
    p += next;
    if constexpr (Copy) dst += next;
  }
  while (p < end) {  // the tail, under 64 bytes: words while ASCII
    if (end - p >= 8) {
      const std::uint64_t a = load64(p) & HIGH_BITS;
      if (a == 0) {
        if constexpr (Copy) std::memcpy(dst, p, 8);
        p += 8;
        if constexpr (Copy) dst += 8;
        continue;
      }
    }
    if (*p < 0x80) {
      if constexpr (Copy) *dst++ = static_cast<char>(*p);
      ++p;
      continue;
    }
    const std::size_t len = sequenceLength(p, end);
    if (len == 0) return false;
    if constexpr (Copy) {
      for (std::size_t i = 0; i < len; ++i) dst[i] = static_cast<char>(p[i]);
      dst += len;
    }
    p += len;
  }
  return true;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  return scanUtf8<false>(reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr);
}

// ---------------------------------------------------------------- encoding

namespace {

std::size_t objectBytes(const Object& o);

// Bytes a value takes after its type tag.
std::size_t valueBytes(const Value& v) {
  return std::visit(
      [](const auto& x) -> std::size_t {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else if constexpr (std::is_arithmetic_v<T>) {
          return sizeof(T);  // bool travels as one byte, like its C++ size here
        } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Bytes>) {
          return 4 + x.size();
        } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
          return 4 + x.size();
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          std::size_t n = 4;
          for (const auto& s : x) n += 4 + s.size();
          return n;
        } else if constexpr (std::is_same_v<T, Object>) {
          return objectBytes(x);
        } else if constexpr (std::is_same_v<T, std::vector<Object>>) {
          std::size_t n = 4;
          for (const auto& o : x) n += objectBytes(o);
          return n;
        } else {
          return 4 + x.size() * sizeof(typename T::value_type);
        }
      },
      v.storage());
}

// Keys longer than a u8 can say are a programming error; they are cut rather than corrupt the frame.
std::size_t keyBytes(const std::string& k) { return k.size() > 255 ? 255 : k.size(); }

std::size_t objectBytes(const Object& o) {
  std::size_t n = 4;
  for (std::size_t i = 0; i < o.size(); ++i) n += 2 + keyBytes(o.keyAt(i)) + valueBytes(o.valueAt(i));
  return n;
}

static_assert(sizeof(bool) == 1 && sizeof(float) == 4 && sizeof(double) == 8);

// Writes into bytes already sized to what the message takes (objectBytes), so no write checks for room.
class Writer {
 public:
  explicit Writer(std::uint8_t* p) : p_(p) {}
  std::uint8_t* position() const { return p_; }

  void u8(std::uint8_t v) { *p_++ = v; }
  template <class T>
  void big(T v) {
    storeBig(p_, v);
    p_ += sizeof(T);
  }
  void count(std::size_t n) { big(static_cast<std::int32_t>(n)); }
  void raw(const void* p, std::size_t n) {
    if (n) std::memcpy(p_, p, n);
    p_ += n;
  }
  void text(std::string_view s) {
    count(s.size());
    raw(s.data(), s.size());
  }

  void object(const Object& o) {
    count(o.size());
    for (std::size_t i = 0; i < o.size(); ++i) {
      const std::string& k = o.keyAt(i);
      const std::size_t kn = keyBytes(k);
      u8(static_cast<std::uint8_t>(kn));
      raw(k.data(), kn);
      value(o.valueAt(i));
    }
  }

  void value(const Value& v) {
    u8(static_cast<std::uint8_t>(v.type()));
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
          } else if constexpr (std::is_same_v<T, bool>) {
            u8(x ? 1 : 0);
          } else if constexpr (std::is_arithmetic_v<T>) {
            big(x);
          } else if constexpr (std::is_same_v<T, std::string>) {
            text(x);
          } else if constexpr (std::is_same_v<T, Bytes>) {
            count(x.size());
            raw(x.data(), x.size());
          } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
            count(x.size());
            for (bool b : x) u8(b ? 1 : 0);
          } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            count(x.size());
            for (const auto& s : x) text(s);
          } else if constexpr (std::is_same_v<T, Object>) {
            object(x);
          } else if constexpr (std::is_same_v<T, std::vector<Object>>) {
            count(x.size());
            for (const auto& o : x) object(o);
          } else {
            count(x.size());
            using E = typename T::value_type;
            for (std::size_t i = 0; i < x.size(); ++i) storeBig(p_ + i * sizeof(E), x[i]);
            p_ += x.size() * sizeof(E);
          }
        },
        v.storage());
  }

 private:
  std::uint8_t* p_;
};

}  // namespace

void encodePayload(const Object& message, Bytes& out) {
  const std::size_t at = out.size();
  const std::size_t n = 1 + objectBytes(message);
  // Only the bytes about to be written are sized; what the buffer held before costs nothing.
  out.resize(at + n);
  Writer w(out.data() + at);
  w.u8(WIRE_VERSION);
  w.object(message);
  assert(w.position() == out.data() + at + n);
}

Bytes encodePayload(const Object& message) {
  Bytes out;
  encodePayload(message, out);
  return out;
}

void encodeFrame(const Object& message, Bytes& out) {
  std::size_t at = out.size();
  out.resize(at + FRAME_HEADER_BYTES);
  encodePayload(message, out);
  storeBig(out.data() + at, static_cast<std::uint32_t>(out.size() - at - FRAME_HEADER_BYTES));
}

Bytes encodeFrame(const Object& message) {
  Bytes out;
  encodeFrame(message, out);
  return out;
}

// ---------------------------------------------------------------- decoding

class Decoder {
 public:
  Decoder(std::span<const std::uint8_t> in, const Limits& limits) : p_(in.data()), end_(in.data() + in.size()),
                                                                   begin_(in.data()), limits_(limits) {}

  DecodeError error = DecodeError::None;
  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
  bool atEnd() const { return p_ == end_; }

  bool fail(DecodeError e) {
    if (error == DecodeError::None) error = e;
    return false;
  }

  bool need(std::size_t n) { return n <= remaining() || fail(DecodeError::Truncated); }

  bool u8(std::uint8_t& v) {
    if (!need(1)) return false;
    v = *p_++;
    return true;
  }
  template <class T>
  bool big(T& v) {
    if (!need(sizeof(T))) return false;
    v = loadBig<T>(p_);
    p_ += sizeof(T);
    return true;
  }

  // A count of elements each at least minBytes long, checked against limits and the bytes that remain.
  bool count(std::size_t& n, std::size_t minBytes, std::size_t limit,
             DecodeError tooMany = DecodeError::TooManyElements) {
    std::int32_t c;
    if (!big(c)) return false;
    if (c < 0) return fail(DecodeError::NegativeCount);
    n = static_cast<std::size_t>(c);
    if (n > limit) return fail(tooMany);
    if (minBytes && n > remaining() / minBytes) return fail(DecodeError::Truncated);
    return true;
  }

  bool text(std::string& out) {
    std::size_t n;
    if (!count(n, 1, limits_.maxTextBytes, DecodeError::TextTooLong)) return false;
    if (n < 16) {
      // Fits the string's own buffer: checked in place, then copied without an allocation.
      if (!validShortText(p_, n)) return fail(DecodeError::BadUtf8);
      out.assign(reinterpret_cast<const char*>(p_), n);
    } else {
      out.resize(n);
      if (!scanUtf8<true>(p_, n, out.data())) return fail(DecodeError::BadUtf8);
    }
    p_ += n;
    return true;
  }

  // Arrays of fixed-size elements: the count check has made sure all of them are there.
  template <class T>
  bool fixedArray(std::vector<T>& out) {
    std::size_t n;
    if (!count(n, sizeof(T), limits_.maxElements)) return false;
    out.resize(n);
    T* o = out.data();
    for (std::size_t i = 0; i < n; ++i) o[i] = loadBig<T>(p_ + i * sizeof(T));
    p_ += n * sizeof(T);
    return true;
  }

  bool object(Object& o, std::size_t depth) {
    if (depth > limits_.maxDepth) return fail(DecodeError::TooDeep);
    std::size_t n;
    // Smallest entry: key length byte + type tag (an empty key holding null).
    if (!count(n, 2, limits_.maxElements)) return false;
    std::vector<Entry>& entries = o.entries_;
    entries.reserve(n);
    // Past a few dozen keys the duplicate check looks keys up in a set instead of going through them all.
    std::unique_ptr<std::unordered_set<std::string_view>> seen;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t kn;
      if (!u8(kn) || !need(kn)) return false;
      const std::string_view key(reinterpret_cast<const char*>(p_), kn);
      p_ += kn;
      if (!validShortText(reinterpret_cast<const unsigned char*>(key.data()), kn)) return fail(DecodeError::BadUtf8);
      if (i < LINEAR_KEYS) {
        for (const Entry& e : entries) {
          if (sameShortText(e.key, key)) return fail(DecodeError::DuplicateKey);
        }
      } else {
        if (!seen) {
          seen = std::make_unique<std::unordered_set<std::string_view>>(n);
          for (const Entry& e : entries) seen->insert(e.key);
        }
        if (!seen->insert(key).second) return fail(DecodeError::DuplicateKey);
      }
      if (!entry(entries, key, depth)) return false;
    }
    return true;
  }

  // Decodes one value and appends it under key, built in place.
  bool entry(std::vector<Entry>& entries, std::string_view key, std::size_t depth) {
    std::uint8_t tag;
    if (!u8(tag)) return false;
    if (tag >= TYPE_COUNT) return fail(DecodeError::BadTypeTag);
    switch (static_cast<Type>(tag)) {
      case Type::Null: entries.emplace_back(key); return true;
      case Type::Bool: {
        std::uint8_t b;
        if (!u8(b)) return false;
        if (b > 1) return fail(DecodeError::BadBool);
        entries.emplace_back(key, std::in_place_type<bool>, b == 1);
        return true;
      }
      case Type::Byte: return scalar<std::int8_t>(entries, key);
      case Type::Short: return scalar<std::int16_t>(entries, key);
      case Type::Int: return scalar<std::int32_t>(entries, key);
      case Type::Long: return scalar<std::int64_t>(entries, key);
      case Type::Float: return scalar<float>(entries, key);
      case Type::Double: return scalar<double>(entries, key);
      case Type::Text: return text(*emplace<std::string>(entries, key));
      case Type::ByteArray: {
        std::size_t n;
        if (!count(n, 1, limits_.maxTextBytes, DecodeError::TextTooLong)) return false;
        entries.emplace_back(key, std::in_place_type<Bytes>, p_, p_ + n);
        p_ += n;
        return true;
      }
      case Type::BoolArray: {
        std::size_t n;
        if (!count(n, 1, limits_.maxElements)) return false;
        auto& v = *emplace<std::vector<bool>>(entries, key);
        v.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
          if (p_[i] > 1) {
            p_ += i + 1;
            return fail(DecodeError::BadBool);
          }
          v[i] = p_[i] == 1;
        }
        p_ += n;
        return true;
      }
      case Type::ShortArray: return fixedArray(*emplace<std::vector<std::int16_t>>(entries, key));
      case Type::IntArray: return fixedArray(*emplace<std::vector<std::int32_t>>(entries, key));
      case Type::LongArray: return fixedArray(*emplace<std::vector<std::int64_t>>(entries, key));
      case Type::FloatArray: return fixedArray(*emplace<std::vector<float>>(entries, key));
      case Type::DoubleArray: return fixedArray(*emplace<std::vector<double>>(entries, key));
      case Type::TextArray: {
        std::size_t n;
        if (!count(n, 4, limits_.maxElements)) return false;
        auto& v = *emplace<std::vector<std::string>>(entries, key, n);
        for (auto& s : v) {
          if (!text(s)) return false;
        }
        return true;
      }
      case Type::Object: return object(*emplace<Object>(entries, key), depth + 1);
      case Type::ObjectArray: {
        std::size_t n;
        if (!count(n, 4, limits_.maxElements)) return false;
        if (depth + 1 > limits_.maxDepth) return fail(DecodeError::TooDeep);
        auto& v = *emplace<std::vector<Object>>(entries, key, n);
        for (auto& o : v) {
          if (!object(o, depth + 1)) return false;
        }
        return true;
      }
    }
    return fail(DecodeError::BadTypeTag);
  }

 private:
  static constexpr std::size_t LINEAR_KEYS = 32;

  // Keys are short: a plain loop beats a library call here.
  static bool sameShortText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  // Short ASCII (most keys and small texts) is recognised inline, in at most two overlapping words.
  static bool validShortText(const unsigned char* p, std::size_t n) {
    std::uint64_t high;
    if (n >= 8 && n <= 16) {
      high = (load64(p) | load64(p + n - 8)) & HIGH_BITS;
    } else if (n >= 4 && n < 8) {
      std::uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      high = (a | b) & 0x80808080u;
    } else if (n < 4) {
      high = 0;
      for (std::size_t i = 0; i < n; ++i) high |= p[i] & 0x80u;
    } else {
      return scanUtf8<false>(p, n, nullptr);
    }
    return high == 0 || scanUtf8<false>(p, n, nullptr);
  }

  template <class T, class... Args>
  static T* emplace(std::vector<Entry>& entries, std::string_view key, Args&&... args) {
    // The object's entries were reserved for its count: nothing moves while the value is filled in.
    return entries.emplace_back(key, std::in_place_type<T>, std::forward<Args>(args)...).value.template as<T>();
  }
  template <class T>
  bool scalar(std::vector<Entry>& entries, std::string_view key) {
    T v;
    if (!big(v)) return false;
    entries.emplace_back(key, std::in_place_type<T>, v);
    return true;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  const std::uint8_t* begin_;
  const Limits& limits_;
};

DecodeResult decodePayload(std::span<const std::uint8_t> payload, const Limits& limits) {
  DecodeResult r;
  if (payload.empty()) {
    r.error = DecodeError::EmptyFrame;
    return r;
  }
  if (payload.size() > limits.maxFrameBytes) {
    r.error = DecodeError::FrameTooLarge;
    return r;
  }
  Decoder in(payload, limits);
  std::uint8_t version = 0;
  in.u8(version);
  if (version != WIRE_VERSION) {
    r.error = DecodeError::BadVersion;
    r.offset = 0;
    return r;
  }
  Object& o = r.object.emplace();
  if (in.object(o, 1) && !in.atEnd()) in.fail(DecodeError::TrailingBytes);
  r.offset = in.offset();
  r.error = in.error;
  if (!r.ok()) r.object.reset();
  return r;
}


// ---------------------------------------------------------------- frames

void FrameReader::append(std::span<const std::uint8_t> bytes) {
  if (failed_) return;
  // Compact once the consumed prefix dominates, so the buffer does not grow without bound.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<DecodeResult> FrameReader::next() {
  if (failed_) return std::nullopt;
  std::size_t have = buffer_.size() - start_;
  if (have < FRAME_HEADER_BYTES) return std::nullopt;
  const std::uint8_t* h = buffer_.data() + start_;
  std::uint32_t n = (std::uint32_t{h[0]} << 24) | (std::uint32_t{h[1]} << 16) | (std::uint32_t{h[2]} << 8) | h[3];
  DecodeResult r;
  if (n == 0) r.error = DecodeError::EmptyFrame;
  if (n > limits_.maxFrameBytes) r.error = DecodeError::FrameTooLarge;
  if (!r.ok()) {
    failed_ = true;
    return r;
  }
  if (have - FRAME_HEADER_BYTES < n) return std::nullopt;
  r = decodePayload(std::span<const std::uint8_t>(h + FRAME_HEADER_BYTES, n), limits_);
  start_ += FRAME_HEADER_BYTES + n;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  if (!r.ok()) failed_ = true;
  return r;
}

void FrameReader::reset() {
  buffer_.clear();
  start_ = 0;
  failed_ = false;
}

}  // namespace gs
