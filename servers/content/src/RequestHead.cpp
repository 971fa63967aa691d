/*
 * Finds the end of an HTTP request head in the bytes read so far and tells from its header lines
 * whether a body is announced. No state is kept between calls, so the caller passes everything
 * from the first byte each time.
 */
#include "contentserver/RequestHead.h"

#include <algorithm>
#include <cctype>

namespace servers::content {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower() is undefined for a negative char, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Taking off the CR matters for lengths: a line cut at LF leaves "0\r", which would otherwise pass
// for a non-zero value.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

} // namespace

RequestHead scanRequestHead(std::string_view bytes, std::size_t maxBytes) {
    RequestHead head;
    // Lines end in LF (CR LF by the book); the head ends at the first empty line.
    std::size_t end = std::string_view::npos;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            end = at + 2;
            break;
        }
        if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') {
            // In "GET / HTTP/1.1\r\n\r\n" the first LF is at 15, so the head is 18 bytes long.
            end = at + 3;
            break;
        }
        if (at + 1 > maxBytes) break;
    }
    if (end == std::string_view::npos) {
        // With maxBytes already read and no empty line, the end would lie past the limit.
        head.state = bytes.size() >= maxBytes ? RequestHead::State::TooLarge : RequestHead::State::Incomplete;
        return head;
    }
    if (end > maxBytes) {
        head.state = RequestHead::State::TooLarge;
        return head;
    }
    head.state = RequestHead::State::Complete;
    head.length = end;
    std::string_view rest = bytes.substr(0, end);
    rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));  // the request line
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
        if (sameName(name, "transfer-encoding")) head.hasBody = true;
        // Zeros alone, as in 0 or 00, mean no body; 10, or a value that is no number, counts as
        // one.
        if (sameName(name, "content-length") && value.find_first_not_of('0') != std::string_view::npos) head.hasBody = true;
    }
    return head;
}

} // namespace servers::content
