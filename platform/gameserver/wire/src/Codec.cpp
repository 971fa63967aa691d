#include "gswire/Codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

bool isValidUtf8(std::string_view text) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  // Most protocol text is ASCII: skip it eight bytes at a time.
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (w & 0x8080808080808080ULL) break;
    p += 8;
  }
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t n;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) <= n) return false;
    for (std::size_t i = 1; i <= n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    p += n + 1;
  }
  return true;
}

// ---------------------------------------------------------------- encoding

namespace {

// Writes into out past its current size; the vector is sized once per growth and trimmed at the end.
class Writer {
 public:
  explicit Writer(Bytes& out) : out_(out), pos_(out.size()) { out_.resize(std::max(out_.capacity(), pos_ + 128)); }
  ~Writer() { out_.resize(pos_); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  std::uint8_t* grow(std::size_t n) {
    if (out_.size() - pos_ < n) out_.resize(std::max(out_.size() * 2, pos_ + n + 64));
    std::uint8_t* p = out_.data() + pos_;
    pos_ += n;
    return p;
  }
  void u8(std::uint8_t v) { *grow(1) = v; }
  template <class T>
  void be(T v) {
    using U = std::make_unsigned_t<T>;
    auto u = static_cast<U>(v);
    std::uint8_t* p = grow(sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * (sizeof(T) - 1 - i)));
  }
  void f32(float v) { be(std::bit_cast<std::uint32_t>(v)); }
  void f64(double v) { be(std::bit_cast<std::uint64_t>(v)); }
  void count(std::size_t n) { be(static_cast<std::int32_t>(n)); }
  void raw(const void* p, std::size_t n) {
    if (n) std::memcpy(grow(n), p, n);
  }
  void text(std::string_view s) {
    count(s.size());
    raw(s.data(), s.size());
  }

  void object(const Object& o) {
    count(o.size());
    for (std::size_t i = 0; i < o.size(); ++i) {
      const std::string& k = o.keyAt(i);
      // Keys longer than a u8 can say are a programming error; cut rather than corrupt the frame.
      std::size_t kn = k.size() > 255 ? 255 : k.size();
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
          } else if constexpr (std::is_same_v<T, float>) {
            f32(x);
          } else if constexpr (std::is_same_v<T, double>) {
            f64(x);
          } else if constexpr (std::is_integral_v<T>) {
            be(x);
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
            for (auto e : x) {
              if constexpr (std::is_same_v<decltype(e), float>) {
                f32(e);
              } else if constexpr (std::is_same_v<decltype(e), double>) {
                f64(e);
              } else {
                be(e);
              }
            }
          }
        },
        v.storage());
  }

 private:
  Bytes& out_;
  std::size_t pos_;
};

}  // namespace

void encodePayload(const Object& message, Bytes& out) {
  Writer w(out);
  w.u8(WIRE_VERSION);
  w.object(message);
}  // the writer trims out to what was written

Bytes encodePayload(const Object& message) {
  Bytes out;
  out.reserve(128);
  encodePayload(message, out);
  return out;
}

void encodeFrame(const Object& message, Bytes& out) {
  std::size_t at = out.size();
  out.resize(at + FRAME_HEADER_BYTES);
  encodePayload(message, out);
  auto n = static_cast<std::uint32_t>(out.size() - at - FRAME_HEADER_BYTES);
  out[at] = static_cast<std::uint8_t>(n >> 24);
  out[at + 1] = static_cast<std::uint8_t>(n >> 16);
  out[at + 2] = static_cast<std::uint8_t>(n >> 8);
  out[at + 3] = static_cast<std::uint8_t>(n);
}

Bytes encodeFrame(const Object& message) {
  Bytes out;
  out.reserve(128);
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
  bool be(T& v) {
    if (!need(sizeof(T))) return false;
    std::make_unsigned_t<T> u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) u = static_cast<decltype(u)>((u << 8) | p_[i]);
    p_ += sizeof(T);
    v = static_cast<T>(u);
    return true;
  }
  bool f32(float& v) {
    std::uint32_t u;
    if (!be(u)) return false;
    v = std::bit_cast<float>(u);
    return true;
  }
  bool f64(double& v) {
    std::uint64_t u;
    if (!be(u)) return false;
    v = std::bit_cast<double>(u);
    return true;
  }
  bool boolean(bool& v) {
    std::uint8_t b;
    if (!u8(b)) return false;
    if (b > 1) return fail(DecodeError::BadBool);
    v = b == 1;
    return true;
  }

  // A count of elements each at least minBytes long, checked against limits and the bytes that remain.
  bool count(std::size_t& n, std::size_t minBytes, std::size_t limit,
             DecodeError tooMany = DecodeError::TooManyElements) {
    std::int32_t c;
    if (!be(c)) return false;
    if (c < 0) return fail(DecodeError::NegativeCount);
    n = static_cast<std::size_t>(c);
    if (n > limit) return fail(tooMany);
    if (minBytes && n > remaining() / minBytes) return fail(DecodeError::Truncated);
    return true;
  }

  bool textView(std::string_view& s) {
    std::size_t n;
    if (!count(n, 1, limits_.maxTextBytes, DecodeError::TextTooLong)) return false;
    s = std::string_view(reinterpret_cast<const char*>(p_), n);
    if (!isValidUtf8(s)) return fail(DecodeError::BadUtf8);
    p_ += n;
    return true;
  }
  bool text(Value& out) {
    std::string_view s;
    if (!textView(s)) return false;
    out.emplace<std::string>(s);
    return true;
  }
  bool text(std::string& out) {
    std::string_view s;
    if (!textView(s)) return false;
    out.assign(s);
    return true;
  }

  template <class T, class F>
  bool fixedArray(std::vector<T>& out, std::size_t elemBytes, F readOne) {
    std::size_t n;
    if (!count(n, elemBytes, limits_.maxElements)) return false;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (!readOne(out[i])) return false;
    }
    return true;
  }

  bool object(Object& o, std::size_t depth) {
    if (depth > limits_.maxDepth) return fail(DecodeError::TooDeep);
    std::size_t n;
    // Smallest entry: key length byte + type tag (an empty key holding null).
    if (!count(n, 2, limits_.maxElements)) return false;
    o.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t kn;
      if (!u8(kn) || !need(kn)) return false;
      std::string_view key(reinterpret_cast<const char*>(p_), kn);
      p_ += kn;
      if (!isValidUtf8(key)) return fail(DecodeError::BadUtf8);
      if (o.contains(key)) return fail(DecodeError::DuplicateKey);
      if (!value(o.appendNew(key), depth)) return false;
    }
    return true;
  }

  bool value(Value& out, std::size_t depth) {
    std::uint8_t tag;
    if (!u8(tag)) return false;
    if (tag >= TYPE_COUNT) return fail(DecodeError::BadTypeTag);
    switch (static_cast<Type>(tag)) {
      case Type::Null: return true;
      case Type::Bool: return boolean(out.emplace<bool>());
      case Type::Byte: {
        std::uint8_t b;
        if (!u8(b)) return false;
        out.emplace<std::int8_t>(static_cast<std::int8_t>(b));
        return true;
      }
      case Type::Short: return be(out.emplace<std::int16_t>());
      case Type::Int: return be(out.emplace<std::int32_t>());
      case Type::Long: return be(out.emplace<std::int64_t>());
      case Type::Float: return f32(out.emplace<float>());
      case Type::Double: return f64(out.emplace<double>());
      case Type::Text: return text(out);
      case Type::ByteArray: {
        std::size_t n;
        if (!count(n, 1, limits_.maxTextBytes, DecodeError::TextTooLong)) return false;
        out.emplace<Bytes>(p_, p_ + n);
        p_ += n;
        return true;
      }
      case Type::BoolArray: {
        std::size_t n;
        if (!count(n, 1, limits_.maxElements)) return false;
        auto& v = out.emplace<std::vector<bool>>();
        v.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          bool b;
          if (!boolean(b)) return false;
          v.push_back(b);
        }
        return true;
      }
      case Type::ShortArray:
        return fixedArray(out.emplace<std::vector<std::int16_t>>(), 2, [&](std::int16_t& e) { return be(e); });
      case Type::IntArray:
        return fixedArray(out.emplace<std::vector<std::int32_t>>(), 4, [&](std::int32_t& e) { return be(e); });
      case Type::LongArray:
        return fixedArray(out.emplace<std::vector<std::int64_t>>(), 8, [&](std::int64_t& e) { return be(e); });
      case Type::FloatArray:
        return fixedArray(out.emplace<std::vector<float>>(), 4, [&](float& e) { return f32(e); });
      case Type::DoubleArray:
        return fixedArray(out.emplace<std::vector<double>>(), 8, [&](double& e) { return f64(e); });
      case Type::TextArray: {
        std::size_t n;
        if (!count(n, 4, limits_.maxElements)) return false;
        auto& v = out.emplace<std::vector<std::string>>(n);
        for (auto& s : v) {
          if (!text(s)) return false;
        }
        return true;
      }
      case Type::Object: return object(out.emplace<Object>(), depth + 1);
      case Type::ObjectArray: {
        std::size_t n;
        if (!count(n, 4, limits_.maxElements)) return false;
        if (depth + 1 > limits_.maxDepth) return fail(DecodeError::TooDeep);
        auto& v = out.emplace<std::vector<Object>>(n);
        for (auto& o : v) {
          if (!object(o, depth + 1)) return false;
        }
        return true;
      }
    }
    return fail(DecodeError::BadTypeTag);
  }

 private:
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
