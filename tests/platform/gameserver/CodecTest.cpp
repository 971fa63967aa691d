/*
 * Checks the wire format from both ends: objects are encoded, decoded and compared, and hand-built
 * bytes are fed to the decoder to see which error each one earns. A payload is a version byte and
 * then one object; a frame puts a four-byte length before it, and FrameReader cuts a byte stream
 * back into payloads. The UTF-8 tests hold the fast validity check against a plain reference one,
 * both directly and through the decoder. The hand-built bytes fix the layout, so a change to type
 * tags, count sizes or byte order breaks them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "gswire/Codec.h"
#include "gswire/Value.h"
#include "ReferenceUtf8.h"

using namespace gs;

namespace {

// One object with values at the edges of their types, shared by several tests. They rely on "a"
// being the first key, a short of 205, and on "nothing" coming second. The objects inside "q" use
// the key "a" again, which is allowed because keys must be unique only within one object.
Object everyType() {
  Object nested;
  nested.putText("inner", "x").putFloatArray("pos", {1.5f, -2.0f, 3.25f});
  Object second;
  second.putShort("a", 7);
  Object o;
  o.putShort("a", 205)
      .putNull("nothing")
      .putBool("yes", true)
      .putBool("no", false)
      .putByte("b", -128)
      .putShort("s", std::numeric_limits<std::int16_t>::min())
      .putInt("i", std::numeric_limits<std::int32_t>::max())
      .putLong("l", std::numeric_limits<std::int64_t>::min())
      .putFloat("f", -0.0f)
      .putDouble("d", 1e300)
      .putText("t", "h\xC3\xA9llo \xE2\x82\xAC")
      .putText("empty", "")
      .putBytes("req", Bytes{0, 1, 2, 255})
      .putBoolArray("cfc", std::vector<bool>(14, true))
      .putShortArray("sa", {-1, 0, 1})
      .putIntArray("ia", {std::numeric_limits<std::int32_t>::min(), 42})
      .putLongArray("amd", {1, -2, 1LL << 40})
      .putFloatArray("fa", {std::numeric_limits<float>::infinity(), 0.1f})
      .putDoubleArray("da", {0.5})
      .putTextArray("eq", {"sword,", "{}"})
      .putObject("st", nested)
      .putObjectArray("q", {second, Object{}});
  return o;
}

// Puts the version byte in front, so the bytes given begin with the object's four-byte entry
// count.
Bytes payloadOf(std::initializer_list<std::uint8_t> body) {
  Bytes b;
  b.reserve(body.size() + 1);
  b.push_back(WIRE_VERSION);
  for (std::uint8_t x : body) b.push_back(x);
  return b;
}

}  // namespace

TEST(WireCodec, EveryTypeRoundTripsWithKeyOrder) {
  Object o = everyType();
  Bytes bytes = encodePayload(o);
  DecodeResult r = decodePayload(bytes);
  ASSERT_TRUE(r.ok()) << decodeErrorName(r.error) << " at " << r.offset;
  EXPECT_EQ(*r.object, o);
  EXPECT_EQ(r.object->keys(), o.keys());
  EXPECT_EQ(r.object->keyAt(0), "a");
  // -0.0f equals 0.0f in a comparison, so only the sign bit shows that it survived.
  EXPECT_TRUE(std::signbit(*r.object->getFloat("f")));
  for (std::size_t i = 0; i < o.size(); ++i) {
    EXPECT_EQ(r.object->valueAt(i).type(), o.valueAt(i).type()) << o.keyAt(i);
  }
  // NaN does not compare equal, so check its bits survive separately.
  Object n;
  n.putFloat("nan", std::numeric_limits<float>::quiet_NaN());
  auto rn = decodePayload(encodePayload(n));
  ASSERT_TRUE(rn.ok());
  EXPECT_TRUE(std::isnan(*rn.object->getFloat("nan")));
}

// A key's length travels in one byte, so 255 is the longest. Cut down to a byte, 5004 would read
// as 140 and the rest of the key would be taken for a value; the put has to throw instead.
TEST(WireCodec, AKeyLongerThanItsLengthByteIsRefusedWhereTheObjectIsBuilt) {
  Object o;
  EXPECT_NO_THROW(o.putInt(std::string(255, 'k'), 1));
  EXPECT_THROW(o.putInt(std::string(5004, 'k'), 2), std::length_error);
  EXPECT_THROW(o.put(std::string(256, 'k'), gs::Value(true)), std::length_error);
  // The refused puts must leave the object as it was, with only the 255-byte key in it.
  ASSERT_EQ(o.size(), 1u);
  auto back = gs::decodePayload(gs::encodePayload(o));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.object->getInt(std::string(255, 'k')), 1);
}

TEST(WireCodec, TypedGettersRefuseOtherTypes) {
  Object o = everyType();
  EXPECT_EQ(o.getShort("a"), 205);
  // The getters want the exact stored type: "a" is a short, so getInt finds nothing, while
  // getInteger also takes a short. getText reports a mismatch with a null pointer, the others here
  // with an empty optional.
  EXPECT_FALSE(o.getInt("a").has_value());
  EXPECT_EQ(o.getInteger("a"), 205);
  EXPECT_EQ(o.getText("b"), nullptr);
  EXPECT_FALSE(o.getBool("missing").has_value());
  EXPECT_TRUE(o.containsType("st", Type::Object));
  EXPECT_FALSE(o.containsType("st", Type::ObjectArray));
  // Putting an existing key replaces the value where it stands.
  o.putInt("a", 1);
  EXPECT_EQ(o.keyAt(0), "a");
  EXPECT_EQ(o.getInt("a"), 1);
  EXPECT_TRUE(o.remove("a"));
  EXPECT_FALSE(o.contains("a"));
  // Removal closes the gap and keeps the order, so the second key moves to the front.
  EXPECT_EQ(o.keyAt(0), "nothing");
}

// Values are hidden by their key, whether the key stands at the top, in a nested object or in an
// array of objects; inner is put in both places to cover the last two.
TEST(WireCodec, DumpHidesSecretsAtEveryDepth) {
  Object inner;
  inner.putText("pw", "mail@example.org").putText("name", "bob");
  Object o;
  o.putText("password", "hunter2").putBytes("req", Bytes{'t', 'o', 'k'}).putObject("p", inner);
  o.putObjectArray("q", {inner});
  // The datagram token, a device's secret, a guest's service token and a push token too.
  o.putLong("ut", 987654321).putText("ds", "device-secret").putText("gst", "guest-token").putText("ptk", "push-token");
  std::string d = o.dump();
  for (const char* secret : {"987654321", "device-secret", "guest-token", "push-token"}) {
    EXPECT_EQ(d.find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(d.find("hunter2"), std::string::npos);
  EXPECT_EQ(d.find("mail@example.org"), std::string::npos);
  // The marker has to be there as well, since a key dropped from the dump would also pass the
  // checks above.
  EXPECT_NE(d.find("password: <hidden>"), std::string::npos);
  EXPECT_NE(d.find("req: <hidden>"), std::string::npos);
  // An ordinary value beside a hidden one must stay readable.
  EXPECT_NE(d.find("\"bob\""), std::string::npos);
}

TEST(WireCodec, MalformedPayloadsAreRejected) {
  // Limits this low let a few bytes go beyond each of them.
  Limits small;
  small.maxDepth = 3;
  small.maxElements = 8;
  small.maxTextBytes = 16;
  // Four objects, one inside the other with the root counted, against a depth limit of 3. The
  // payload accepted at the end of the test has three.
  Bytes deep = payloadOf({0, 0, 0, 1, 1, 'o', 17, 0, 0, 0, 1, 1, 'o', 17, 0, 0, 0, 1, 1, 'o', 17, 0, 0, 0, 0});
  struct Case {
    const char* name;
    Bytes bytes;
    DecodeError expected;
  };
  // Entries are a key length, the key, a type tag and the value, with counts as signed big-endian
  // numbers, so four 0xFF bytes read as -1. The cases over a limit carry no data after the count:
  // 9 entries against 8, or a text of 17 bytes against 16, must be refused for the limit before
  // the missing bytes are noticed. The long array claims 2 elements and has the 8 bytes of one.
  const Case cases[] = {
      {"empty", {}, DecodeError::EmptyFrame},
      {"wrong version", {9, 0, 0, 0, 0}, DecodeError::BadVersion},
      {"truncated count", payloadOf({0, 0}), DecodeError::Truncated},
      {"truncated key", payloadOf({0, 0, 0, 1, 5, 'a'}), DecodeError::Truncated},
      {"truncated int", payloadOf({0, 0, 0, 1, 1, 'a', 4, 0, 0}), DecodeError::Truncated},
      {"negative entry count", payloadOf({0xFF, 0xFF, 0xFF, 0xFF}), DecodeError::NegativeCount},
      {"negative text length", payloadOf({0, 0, 0, 1, 1, 't', 8, 0x80, 0, 0, 0}), DecodeError::NegativeCount},
      {"negative array count", payloadOf({0, 0, 0, 1, 1, 'x', 12, 0xFF, 0xFF, 0xFF, 0xF0}),
       DecodeError::NegativeCount},
      {"too many entries", payloadOf({0, 0, 0, 9}), DecodeError::TooManyElements},
      {"array longer than the bytes left", payloadOf({0, 0, 0, 1, 1, 'x', 13, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1}),
       DecodeError::Truncated},
      {"text over the limit", payloadOf({0, 0, 0, 1, 1, 't', 8, 0, 0, 0, 17}), DecodeError::TextTooLong},
      {"text longer than the bytes left", payloadOf({0, 0, 0, 1, 1, 't', 8, 0, 0, 0, 4, 'a'}),
       DecodeError::Truncated},
      {"unknown type tag", payloadOf({0, 0, 0, 1, 1, 'a', 19}), DecodeError::BadTypeTag},
      {"bool of 2", payloadOf({0, 0, 0, 1, 1, 'a', 1, 2}), DecodeError::BadBool},
      {"invalid utf-8 text", payloadOf({0, 0, 0, 1, 1, 't', 8, 0, 0, 0, 1, 0xC3}), DecodeError::BadUtf8},
      {"overlong utf-8 key", payloadOf({0, 0, 0, 1, 2, 0xC0, 0xAF, 0}), DecodeError::BadUtf8},
      {"duplicate key", payloadOf({0, 0, 0, 2, 1, 'a', 0, 1, 'a', 0}), DecodeError::DuplicateKey},
      {"trailing bytes", payloadOf({0, 0, 0, 0, 7}), DecodeError::TrailingBytes},
      {"too deep", deep, DecodeError::TooDeep},
  };
  for (const Case& c : cases) {
    DecodeResult r = decodePayload(c.bytes, small);
    EXPECT_FALSE(r.ok()) << c.name;
    // No half-read object may come back with an error.
    EXPECT_FALSE(r.object.has_value()) << c.name;
    EXPECT_EQ(r.error, c.expected) << c.name << ": got " << decodeErrorName(r.error);
    // The offset may equal the size, as a truncated payload can fail right at its end.
    EXPECT_LE(r.offset, c.bytes.size()) << c.name;
  }
  // One level less deep is accepted.
  Bytes ok = payloadOf({0, 0, 0, 1, 1, 'o', 17, 0, 0, 0, 1, 1, 'o', 17, 0, 0, 0, 0});
  EXPECT_TRUE(decodePayload(ok, small).ok());
}

// Runs from the empty input to one byte short of the whole. No shorter prefix can pass for a full
// message, because each count is read before the items it promises.
TEST(WireCodec, EveryTruncationOfAValidPayloadFails) {
  Bytes full = encodePayload(everyType());
  for (std::size_t n = 0; n < full.size(); ++n) {
    DecodeResult r = decodePayload(std::span<const std::uint8_t>(full.data(), n));
    EXPECT_FALSE(r.ok()) << "length " << n;
  }
}

TEST(WireFrames, StreamSplitsIntoFramesAcrossReads) {
  Object a, b;
  a.putShort("a", 1).putText("m", "first");
  b.putShort("a", 2).putIntArray("x", {1, 2, 3});
  Bytes stream = encodeFrame(a);
  // Appends to the buffer, so the stream holds two frames back to back.
  encodeFrame(b, stream);
  FrameReader reader;
  std::vector<Object> got;
  // Feed one byte at a time: frames come out whole and in order.
  for (std::uint8_t byte : stream) {
    reader.append(std::span<const std::uint8_t>(&byte, 1));
    // An empty result means that more bytes are needed. The loop takes out whatever an append
    // completed, which for a single byte is mostly nothing.
    while (auto r = reader.next()) {
      ASSERT_TRUE(r->ok());
      got.push_back(*r->object);
    }
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], a);
  EXPECT_EQ(got[1], b);
  EXPECT_EQ(reader.buffered(), 0u);
}

TEST(WireFrames, OversizedOrEmptyLengthFailsTheStream) {
  Limits limits;
  limits.maxFrameBytes = 64;
  // One byte over the limit, the largest length four bytes can hold, and zero, which leaves no
  // room even for the version byte.
  for (Bytes head : {Bytes{0, 0, 0, 65}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0, 0, 0, 0}}) {
    // A failed reader never recovers, so each length needs a new one.
    FrameReader reader(limits);
    reader.append(head);
    auto r = reader.next();
    // The error is handed out once as a result; after that next() returns nothing, the same as
    // when it waits for bytes, and only failed() tells the two apart.
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->ok());
    EXPECT_TRUE(reader.failed());
    // A failed stream yields nothing more, whatever follows.
    reader.append(encodeFrame(Object{}));
    EXPECT_FALSE(reader.next().has_value());
  }
  // A malformed payload inside a well-sized frame fails the stream too.
  FrameReader reader;
  // The length of 2 is acceptable and all its bytes are there, but after the version only one byte
  // of the four-byte entry count remains. More stream data could not repair that, so it is an
  // error and not a wait.
  reader.append(Bytes{0, 0, 0, 2, WIRE_VERSION, 0});
  auto r = reader.next();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->error, DecodeError::Truncated);
  EXPECT_TRUE(reader.failed());
}

// Fuzzer seeds decode; anything the fuzzer once found (regressions/) is rejected or decoded, never crashes.
TEST(WireFuzzInputs, SeedsAndFindingsDecodeSafely) {
  namespace fs = std::filesystem;
  fs::path base = fs::path(MARROWBY_SOURCE_DIR) / "platform/gameserver/fuzz";
  std::size_t seeds = 0;
  for (const char* dir : {"corpus", "regressions"}) {
    // A missing folder makes the iterator throw, which fails the test instead of skipping the
    // inputs.
    for (const auto& f : fs::directory_iterator(base / dir)) {
      if (!f.is_regular_file() || f.path().filename().string().starts_with(".")) continue;
      std::ifstream in(f.path(), std::ios::binary);
      Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      DecodeResult r = decodePayload(bytes);
      FrameReader stream;
      stream.append(bytes);
      // The same bytes are also read as a stream. The loop ends when the reader has failed or
      // lacks bytes for another frame, and its results are not judged.
      while (stream.next()) {
      }
      // Only corpus files must decode. Those named "stream" are exempt from decoding as a single
      // payload, and regressions may be refused.
      if (std::string_view(dir) == "corpus" && !f.path().filename().string().starts_with("stream")) {
        EXPECT_TRUE(r.ok()) << f.path();
        ++seeds;
      }
    }
  }
  // Keeps an empty or misplaced corpus from passing unnoticed.
  EXPECT_GE(seeds, 5u);
}

namespace {

using gswire_check::referenceUtf8;

// Writes the bytes of a one-entry object by hand, so that text of any kind, malformed too, reaches
// the decoder unchanged. The key's size is cut to one byte, so a key may have at most 255 bytes.
Bytes textPayload(std::string_view key, std::string_view text) {
  Bytes b{WIRE_VERSION, 0, 0, 0, 1, static_cast<std::uint8_t>(key.size())};
  b.insert(b.end(), key.begin(), key.end());
  const auto n = static_cast<std::uint32_t>(text.size());
  // Type tag 8 for text, then the length with its high byte first: 300 bytes give 0, 0, 1, 44.
  b.insert(b.end(), {8, static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                     static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

}  // namespace

// Every sequence, well-formed or not, at every position of an ASCII text (inside a word, across word
// boundaries, in the tail), alone and after a well-formed character: the fast check agrees with the
// plain one, and the decoder keeps exactly the texts and keys it accepts.
TEST(WireCodec, Utf8CheckAgreesWithACodePointCheckAtEveryPosition) {
  // Nothing here marks which sequences are well-formed. The reference check decides that for each
  // whole text, and the counts at the end demand that both outcomes occurred.
  const std::string_view sequences[] = {
      "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF", "\xED\x9F\xBF",
      "\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
      "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF", "\xC3",
      "\xE2\x82", "\xF0\x9F\x98", "\xC3\x28", "\xE2\x28\xAC", "\xF0\x9F\x28\x9E"};
  // 140 bytes make two full windows and a tail of 12, so moving the insertion point from 0 to 140
  // takes a sequence across the edges at 64 and 128 and up to the very end.
  const std::string ascii(140, 'a');  // crosses the checker's 64-byte windows
  std::size_t valid = 0, invalid = 0;
  for (std::string_view seq : sequences) {
    for (std::size_t at = 0; at <= ascii.size(); ++at) {
      for (bool afterOther : {false, true}) {
        std::string text = ascii;
        text.insert(at, seq);
        // at / 3 is never beyond at, so the extra character always lands before the sequence and
        // pushes it back by two bytes: for at = 63 it goes in at 21 and the sequence then starts
        // at 65.
        if (afterOther) text.insert(at / 3, "\xC3\xA9");
        const bool expected = referenceUtf8(text);
        // ASSERT stops at the first disagreement, which keeps one fault from being reported for up
        // to 7050 texts.
        ASSERT_EQ(isValidUtf8(text), expected) << "sequence at " << at << (afterOther ? " after another" : "");
        expected ? ++valid : ++invalid;

        DecodeResult r = decodePayload(textPayload("t", text));
        ASSERT_EQ(r.ok(), expected) << decodeErrorName(r.error) << " at " << at;
        if (expected) {
          ASSERT_EQ(*r.object->getText("t"), text);
        } else {
          EXPECT_EQ(r.error, DecodeError::BadUtf8);
        }
        // Keys are checked as well as texts. The longest here has 147 bytes and still fits the
        // length byte.
        DecodeResult k = decodePayload(textPayload(text, "v"));
        ASSERT_EQ(k.ok(), expected) << "as a key, at " << at;
        if (expected) {
          EXPECT_EQ(k.object->keyAt(0), text);
        }
      }
    }
  }
  EXPECT_GT(valid, 0u);
  EXPECT_GT(invalid, 0u);
}

// Texts dense with characters of every length, with now and then a stray byte, across the checker's
// blocks: the fast check agrees with the plain one. And a text's check never looks at the bytes after it
// in the frame (here a key length of 128, which would read as a stray continuation byte).
TEST(WireCodec, Utf8CheckAgreesOnDenseTextsAndStopsAtTheTextsEnd) {
  const std::string_view pieces[] = {"a", "Z ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xED\x9F\xBF",
                                     "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBD"};
  // The fixed seed gives the same texts on every run, so a failing round number can be reproduced.
  std::mt19937 rng(73);
  std::size_t valid = 0, invalid = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const std::size_t length = rng() % 300;
    // Pieces are added whole, so a text may end up to three bytes past the chosen length; a length
    // of 0 leaves it empty.
    while (text.size() < length) {
      if (rng() % 97 == 0) {
        text += static_cast<char>(rng() % 256);  // often breaks the text, sometimes not
      } else {
        text += pieces[rng() % std::size(pieces)];
      }
    }
    if (rng() % 5 == 0 && !text.empty()) text.pop_back();  // may cut the last character
    const bool expected = referenceUtf8(text);
    ASSERT_EQ(isValidUtf8(text), expected) << "round " << round;
    DecodeResult r = decodePayload(textPayload("t", text));
    ASSERT_EQ(r.ok(), expected) << "round " << round;
    if (expected) {
      ASSERT_EQ(*r.object->getText("t"), text) << "round " << round;  // checked while copied
    }
    expected ? ++valid : ++invalid;
  }
  // Of 4000 rounds more than 1000 must fall on each side, or one half of the comparison would
  // hardly have been tried.
  EXPECT_GT(valid, 1000u);
  EXPECT_GT(invalid, 1000u);

  for (std::size_t n = 0; n < 100; ++n) {
    Object o;
    // The null entry follows the text directly, so its key length of 128, the byte 0x80, is what a
    // check reading one byte too far would meet. Growing n moves the end of the text through every
    // position in a 64-byte block.
    o.putText("t", std::string(n, 'a') + "\xC3\xA9").putNull(std::string(128, 'k'));
    DecodeResult r = decodePayload(encodePayload(o));
    ASSERT_TRUE(r.ok()) << decodeErrorName(r.error) << " for a text of " << n + 2 << " bytes";
    EXPECT_EQ(*r.object, o);
  }
  // Nor at the bytes before it: lengths whose low byte reads as a lead (E0..FF) or a continuation.
  for (std::size_t n = 128; n < 260; ++n) {
    // The low byte of the length stands right before the text. At n = 224 it is 0xE0, and a check
    // that began one byte early would take it for the start of a character and refuse plain ASCII.
    const std::string ascii(n, 'a');
    DecodeResult r = decodePayload(textPayload("t", ascii));
    ASSERT_TRUE(r.ok()) << decodeErrorName(r.error) << " for " << n << " ASCII bytes";
    EXPECT_EQ(*r.object->getText("t"), ascii);
    // The opposite mistake: for n = 194 the text has 195 bytes, so the length ends in 0xC3, which
    // together with the stray 0x80 would look like a valid two-byte character. The text must still
    // be refused.
    EXPECT_EQ(decodePayload(textPayload("t", "\x80" + ascii)).error, DecodeError::BadUtf8) << n;
  }
}

// The encoder appends exactly the message, whatever the buffer held or could hold before.
TEST(WireCodec, EncodingAppendsOnlyTheMessageToAUsedBuffer) {
  const Object m = everyType();
  const Bytes fresh = encodePayload(m);
  // Shrinking a vector keeps its capacity, so the encoder starts with 3 bytes in use and plenty of
  // room behind them that held 0xAB before. Neither the spare room nor those old values may show
  // in the size or the bytes.
  Bytes used(1u << 16, 0xAB);
  used.resize(3);
  encodePayload(m, used);
  ASSERT_EQ(used.size(), 3 + fresh.size());
  EXPECT_EQ(Bytes(used.begin(), used.begin() + 3), Bytes(3, 0xAB));
  EXPECT_EQ(Bytes(used.begin() + 3, used.end()), fresh);

  Bytes frames = encodeFrame(m);
  encodeFrame(Object().putShort("a", 1), frames);
  FrameReader reader;
  reader.append(frames);
  auto first = reader.next(), second = reader.next();
  ASSERT_TRUE(first && first->ok() && second && second->ok());
  // Encoding the decoded object again has to give the same bytes, which covers order and types as
  // well as values.
  EXPECT_EQ(encodePayload(*first->object), fresh);
  EXPECT_EQ(second->object->getShort("a"), 1);
}

// Large objects: a repeated key is found wherever it is, and many distinct keys of one length decode.
TEST(WireCodec, DuplicateKeysAreFoundInLargeObjects) {
  // Written by hand because an Object cannot hold a key twice: a second put only replaces the
  // value.
  auto payload = [](std::size_t keys, std::optional<std::size_t> repeat) {
    Bytes b{WIRE_VERSION};
    // The count includes the repeated entry. Without that the decoder would stop before it and
    // report trailing bytes instead.
    const auto n = static_cast<std::uint32_t>(keys + (repeat ? 1 : 0));
    b.insert(b.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                       static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    auto put = [&](std::size_t i) {
      // Starting at 10000 keeps every key at six characters, up to k49999 for 40000 keys, so the
      // lengths never tell two keys apart.
      const std::string key = "k" + std::to_string(10000 + i);
      b.push_back(static_cast<std::uint8_t>(key.size()));
      b.insert(b.end(), key.begin(), key.end());
      b.push_back(0);  // null
    };
    for (std::size_t i = 0; i < keys; ++i) put(i);
    if (repeat) put(*repeat);
    return b;
  };
  for (std::size_t keys : {5u, 33u, 40000u}) {
    DecodeResult ok = decodePayload(payload(keys, std::nullopt));
    ASSERT_TRUE(ok.ok()) << keys << ": " << decodeErrorName(ok.error);
    EXPECT_EQ(ok.object->size(), keys);
    // Repeats the first, a middle and the last key; for 5 keys these are 0, 2 and 4. The repeat is
    // always the final entry, so all the others have been read by the time it appears.
    for (std::size_t repeat : {std::size_t{0}, keys / 2, keys - 1}) {
      DecodeResult dup = decodePayload(payload(keys, repeat));
      EXPECT_EQ(dup.error, DecodeError::DuplicateKey) << keys << " keys, repeating " << repeat;
    }
  }
}

// A kept message rewritten for each send: the values change in place, the keys keep their order, and a key
// holding another type (or none) takes the new value as a put would.
TEST(WireCodec, KeptMessagesAreRewrittenInPlace) {
  gs::Object m;
  m.putShort("a", 7).putText("objN", "Thug").putFloatArray("aoi", {1, 2, 3});
  // Covers the three situations: "objN" and "aoi" already hold the right type, "rot" is new and
  // goes to the end, and "a" changes from a short to a text without losing its first place.
  m.setText("objN", "Bully").setFloatArray("aoi", {4, 5, 6}).setFloatArray("rot", {0, 0, 0, 1}).setText("a", "x");
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m.keyAt(0), "a");
  EXPECT_EQ(m.keyAt(1), "objN");
  EXPECT_EQ(m.keyAt(2), "aoi");
  EXPECT_EQ(m.keyAt(3), "rot");
  EXPECT_EQ(*m.getText("objN"), "Bully");
  EXPECT_EQ(*m.getFloatArray("aoi"), (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(*m.getFloatArray("rot"), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(*m.getText("a"), "x");
  gs::Object fresh;
  fresh.putShort("a", 7).putText("objN", "Bully").putFloatArray("aoi", {4, 5, 6});
  // With "rot" gone and "a" a short again, the kept message must encode to the same bytes as one
  // built from nothing, so the rewriting leaves no trace on the wire.
  m.remove("rot");
  m.putShort("a", 7);
  EXPECT_EQ(gs::encodePayload(m), gs::encodePayload(fresh));
}
