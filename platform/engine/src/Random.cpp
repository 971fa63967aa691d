/*
 * Supplies a seedable xorshift generator with 128 bits of state, shapes built on it, random GUIDs
 * and the wall clock. Random's numbers all come from next, so the same seed and the same calls
 * repeat the same sequence; GUIDs draw from the system's randomness instead and ignore the seed.
 */
#include "engine/Random.h"
#include "engine/Device.h"

#include <fmt/format.h>
#include <sodium.h>

#include <chrono>
#include <cmath>
#include <random>

namespace engine {

void Random::setSeed(uint32_t seed) {
    // Spread the seed over the state the way Mersenne Twister's initialisation does.
    s_[0] = seed;
    for (uint32_t i = 1; i < 4; ++i) s_[i] = 1812433253u * (s_[i - 1] ^ (s_[i - 1] >> 30)) + i;
    // An all-zero state would yield zeros for ever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[3] = 1;
}

uint32_t Random::next() {
    uint32_t t = s_[0] ^ (s_[0] << 11);
    s_[0] = s_[1];
    s_[1] = s_[2];
    s_[2] = s_[3];
    s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
    return s_[3];
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    // max is excluded: range(0, 10) gives 0 to 9. 64 bits hold the span even where max - min
    // overflows int.
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t(next() % span));
}

// Both 0 and 1 can occur, so the float range below can return max.
float Random::value() { return float(next() & 0x7FFFFFu) / float(0x7FFFFFu); }

float Random::range(float min, float max) { return min + (max - min) * value(); }

// Draws points in a cube and rejects those outside the sphere, about half, so the number of next
// calls varies.
glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        glm::vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        glm::vec3 p = insideUnitSphere();
        float l = glm::length(p);
        if (l > 1e-4f) return p / l;
    }
}

glm::vec2 Random::insideUnitCircle() {
    for (;;) {
        glm::vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Guid Guid::newGuid() {
    Guid g;
    static const bool ready = sodium_init() >= 0;
    if (ready) {
        randombytes_buf(g.bytes, sizeof g.bytes);
    } else {
        std::random_device rd;
        for (auto& b : g.bytes) b = uint8_t(rd());
    }
    // 0xAB becomes 0x4B: the low four bits stay random.
    g.bytes[6] = uint8_t((g.bytes[6] & 0x0F) | 0x40);   // version 4
    g.bytes[8] = uint8_t((g.bytes[8] & 0x3F) | 0x80);   // RFC 4122 variant
    return g;
}

std::string Guid::toString() const {
    std::string s;
    s.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += fmt::format("{:02x}", bytes[i]);
    }
    return s;
}

int32_t Guid::hashCode() const {
    uint32_t h = 0;
    for (int i = 0; i < 16; i += 4)
        h ^= uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24;
    return int32_t(h);
}

// Seconds since the Unix epoch. The system clock can be set back, so a later call may return less.
double utcNowSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace engine
