#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// Number text in the one format the padded fields use: integers in decimal, floats in the general
// format with 7 significant digits, doubles with 15 (1.5E+07 for large and small magnitudes).
std::string numberText(int value);
std::string numberText(float value);
std::string numberText(double value);

// Whole-text parses of that format; none when the text is not a number of the type.
std::optional<int> parseIntText(std::string_view text);
std::optional<float> parseFloatText(std::string_view text);
std::optional<double> parseDoubleText(std::string_view text);

// A number that a memory scanner should not find: held only in the padded form of ZELUtil.
// A plain initial text ("1", "0") is allowed and reads back as it is.
template <typename T>
class Padded {
public:
    Padded() = default;
    explicit Padded(std::string plainOrPadded) : stored_(std::move(plainOrPadded)) {}
    Padded(const Padded&) = default;
    Padded& operator=(const Padded&) = default;

    void set(T value);
    T get() const;
    // The stored form, e.g. for copying a field between objects of one run.
    const std::string& stored() const { return stored_; }

private:
    std::string stored_;
};

using PaddedInt = Padded<int>;
using PaddedFloat = Padded<float>;
using PaddedDouble = Padded<double>;

extern template class Padded<int>;
extern template class Padded<float>;
extern template class Padded<double>;

} // namespace game

// ---- template fields in the padded form: a template writes the plain number (or its text); loading pads it.
#include "engine/Schema.h"

namespace engine {
template <typename T>
struct FieldCodec<game::Padded<T>> {
    static void read(game::Padded<T>& value, const nlohmann::json& j, const FieldContext&) {
        if (j.is_number()) {
            value.set(j.get<T>());
        } else if (j.is_string()) {
            const std::string& text = j.get_ref<const std::string&>();
            std::optional<T> parsed;
            if constexpr (std::is_same_v<T, int>) parsed = game::parseIntText(text);
            else if constexpr (std::is_same_v<T, float>) parsed = game::parseFloatText(text);
            else parsed = game::parseDoubleText(text);
            if (!parsed) throw nlohmann::json::type_error::create(302, "padded field needs a number", &j);
            value.set(*parsed);
        } else {
            throw nlohmann::json::type_error::create(302, "padded field needs a number", &j);
        }
    }
    static nlohmann::json write(const game::Padded<T>& value, const FieldContext&) { return value.get(); }
};
} // namespace engine
