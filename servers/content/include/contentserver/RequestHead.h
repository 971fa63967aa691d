#pragma once

#include <cstddef>
#include <string_view>

namespace servers::content {

// What the first bytes of a connection say before any HTTP library reads them: whether the request head
// (request line and headers) is complete, how long it is, and whether a body follows it.
struct RequestHead {
    enum class State { Incomplete, Complete, TooLarge };
    State state = State::Incomplete;
    std::size_t length = 0;  // bytes of the head, its closing blank line included (Complete only)
    bool hasBody = false;    // a Content-Length other than 0, or any Transfer-Encoding
};

// `bytes` are what the peer sent so far; a head longer than `maxBytes` is TooLarge however it goes on.
RequestHead scanRequestHead(std::string_view bytes, std::size_t maxBytes);

} // namespace servers::content
