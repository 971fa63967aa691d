#pragma once

#include <string>

namespace game {

// Mixed into components that remember the template they were copied from (the items do): a copy named
// "Apple 2" made from the template "Apple" records "Apple" here.
class ResourceNamed {
public:
    virtual ~ResourceNamed() = default;
    std::string resourceName;
};

} // namespace game
