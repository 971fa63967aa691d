#pragma once
// Benchmark-only: the wire format decoded into views of the received bytes instead of owned strings and
// vectors, with the same checks as gs::decodePayload (lengths and counts against the limits and what
// remains, type tags, bools, UTF-8 of keys and texts, repeated keys, depth, trailing bytes). It shows what
// the decoder would cost if texts pointed into the message's buffer; nothing outside tests/bench uses it.
#include "gswire/Codec.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace viewwire {

// One value in preorder: an object or array node is followed by its members (count of them).
struct Node {
  std::string_view key;   // empty for array elements
  gs::Type type = gs::Type::Null;
  std::uint32_t count = 0;  // members of an object or elements of an array
  std::int64_t integer = 0;  // bool, byte, short, int, long; the bits of float and double
  std::string_view bytes;    // text, byte array, or a fixed-size array's big-endian elements
};

class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> in, const gs::Limits& limits = {})
      : p_(in.data()), end_(in.data() + in.size()), limits_(limits) {}

  // The message's nodes, or false on any of the errors the project's decoder reports.
  bool decode(std::vector<Node>& out) {
    nodes_ = &out;
    if (p_ == end_ || static_cast<std::size_t>(end_ - p_) > limits_.maxFrameBytes) return false;
    if (*p_++ != gs::WIRE_VERSION) return false;
    out.emplace_back().type = gs::Type::Object;
    return object(0, 1) && p_ == end_;
  }

 private:
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
  template <class U>
  bool big(U& v) {
    if (remaining() < sizeof(U)) return false;
    std::memcpy(&v, p_, sizeof v);
    if constexpr (sizeof(U) == 2) v = __builtin_bswap16(v);
    if constexpr (sizeof(U) == 4) v = __builtin_bswap32(v);
    if constexpr (sizeof(U) == 8) v = __builtin_bswap64(v);
    p_ += sizeof(U);
    return true;
  }
  bool count(std::uint32_t& n, std::size_t minBytes, std::size_t limit) {
    std::uint32_t c;
    if (!big(c) || static_cast<std::int32_t>(c) < 0 || c > limit) return false;
    if (minBytes && c > remaining() / minBytes) return false;
    n = c;
    return true;
  }
  bool text(std::string_view& out) {
    std::uint32_t n;
    if (!count(n, 1, limits_.maxTextBytes)) return false;
    out = std::string_view(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return gs::isValidUtf8(out);
  }

  bool object(std::size_t at, std::size_t depth) {
    if (depth > limits_.maxDepth) return false;
    std::uint32_t n;
    if (!count(n, 2, limits_.maxElements)) return false;
    (*nodes_)[at].count = n;
    // Members are not contiguous in the nodes (nested ones sit between them): the repeat check goes
    // through this object's members, kept on a stack, with the project decoder's bit and set.
    const std::size_t base = members_.size();
    std::uint64_t seenBits = 0;
    std::unique_ptr<std::unordered_set<std::string_view>> seen;
    for (std::uint32_t i = 0; i < n; ++i) {
      if (remaining() < 1) return false;
      const std::size_t kn = *p_++;
      if (remaining() < kn) return false;
      const std::string_view key(reinterpret_cast<const char*>(p_), kn);
      p_ += kn;
      if (!gs::isValidUtf8(key)) return false;
      if (i < 32) {
        const unsigned h = kn ? static_cast<unsigned>(kn) * 7u + static_cast<unsigned char>(key.front()) +
                                    static_cast<unsigned char>(key.back()) * 3u
                              : 0u;
        const std::uint64_t bit = std::uint64_t{1} << (h & 63);
        if (seenBits & bit) {
          for (std::size_t k = base; k < members_.size(); ++k) {
            if ((*nodes_)[members_[k]].key == key) return false;
          }
        }
        seenBits |= bit;
      } else {
        if (!seen) {
          seen = std::make_unique<std::unordered_set<std::string_view>>(n);
          for (std::size_t k = base; k < members_.size(); ++k) seen->insert((*nodes_)[members_[k]].key);
        }
        if (!seen->insert(key).second) return false;
      }
      const std::size_t node = nodes_->size();
      nodes_->emplace_back().key = key;
      members_.push_back(static_cast<std::uint32_t>(node));
      if (!value(node, depth)) return false;
    }
    members_.resize(base);
    return true;
  }

  bool value(std::size_t at, std::size_t depth) {
    if (remaining() < 1) return false;
    const std::uint8_t tag = *p_++;
    if (tag >= gs::TYPE_COUNT) return false;
    const auto type = static_cast<gs::Type>(tag);
    (*nodes_)[at].type = type;
    Node& nd = (*nodes_)[at];
    switch (type) {
      case gs::Type::Null: return true;
      case gs::Type::Bool:
      case gs::Type::Byte: {
        if (remaining() < 1) return false;
        const std::uint8_t b = *p_++;
        if (type == gs::Type::Bool && b > 1) return false;
        nd.integer = type == gs::Type::Bool ? b : static_cast<std::int8_t>(b);
        return true;
      }
      case gs::Type::Short: {
        std::uint16_t v;
        if (!big(v)) return false;
        nd.integer = static_cast<std::int16_t>(v);
        return true;
      }
      case gs::Type::Int:
      case gs::Type::Float: {
        std::uint32_t v;
        if (!big(v)) return false;
        nd.integer = type == gs::Type::Int ? static_cast<std::int32_t>(v) : static_cast<std::int64_t>(v);
        return true;
      }
      case gs::Type::Long:
      case gs::Type::Double: {
        std::uint64_t v;
        if (!big(v)) return false;
        nd.integer = static_cast<std::int64_t>(v);
        return true;
      }
      case gs::Type::Text: return text(nd.bytes);
      case gs::Type::ByteArray:
      case gs::Type::BoolArray:
      case gs::Type::ShortArray:
      case gs::Type::IntArray:
      case gs::Type::LongArray:
      case gs::Type::FloatArray:
      case gs::Type::DoubleArray: {
        static constexpr std::size_t size[] = {1, 1, 2, 4, 8, 4, 8};
        const std::size_t e = size[tag - static_cast<std::uint8_t>(gs::Type::ByteArray)];
        std::uint32_t n;
        if (!count(n, e, type == gs::Type::ByteArray ? limits_.maxTextBytes : limits_.maxElements)) return false;
        if (type == gs::Type::BoolArray) {
          for (std::uint32_t i = 0; i < n; ++i) {
            if (p_[i] > 1) return false;
          }
        }
        nd.count = n;
        nd.bytes = std::string_view(reinterpret_cast<const char*>(p_), n * e);
        p_ += n * e;
        return true;
      }
      case gs::Type::TextArray: {
        std::uint32_t n;
        if (!count(n, 4, limits_.maxElements)) return false;
        nd.count = n;
        for (std::uint32_t i = 0; i < n; ++i) {
          std::string_view t;
          if (!text(t)) return false;
          Node& e = nodes_->emplace_back();
          e.type = gs::Type::Text;
          e.bytes = t;
        }
        return true;
      }
      case gs::Type::Object: return object(at, depth + 1);
      case gs::Type::ObjectArray: {
        std::uint32_t n;
        if (!count(n, 4, limits_.maxElements) || depth + 1 > limits_.maxDepth) return false;
        nd.count = n;
        for (std::uint32_t i = 0; i < n; ++i) {
          const std::size_t o = nodes_->size();
          nodes_->emplace_back().type = gs::Type::Object;
          if (!object(o, depth + 1)) return false;
        }
        return true;
      }
    }
    return false;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  const gs::Limits& limits_;
  std::vector<Node>* nodes_ = nullptr;
  std::vector<std::uint32_t> members_;  // node indexes of the members of the objects being decoded
};

}  // namespace viewwire
