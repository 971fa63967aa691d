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
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GS_UTF8_AVX2 1
#include <immintrin.h>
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

// The bytes with their high bit set among the 64 at p, bit i for byte i (0: all ASCII). Vector words where
// the target has them, plain words elsewhere.
std::uint64_t highBytesOf64(const unsigned char* p) {
#if defined(__SSE2__)
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) return 0;
  auto bits = [](__m128i v) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(v))); };
  return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
#else
#if defined(__aarch64__) && defined(__ARM_NEON)
  const uint8x16_t a = vld1q_u8(p), b = vld1q_u8(p + 16), c = vld1q_u8(p + 32), d = vld1q_u8(p + 48);
  if (vmaxvq_u8(vorrq_u8(vorrq_u8(a, b), vorrq_u8(c, d))) < 0x80) return 0;
#else
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < 64; i += 8) any |= load64(p + i);
  if ((any & HIGH_BITS) == 0) return 0;
#endif
  std::uint64_t bits = 0;  // a window with non-ASCII in it: gathered byte by byte
  for (std::size_t i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(p[i] >> 7) << i;
  return bits;
#endif
}

#ifdef GS_UTF8_AVX2
// Where the CPU has AVX2, blocks holding other characters than ASCII are checked without branches: each
// byte is classified from its own high nibble and the previous byte's two nibbles (three table lookups
// whose bits mark what that pair of bytes may not be), plus a check that the bytes two and three after a
// three- or four-byte lead are continuations (Keiser and Lemire's lookup method).
namespace avx2 {

#define GS_AVX2 __attribute__((target("avx2")))

constexpr std::uint8_t TOO_SHORT = 1 << 0;   // a lead followed by ASCII or another lead
constexpr std::uint8_t TOO_LONG = 1 << 1;    // ASCII followed by a continuation
constexpr std::uint8_t OVERLONG_3 = 1 << 2;  // E0 80..9F
constexpr std::uint8_t TOO_LARGE = 1 << 3;   // F4 90..BF, F5..FF
constexpr std::uint8_t SURROGATE = 1 << 4;   // ED A0..BF
constexpr std::uint8_t OVERLONG_2 = 1 << 5;  // C0, C1
constexpr std::uint8_t TOO_LARGE_1000 = 1 << 6;  // F5..FF 80..8F
constexpr std::uint8_t OVERLONG_4 = 1 << 6;  // F0 80..8F
constexpr std::uint8_t TWO_CONTS = 1 << 7;   // a continuation after a continuation (the length check decides)
constexpr std::uint8_t CARRY = TOO_SHORT | TOO_LONG | TWO_CONTS;

GS_AVX2 inline __m256i table(std::uint8_t t0, std::uint8_t t1, std::uint8_t t2, std::uint8_t t3, std::uint8_t t4,
                             std::uint8_t t5, std::uint8_t t6, std::uint8_t t7, std::uint8_t t8, std::uint8_t t9,
                             std::uint8_t t10, std::uint8_t t11, std::uint8_t t12, std::uint8_t t13,
                             std::uint8_t t14, std::uint8_t t15) {
  const __m128i t = _mm_setr_epi8(static_cast<char>(t0), static_cast<char>(t1), static_cast<char>(t2),
                                  static_cast<char>(t3), static_cast<char>(t4), static_cast<char>(t5),
                                  static_cast<char>(t6), static_cast<char>(t7), static_cast<char>(t8),
                                  static_cast<char>(t9), static_cast<char>(t10), static_cast<char>(t11),
                                  static_cast<char>(t12), static_cast<char>(t13), static_cast<char>(t14),
                                  static_cast<char>(t15));
  return _mm256_broadcastsi128_si256(t);
}

struct Checker {
  __m256i byte1High, byte1Low, byte2High, lowNibble, error, incompleteMax;

  GS_AVX2 Checker() {
    byte1High = table(TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG,  // ASCII
                      TWO_CONTS, TWO_CONTS, TWO_CONTS, TWO_CONTS,                                   // 10xx
                      TOO_SHORT | OVERLONG_2,                                                       // 1100
                      TOO_SHORT,                                                                    // 1101
                      TOO_SHORT | OVERLONG_3 | SURROGATE,                                           // 1110
                      TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4);                         // 1111
    constexpr std::uint8_t LARGE = CARRY | TOO_LARGE | TOO_LARGE_1000;
    byte1Low = table(CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4, CARRY | OVERLONG_2, CARRY, CARRY,
                     CARRY | TOO_LARGE, LARGE, LARGE, LARGE, LARGE, LARGE, LARGE, LARGE, LARGE,
                     LARGE | SURROGATE, LARGE, LARGE);
    constexpr std::uint8_t C1000 = TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4;
    constexpr std::uint8_t C1001 = TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE;
    constexpr std::uint8_t C101 = TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE;
    byte2High = table(TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,
                      C1000, C1001, C101, C101, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT);
    lowNibble = _mm256_set1_epi8(0x0F);
    error = _mm256_setzero_si256();
    // A lead in the last three bytes whose sequence would run past them.
    incompleteMax = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                     -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                                     static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
  }

  GS_AVX2 __m256i high(__m256i v) const { return _mm256_and_si256(_mm256_srli_epi16(v, 4), lowNibble); }

  // Each byte's Nth predecessor: the input moved back by N bytes, the first N taken from the previous block.
  template <int N>
  GS_AVX2 static __m256i before(__m256i input, __m256i prev) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prev, input, 0x21), 16 - N);
  }

  // The classification of each byte against its three predecessors; every byte of the block is checked.
  GS_AVX2 void check(__m256i input, __m256i prev1, __m256i prev2, __m256i prev3) {
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(byte1High, high(prev1)),
                         _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, lowNibble))),
        _mm256_shuffle_epi8(byte2High, high(input)));
    const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(0xE0 - 0x80));
    const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(0xF0 - 0x80));
    const __m256i mustContinue = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(-128));
    error = _mm256_or_si256(error, _mm256_xor_si256(mustContinue, special));
  }
  // Predecessors taken from the previous block's register (the first block, the last partial one).
  GS_AVX2 void block(__m256i input, __m256i prev) {
    check(input, before<1>(input, prev), before<2>(input, prev), before<3>(input, prev));
  }
  // Predecessors loaded from the text itself (p - 3 is still text): loads instead of lane shuffles, and no
  // dependence on the block before.
  GS_AVX2 void blockAt(const unsigned char* p, __m256i input) {
    check(input, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 3)));
  }
  // Leads in the last three bytes whose sequence runs past the block.
  GS_AVX2 __m256i leftOpen(__m256i input) const { return _mm256_subs_epu8(input, incompleteMax); }
  // A block after the first one of a text; a plain ASCII block only closes what the one before left open.
  GS_AVX2 __attribute__((always_inline)) inline void next(const unsigned char* p, __m256i input, __m256i& open) {
    if (_mm256_movemask_epi8(input) == 0) {
      error = _mm256_or_si256(error, open);
      open = _mm256_setzero_si256();
    } else {
      blockAt(p, input);
      open = leftOpen(input);
    }
  }
};

// Checks n >= 32 bytes at src; with Copy, stores them to dst on the way (the loads are the check's own), so
// a text is read once. Player text has a non-ASCII character every few dozen bytes, so about half of the
// blocks are plain ASCII and cost only a test and the check that nothing before them was left open.
template <bool Copy>
GS_AVX2 bool scan(const unsigned char* src, std::size_t n, const unsigned char* readable, unsigned char* dst) {
  Checker c;
  const unsigned char* const end = src + n;
  // (Macros: a lambda would not take on the function's target.)
#define GS_LOAD(q) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q))
#define GS_STORE(q, v) \
  if constexpr (Copy) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + ((q) - src)), v)
  __m256i a = GS_LOAD(src);
  GS_STORE(src, a);
  c.block(a, _mm256_setzero_si256());  // nothing before the text
  __m256i open = c.leftOpen(a);
  const unsigned char* p = src + 32;
  // Two blocks a round: the ASCII test then has two branch sites, whose histories follow text that
  // alternates between plain and accented blocks somewhat better than one site does.
  for (; end - p >= 64; p += 64) {
    const __m256i x = GS_LOAD(p);
    a = GS_LOAD(p + 32);
    GS_STORE(p, x);
    GS_STORE(p + 32, a);
    c.next(p, x, open);
    c.next(p + 32, a, open);
  }
  if (end - p >= 32) {
    a = GS_LOAD(p);
    GS_STORE(p, a);
    c.next(p, a, open);
    p += 32;
  }
  const auto rest = static_cast<std::size_t>(end - p);
  if (rest) {
    GS_STORE(end - 32, GS_LOAD(end - 32));  // the copy's last block overlaps the one before
    __m256i last;
    if (readable - p >= 32) {
      // The bytes past the text zeroed, and zeros are ASCII: a sequence cut by the end shows as too short.
      const __m256i keep = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(rest)),
                                             _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                              16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                                              29, 30, 31));
      last = _mm256_and_si256(GS_LOAD(p), keep);
    } else {
      alignas(32) unsigned char tail[32] = {};
      std::memcpy(tail, p, rest);
      last = _mm256_load_si256(reinterpret_cast<const __m256i*>(tail));
    }
    c.block(last, a);  // a: the block just before
    open = c.leftOpen(last);
  }
  const __m256i error = _mm256_or_si256(c.error, open);
#undef GS_LOAD
#undef GS_STORE
  return _mm256_testz_si256(error, error) != 0;
}

#undef GS_AVX2

const bool available = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace avx2
#endif

// Checks that n bytes at src are UTF-8; the bytes up to `readable` (at or past src + n) may be read, which
// spares the vector check a copy of its last partial block. ASCII, which most protocol text is, goes 64
// bytes at a time; without AVX2, in a window with other characters the mask of its non-ASCII bytes leads
// from one character to the next, so the ASCII between them costs nothing more.
bool scanUtf8(const unsigned char* src, std::size_t n, const unsigned char* readable) {
#ifdef GS_UTF8_AVX2
  if (n >= 32 && avx2::available) return avx2::scan<false>(src, n, readable, nullptr);
#else
  (void)readable;
#endif
  const unsigned char* p = src;
  const unsigned char* const end = src + n;
  while (end - p >= 64) {
    std::uint64_t high = highBytesOf64(p);
    std::size_t next = 64;  // where the next window starts
    while (high) {
      const auto at = static_cast<std::size_t>(std::countr_zero(high));
      const std::size_t len = sequenceLength(p + at, end);
      if (len == 0) return false;
      next = at + len;
      high = next >= 64 ? 0 : high & (~std::uint64_t{0} << next);  // its continuation bytes are taken
    }
    p += next > 64 ? next : 64;  // past the last character, when it runs past the window
  }
  while (p < end) {  // the tail, under 64 bytes: words while ASCII
    if (end - p >= 8 && (load64(p) & HIGH_BITS) == 0) {
      p += 8;
      continue;
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const std::size_t len = sequenceLength(p, end);
    if (len == 0) return false;
    p += len;
  }
  return true;
}

// Copies n bytes from src to dst when they are UTF-8 (dst is then written whole); readable as above.
bool copyUtf8(const unsigned char* src, std::size_t n, const unsigned char* readable, unsigned char* dst) {
#ifdef GS_UTF8_AVX2
  if (n >= 32 && avx2::available) return avx2::scan<true>(src, n, readable, dst);
#endif
  if (!scanUtf8(src, n, readable)) return false;
  std::memcpy(dst, src, n);
  return true;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  return scanUtf8(p, text.size(), p + text.size());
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
#if defined(__cpp_lib_string_resize_and_overwrite)
      // Sized without being filled first, and checked while it is copied: the text is read once.
      bool valid = false;
      out.resize_and_overwrite(n, [&](char* d, std::size_t) {
        valid = copyUtf8(p_, n, end_, reinterpret_cast<unsigned char*>(d));
        return valid ? n : 0;
      });
      if (!valid) return fail(DecodeError::BadUtf8);
#else
      // Without resize_and_overwrite a string cannot be sized without filling it: checked in the frame,
      // then copied once.
      if (!scanUtf8(p_, n, end_)) return fail(DecodeError::BadUtf8);
      out.assign(reinterpret_cast<const char*>(p_), n);
#endif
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
    // Below that, a bit per key (from its length and end bytes) rules out most repeats without comparing.
    std::unique_ptr<std::unordered_set<std::string_view>> seen;
    std::uint64_t seenBits = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t kn;
      if (!u8(kn) || !need(kn)) return false;
      const std::string_view key(reinterpret_cast<const char*>(p_), kn);
      p_ += kn;
      if (!validShortText(reinterpret_cast<const unsigned char*>(key.data()), kn)) return fail(DecodeError::BadUtf8);
      if (i < LINEAR_KEYS) {
        const std::uint64_t bit = std::uint64_t{1} << (keyBit(key) & 63);
        if (seenBits & bit) {
          for (const Entry& e : entries) {
            if (sameShortText(e.key, key)) return fail(DecodeError::DuplicateKey);
          }
        }
        seenBits |= bit;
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

  static unsigned keyBit(std::string_view k) {
    if (k.empty()) return 0;
    return static_cast<unsigned>(k.size()) * 7u + static_cast<unsigned char>(k.front()) +
           static_cast<unsigned char>(k.back()) * 3u;
  }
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
      return scanUtf8(p, n, p + n);
    }
    return high == 0 || scanUtf8(p, n, p + n);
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
