/*
 * Converts a home's furniture between a list of pieces and its text form, and counts pieces
 * without a full parse. Writing and reading share the field order: name, position, then rotation
 * with w last. Reading is all or nothing: the first bad record drops the whole result, so a caller
 * never gets part of a layout.
 */
#include "world/housing/HomeLayout.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace game::layout {

bool isBlank(std::string_view text) {
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// "Chair_3" gives "Chair"; a name without an underscore is returned whole.
std::string templateName(std::string_view objectName) {
    const auto bar = objectName.find('_');
    return std::string(bar == std::string_view::npos ? objectName : objectName.substr(0, bar));
}

std::string floatText(float v) {
    // Negative zero compares equal to 0.0f, so it is caught here as well.
    if (!std::isfinite(v) || v == 0.0f) return "0";
    char buf[32];
    // Precision 7 turns one third into "0.3333333" and ten million into "1e+07", whose letter is
    // then raised to "1E+07". The longest result fits well within the buffer.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    if (ec != std::errc()) return "0";
    std::string out(buf, end);
    for (char& c : out)
        if (c == 'e') c = 'E';
    return out;
}

std::optional<float> parseFloat(std::string_view text) {
    if (text.empty()) return std::nullopt;
    float v = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // The end check refuses trailing characters, as in "1.5x". std::from_chars also accepts "inf"
    // and "nan", so finiteness needs its own test.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string writeRecord(const Piece& p) {
    std::string out = p.name;
    for (float v : {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w}) {
        out += ',';
        out += floatText(v);
    }
    return out;
}

std::string write(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& p : pieces) {
        // A written record holds seven commas even with an empty name, so the text is empty only
        // before the first piece.
        if (!out.empty()) out += '|';
        out += writeRecord(p);
    }
    return out;
}

std::optional<std::vector<Piece>> read(std::string_view text, const NameCheck& isFurniture, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<std::vector<Piece>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::vector<Piece> pieces;
    if (isBlank(text)) return pieces;
    if (text.size() > MAX_BYTES) return fail("layout of " + std::to_string(text.size()) + " bytes");
    // A text names few templates many times over: each is looked up once.
    std::unordered_map<std::string, bool> known;
    std::size_t start = 0;
    // With <=, the empty record after a trailing '|' is still examined, and it fails for having
    // one field. After the last record, start is size + 1 and the loop ends.
    while (start <= text.size()) {
        if (pieces.size() >= MAX_PIECES) return fail("layout of more than " + std::to_string(MAX_PIECES) + " pieces");
        std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) bar = text.size();
        std::string_view record = text.substr(start, bar - start);
        std::string_view fields[8];
        std::size_t n = 0, at = 0;
        while (true) {
            std::size_t comma = record.find(',', at);
            std::string_view f = record.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
            // Tested before the store, so a ninth field is never written past the array.
            if (n == 8) return fail("record " + std::to_string(pieces.size() + 1) + " has more than eight fields");
            fields[n++] = f;
            if (comma == std::string_view::npos) break;
            at = comma + 1;
        }
        if (n != 8) return fail("record " + std::to_string(pieces.size() + 1) + " has " + std::to_string(n) + " fields");
        float v[7];
        for (int i = 0; i < 7; ++i) {
            auto parsed = parseFloat(fields[i + 1]);
            if (!parsed) return fail("record " + std::to_string(pieces.size() + 1) + " has a bad number");
            v[i] = *parsed;
        }
        std::string name(fields[0]);
        auto it = known.find(name);
        // An empty name or a missing check counts as unknown furniture. The answer is kept for
        // refusals and matches alike.
        if (it == known.end()) it = known.emplace(name, !name.empty() && isFurniture && isFurniture(name)).first;
        if (!it->second) return fail("record " + std::to_string(pieces.size() + 1) + " names no furniture");
        // glm::quat takes w first, while the text has it last, hence v[6] before v[3] to v[5].
        pieces.push_back({std::move(name), {v[0], v[1], v[2]}, glm::quat(v[6], v[3], v[4], v[5])});
        start = bar + 1;
    }
    return pieces;
}

int countPieces(std::string_view text) {
    // Also guarantees a non-space character, so the trimming below cannot run the text empty.
    if (isBlank(text)) return 0;
    while (std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12" returns 12. A text with other characters after the digits fails the end check and is
    // counted by its separators.
    if (ec == std::errc() && end == text.data() + text.size()) return value;
    // There is one more record than there are bars: two bars give 3.
    int n = 1;
    for (char c : text) n += c == '|';
    return n;
}

} // namespace game::layout
