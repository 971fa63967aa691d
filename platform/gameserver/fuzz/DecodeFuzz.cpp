// Decoder fuzz target: any input either decodes or is rejected, never crashes or over-reads; what decodes
// re-encodes to the same bytes; a stream cut at any point yields the same messages.
#include <cstdlib>
#include <string_view>

#include "gswire/Codec.h"
#include "ReferenceUtf8.h"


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
    if (gs::isValidUtf8(text.substr(skip)) != gswire_check::referenceUtf8(text.substr(skip))) std::abort();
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
