#pragma once
// The text that describes a furnished home: one record per owned piece, "name,x,y,z,qx,qy,qz,qw", records
// joined by '|'. It travels in the owner's saved items and in room messages, so every reader checks the
// whole text before a single piece changes.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::layout {

struct Piece {
    std::string name;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Bounds of a text taken from outside: far above what a home holds (a name caps at 3500 pieces).
inline constexpr std::size_t MAX_PIECES = 20000;
inline constexpr std::size_t MAX_BYTES = 2u * 1024u * 1024u;

// The general form of a 32-bit float: seven significant digits, no trailing zeros, a point, an upper-case
// exponent below 1E-05 and from 1E+07 on; -0 as "0". The same on every locale. A value that is no number
// is written as 0 so that one bad piece does not make the whole home unreadable.
std::string floatText(float v);
// The whole field must be a finite float of that form (either exponent letter is taken).
std::optional<float> parseFloat(std::string_view text);

std::string writeRecord(const Piece& piece);
std::string write(const std::vector<Piece>& pieces);

// Reads a whole text; none when any record is malformed, a number is not finite, a name is not a known
// piece, or the text passes the bounds. A blank text is the empty layout. `why` gets the reason.
using NameCheck = std::function<bool(std::string_view name)>;
std::optional<std::vector<Piece>> read(std::string_view text, const NameCheck& isFurniture, std::string* why = nullptr);

// Pieces in the text: a plain decimal number is taken as the count itself; blank is 0.
int countPieces(std::string_view text);

bool isBlank(std::string_view text);
// The template name of a numbered scene object: the part before the first '_'.
std::string templateName(std::string_view objectName);

} // namespace game::layout
