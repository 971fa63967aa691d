/*
 * Runs HTTP downloads on libcurl's multi interface without threads of its own: transfers advance
 * only inside poll. start ties a curl handle to a request by raw pointer, the callbacks fill that
 * request, and complete turns curl's outcome into a result. The client's active list holds a share
 * of each running request, which keeps those pointers valid until the handle is detached. Requests
 * that cannot be started wait in a second list and fail in the next poll, so callers see failures
 * the same way in either case.
 */
#include "engine/web/WebRequest.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

// curl's global setup must run once before other curl calls, whichever thread makes the first
// client.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasWebScheme(std::string_view url) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}

} // namespace

WebRequest::WebRequest(std::string url, Content content) : url_(std::move(url)), content_(content) {}

WebRequest::~WebRequest() {
    if (client_ && easy_) client_->detach(*this);
}

float WebRequest::progress() const {
    if (result_ == WebResult::Success) return 1.0f;
    // The expected size stays 0 while the server has not told it, and progress then stays at 0
    // until success. With 50 of 200 bytes received it is 0.25.
    if (expected_ == 0) return 0.0f;
    const double p = static_cast<double>(received_) / static_cast<double>(expected_);
    return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

void WebRequest::abort() {
    if (isDone()) return;
    // The handle goes first, so no callback can touch the request after it has its result. The
    // client still lists the request until its next poll drops it.
    if (client_ && easy_) client_->detach(*this);
    finish(WebResult::ConnectionError, "Request aborted");
}

void WebRequest::finish(WebResult result, std::string error) {
    result_ = result;
    error_ = std::move(error);
}

// The callbacks reach the request through a small trampoline so WebRequest keeps curl out of its header.
struct WebCallbacks {
    static std::size_t body(char* data, std::size_t size, std::size_t count, void* user) {
        auto& r = *static_cast<WebRequest*>(user);
        const std::size_t n = size * count;
        // The limit applies to the body after content decoding, unlike the progress figures. With
        // a limit of 10 and 8 bytes held, a piece of 3 is refused whole.
        if (r.body_.size() + n > r.maxBody_) {
            r.tooLarge_ = true;
            return 0;   // makes curl stop with a write error
        }
        r.body_.insert(r.body_.end(), reinterpret_cast<std::uint8_t*>(data),
                       reinterpret_cast<std::uint8_t*>(data) + n);
        return n;
    }
    static std::size_t header(char* data, std::size_t size, std::size_t count, void* user) {
        auto& r = *static_cast<WebRequest*>(user);
        const std::size_t n = size * count;
        std::string_view line(data, n);
        // curl passes header lines one at a time, and a status line marks the start of each
        // response. The last one seen is kept as the error text for complete.
        if (line.substr(0, 5) == "HTTP/") {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
            r.statusLine_ = std::string(line);
            // A new response (after a redirect) starts its body afresh.
            r.body_.clear();
            r.received_ = 0;
            r.expected_ = 0;
        }
        return n;
    }
    static int progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
        auto& r = *static_cast<WebRequest*>(user);
        // Bytes on the wire, before any content decoding, so both sides of the fraction agree.
        if (dltotal > 0) r.expected_ = static_cast<std::uint64_t>(dltotal);
        if (dlnow > 0) r.received_ = static_cast<std::uint64_t>(dlnow);
        // Any other value would make curl stop the transfer.
        return 0;
    }
};

WebClient::WebClient(WebClientOptions options) : options_(std::move(options)) {
    // Must come before curl_multi_init. If that yields null, start refuses all requests.
    globalInit();
    multi_ = curl_multi_init();
}

WebClient::~WebClient() {
    // Callers may hold requests longer than the client lives, so each gets a final result here.
    // Handles must leave the multi handle before it is cleaned up. client_ keeps its old value,
    // but with easy_ null the request does not use it.
    for (auto& r : active_) {
        if (r->easy_) detach(*r);
        if (!r->isDone()) r->finish(WebResult::ConnectionError, "Request aborted");
    }
    for (auto& r : refused_) r->client_ = nullptr;
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<WebRequest> WebClient::get(std::string url) {
    return start(std::move(url), WebRequest::Content::Bytes);
}

std::shared_ptr<WebRequest> WebClient::getTexture(std::string url) {
    return start(std::move(url), WebRequest::Content::Texture);
}

std::shared_ptr<WebRequest> WebClient::start(std::string url, WebRequest::Content content) {
    auto request = std::make_shared<WebRequest>(std::move(url), content);
    request->maxBody_ = options_.maxBodyBytes;
    if (!hasWebScheme(request->url_) || !multi_) {
        refused_.push_back(request);
        return request;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        refused_.push_back(request);
        return request;
    }
    // The options below hold this bare pointer; the share in active_ keeps it valid while the
    // transfer runs.
    WebRequest* r = request.get();
    curl_easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, r);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // hasWebScheme sees only the first address, so the limit on redirect targets has to be set in
    // curl.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options_.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options_.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
    // Keeps curl from using signals for timeouts, which do not mix with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Certificates are always checked; a test CA only replaces the trust anchors.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebCallbacks::body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, r);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebCallbacks::header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, r);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebCallbacks::progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, r);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        refused_.push_back(request);
        return request;
    }
    // Set only once curl has accepted the handle; a non-null easy_ therefore means there is
    // something to detach.
    r->easy_ = easy;
    r->client_ = this;
    active_.push_back(request);
    return request;
}

// Takes the handle out of the multi handle before freeing it, the order curl requires. A second
// call finds easy_ null and does nothing.
void WebClient::detach(WebRequest& request) {
    auto* easy = static_cast<CURL*>(request.easy_);
    if (easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
        curl_easy_cleanup(easy);
    }
    request.easy_ = nullptr;
}

// Status and error text are read first because detach frees the handle. The checks then run from
// the outside in: transfer, HTTP status, content.
void WebClient::complete(WebRequest& r, int code) {
    auto* easy = static_cast<CURL*>(r.easy_);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    r.responseCode_ = status;
    const std::string curlText = r.errorBuffer_[0] ? std::string(r.errorBuffer_)
                                                   : std::string(curl_easy_strerror(static_cast<CURLcode>(code)));
    detach(r);

    if (code != CURLE_OK) {
        r.body_.clear();
        // A body over the limit reaches here as a plain write error from curl; tooLarge_ gives it
        // a clearer text.
        r.finish(WebResult::ConnectionError, r.tooLarge_ ? "Response too large" : curlText);
        return;
    }
    // The body is kept for these errors. A 404 reports its status line, or "HTTP error 404" if
    // none was seen.
    if (status >= 400) {
        r.finish(WebResult::ProtocolError,
                 r.statusLine_.empty() ? fmt::format("HTTP error {}", status) : r.statusLine_);
        return;
    }
    if (r.content_ == WebRequest::Content::Texture) {
        std::string why;
        r.texture_ = decodePng(r.body_, &why);
        if (!r.texture_) {
            r.finish(WebResult::DataProcessingError, "Texture could not be decoded: " + why);
            return;
        }
    }
    r.finish(WebResult::Success, {});
}

void WebClient::poll() {
    for (auto& r : refused_) {
        r->finish(WebResult::ConnectionError,
                  hasWebScheme(r->url_) ? "Request could not be started" : "Unsupported address: " + r->url_);
        r->client_ = nullptr;
    }
    refused_.clear();
    if (!multi_) return;

    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        WebRequest* r = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        // complete frees the handle and with it the message, so the result code is passed by value
        // and msg is not used afterwards.
        if (r && r->easy_ == msg->easy_handle) complete(*r, msg->data.result);
    }
    // Also drops aborted requests, for which curl sends no message. client_ is cleared because the
    // caller may keep the request longer than the client lives.
    std::erase_if(active_, [](const std::shared_ptr<WebRequest>& r) {
        if (!r->isDone()) return false;
        r->client_ = nullptr;
        return true;
    });
}

void WebClient::waitAndPoll(int timeoutMs) {
    // Refused requests can be finished at once, so there is no waiting while any are queued.
    if (multi_ && !active_.empty() && refused_.empty()) {
        int fds = 0;
        curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, timeoutMs, &fds);
    }
    poll();
}

// Cuts the query and fragment first, as they may hold slashes of their own: a/b/pack.bin?from=x/y
// gives pack.bin. An address that ends in a slash gives an empty name.
std::string fileNameOfUrl(std::string_view url) {
    const auto end = url.find_first_of("?#");
    if (end != std::string_view::npos) url = url.substr(0, end);
    const auto slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

} // namespace engine
