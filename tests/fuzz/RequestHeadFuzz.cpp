// The content server's gate: the first bytes of a connection, fed as they come in pieces, always give the
// same verdict as the whole, and a complete head never claims more than it was given.
#include <cstdlib>
#include <string_view>

#include "contentserver/RequestHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using servers::content::RequestHead;
    using servers::content::scanRequestHead;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cap = size ? 1 + data[0] % 256 : 16;
    const RequestHead whole = scanRequestHead(bytes, cap);
    if (whole.state == RequestHead::State::Complete && (whole.length == 0 || whole.length > size || whole.length > cap))
        std::abort();
    // A prefix is never further along than the whole: once complete or too large, every longer input agrees.
    for (std::size_t cut = 0; cut <= size; cut += 1 + size / 16) {
        const RequestHead part = scanRequestHead(bytes.substr(0, cut), cap);
        if (part.state == RequestHead::State::Complete &&
            (whole.state != RequestHead::State::Complete || part.length != whole.length || part.hasBody != whole.hasBody))
            std::abort();
        if (part.state == RequestHead::State::TooLarge && whole.state != RequestHead::State::TooLarge) std::abort();
    }
    return 0;
}
