// Decoder fuzz target: any input either decodes or is rejected, never crashes or over-reads; what decodes
// re-encodes to the same bytes; a stream cut at any point yields the same messages.
#include <cstdlib>
#include <string_view>

#include "gswire/Codec.h"

namespace {
// A plain code-point-by-code-point UTF-8 check, the yardstick for the codec's word-at-a-time one.
bool referenceUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    if (n == 9 || i + n >= s.size()) return false;
    std::uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k <= n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gs::Limits limits;
  limits.maxFrameBytes = 1 << 16;
  limits.maxDepth = 8;
  limits.maxElements = 1024;
  limits.maxTextBytes = 4096;
  std::span<const std::uint8_t> in(data, size);

  // The input as text, whole and from every offset up to 64 (the checker's window size).
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t skip = 0; skip <= 64 && skip <= size; ++skip) {
    if (gs::isValidUtf8(text.substr(skip)) != referenceUtf8(text.substr(skip))) std::abort();
  }

  gs::DecodeResult r = gs::decodePayload(in, limits);
  if (r.ok() != r.object.has_value()) std::abort();
  if (r.ok()) {
    gs::Bytes again = gs::encodePayload(*r.object);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    gs::DecodeResult r2 = gs::decodePayload(again, limits);
    if (!r2.ok()) std::abort();
  }

  // The same bytes as a stream, fed in two pieces.
  gs::FrameReader whole(limits), split(limits);
  whole.append(in);
  std::size_t cut = size ? data[0] % (size + 1) : 0;
  split.append(in.subspan(0, cut));
  std::vector<gs::DecodeResult> a, b;
  while (auto x = whole.next()) a.push_back(std::move(*x));
  while (auto x = split.next()) b.push_back(std::move(*x));
  split.append(in.subspan(cut));
  while (auto x = split.next()) b.push_back(std::move(*x));
  if (a.size() != b.size()) std::abort();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].error != b[i].error || a[i].object.has_value() != b[i].object.has_value()) std::abort();
    // Compared as bytes: NaN fields never compare equal as values.
    if (a[i].object && gs::encodePayload(*a[i].object) != gs::encodePayload(*b[i].object)) std::abort();
  }
  return 0;
}
