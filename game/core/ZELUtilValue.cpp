/*
 * Keeps numbers as text with a filler letter after every character, and turns them back into
 * numbers on reading. Padded<T>::set formats and pads, get strips and parses. Both sides share one
 * filler, drawn at random on first use, so it must not change while padded values are alive.
 */
#include "core/PaddedValue.h"
#include "core/TextUnits.h"
#include "core/ZELUtil.h"

#include <fmt/format.h>

#include <cassert>
#include <charconv>
#include <random>

namespace game {

// 39 letters, some twice, so the draw is uneven on purpose; never a digit, "-", "." or "E".
const std::string ZELUtil::fillerPool = "qwertyuiopasdfghjklzxcvbnmmnbvcxzlkjhgf";
std::optional<std::string> ZELUtil::filler;

std::string ZELUtil::getFillerChar() {
    if (!filler) {
        static_assert(sizeof("qwertyuiopasdfghjklzxcvbnmmnbvcxzlkjhgf") - 1 == 39);
        std::random_device device;
        std::uniform_int_distribution<size_t> pick(0, fillerPool.size() - 1);
        filler = std::string(1, fillerPool[pick(device)]);
    }
    return *filler;
}

// An empty argument makes the next use draw a new letter. Values padded with the old letter then
// no longer strip properly: "1q2q" keeps its q under another filler.
void ZELUtil::forceFiller(std::optional<char> c) {
    filler = c ? std::optional<std::string>(std::string(1, *c)) : std::nullopt;
}

// With filler q, "12" becomes "1q2q".
std::string ZELUtil::padValue(std::string_view text) {
    const std::string f = getFillerChar();
    std::string out;
    out.reserve(text.size() * 2);
    // One filler after every character (not byte), so a padded text stays valid UTF-8.
    for (char32_t cp : toCodePoints(text)) {
        out += fromCodePoints(std::u32string_view(&cp, 1));
        out += f;
    }
    return out;
}

// An x is dropped whichever letter was drawn, so an initial text such as "1x2x" reads as 12 under
// any filler. A missing value, or one with nothing left after stripping, reads as "0".
std::string ZELUtil::unpadValue(const std::optional<std::string>& stored) {
    if (!stored)
        return "0";
    const char f = getFillerChar()[0];
    std::string out;
    out.reserve(stored->size() / 2 + 1);
    for (char c : *stored) {
        if (c != f && c != 'x')
            out.push_back(c);
    }
    return out.empty() ? "0" : out;
}

std::string numberText(int value) { return std::to_string(value); }
// The G format writes a capital E in exponents, as in "1E+10", which no lower-case filler can
// strip away. A float keeps seven significant digits.
std::string numberText(float value) { return fmt::format("{:.7G}", value); }
std::string numberText(double value) { return fmt::format("{:.15G}", value); }

namespace {
template <typename T>
std::optional<T> parseWhole(std::string_view text) {
    T value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The number must fill the whole text: "12a", a leading blank or a leading plus sign is
    // refused.
    if (ec != std::errc{} || ptr != last || text.empty())
        return std::nullopt;
    return value;
}
} // namespace

std::optional<int> parseIntText(std::string_view text) { return parseWhole<int>(text); }
std::optional<float> parseFloatText(std::string_view text) { return parseWhole<float>(text); }
std::optional<double> parseDoubleText(std::string_view text) { return parseWhole<double>(text); }

template <typename T>
void Padded<T>::set(T value) {
    stored_ = ZELUtil::padValue(numberText(value));
}

template <typename T>
T Padded<T>::get() const {
    const std::string plain = ZELUtil::unpadValue(stored_);
    std::optional<T> v;
    if constexpr (std::is_same_v<T, int>)
        v = parseIntText(plain);
    else if constexpr (std::is_same_v<T, float>)
        v = parseFloatText(plain);
    else
        v = parseDoubleText(plain);
    // The writer only ever stores numbers; anything else is a bad initial text in code.
    assert(v && "padded field holds no number");
    // Where asserts are compiled out, unreadable text reads as zero.
    return v.value_or(T{});
}

// The members are defined in this source file, so each number type in use needs its own
// instantiation here.
template class Padded<int>;
template class Padded<float>;
template class Padded<double>;

} // namespace game
