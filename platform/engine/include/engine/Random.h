#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>

namespace engine {

// Seedable random numbers (xorshift128): the same seed gives the same sequence everywhere.
class Random {
public:
    explicit Random(uint32_t seed = 5489u) { setSeed(seed); }
    void setSeed(uint32_t seed);

    uint32_t next();
    // [min, max) for ints (min when max <= min); [min, max] for floats.
    int range(int min, int max);
    float range(float min, float max);
    float value();                  // [0, 1]
    glm::vec3 insideUnitSphere();
    glm::vec3 onUnitSphere();
    glm::vec2 insideUnitCircle();

private:
    uint32_t s_[4];
};

// A version-4 GUID.
struct Guid {
    uint8_t bytes[16] = {};

    static Guid newGuid();          // from the system's secure random source
    std::string toString() const;   // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower case
    int32_t hashCode() const;
    friend bool operator==(const Guid&, const Guid&) = default;
};

} // namespace engine
