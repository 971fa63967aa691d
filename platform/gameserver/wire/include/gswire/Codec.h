#pragma once
// Binary codec of the game-server wire.
//
// Message (payload):
//   u8  version            = WIRE_VERSION
//   object                 the message object
// Object:
//   i32 entryCount         0 .. limits.maxElements
//   entryCount times:
//     u8  keyLength        key bytes follow, UTF-8, no duplicate key within one object
//     u8  typeTag          gs::Type
//     value                by type, below
// Values (all integers big-endian, floats as IEEE-754 bit patterns):
//   Null: nothing     Bool: u8 0|1     Byte: i8     Short: i16     Int: i32     Long: i64
//   Float: u32 bits   Double: u64 bits
//   Text: i32 byteLength + UTF-8 bytes (<= limits.maxTextBytes)
//   ByteArray: i32 length + bytes (<= limits.maxTextBytes)
//   BoolArray, ShortArray, IntArray, LongArray, FloatArray, DoubleArray:
//             i32 count (<= limits.maxElements) + count fixed-size elements as above
//   TextArray: i32 count + count Texts
//   Object: a nested object (depth <= limits.maxDepth, the message object is depth 1)
//   ObjectArray: i32 count + count nested objects (each one level deeper)
// Stream transport (TCP): frames of  u32 payloadLength (1 .. limits.maxFrameBytes) + payload.
// Datagram transport (UDP): one payload per datagram, no length prefix.
//
// Decoding checks every declared length and count against the limits and the bytes that remain before
// allocating anything, and rejects trailing bytes, negative counts, unknown tags, bools other than 0/1,
// invalid UTF-8 and duplicate keys. It never throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gswire/Value.h"

namespace gs {

inline constexpr std::uint8_t WIRE_VERSION = 1;
inline constexpr std::size_t FRAME_HEADER_BYTES = 4;
inline constexpr std::size_t MAX_DATAGRAM_BYTES = 65507;

struct Limits {
  std::size_t maxFrameBytes = 4u << 20;   // one message
  std::size_t maxDepth = 16;              // object nesting, the message itself counts 1
  std::size_t maxElements = 1u << 16;     // entries of one object or elements of one array
  std::size_t maxTextBytes = 1u << 20;    // one text or byte array
};

enum class DecodeError : std::uint8_t {
  None = 0,
  Truncated,        // fewer bytes than a length or field needs
  BadVersion,
  NegativeCount,
  TooManyElements,
  TextTooLong,
  BadTypeTag,
  BadBool,
  BadUtf8,
  DuplicateKey,
  TooDeep,
  TrailingBytes,
  FrameTooLarge,
  EmptyFrame,
};
std::string_view decodeErrorName(DecodeError e);

struct DecodeResult {
  std::optional<Object> object;
  DecodeError error = DecodeError::None;
  std::size_t offset = 0;  // where decoding stopped
  bool ok() const { return error == DecodeError::None; }
};

// Encoding of a message payload (version byte + object). Appends to out.
void encodePayload(const Object& message, Bytes& out);
Bytes encodePayload(const Object& message);
// A stream frame: length prefix + payload. Appends to out.
void encodeFrame(const Object& message, Bytes& out);
Bytes encodeFrame(const Object& message);

DecodeResult decodePayload(std::span<const std::uint8_t> payload, const Limits& limits = {});

bool isValidUtf8(std::string_view text);

// Splits a TCP byte stream into frames. Bytes are appended as they arrive; next() yields one decoded
// message at a time. After an error the reader stays failed: the connection is to be closed.
class FrameReader {
 public:
  explicit FrameReader(Limits limits = {}) : limits_(limits) {}

  void append(std::span<const std::uint8_t> bytes);
  // The next complete message, an error, or none when more bytes are needed.
  std::optional<DecodeResult> next();
  bool failed() const { return failed_; }
  std::size_t buffered() const { return buffer_.size() - start_; }
  void reset();

 private:
  Limits limits_;
  Bytes buffer_;
  std::size_t start_ = 0;
  bool failed_ = false;
};

}  // namespace gs
