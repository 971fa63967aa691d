#pragma once

#include "engine/AsyncOperation.h"
#include "engine/web/Png.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class WebResult {
    InProgress,
    Success,
    ConnectionError,       // no answer: refused, reset, timed out, TLS or certificate failure
    ProtocolError,         // the server answered with an error status (400 and above)
    DataProcessingError,   // the body arrived but could not be used (a damaged picture, a bad bundle)
};

struct WebClientOptions {
    long connectTimeoutMs = 10'000;
    long timeoutMs = 60'000;                  // the whole transfer; 0 = no limit
    std::string caFile;                       // PEM trust anchors used instead of the system's (tests)
    std::size_t maxBodyBytes = 256u << 20;    // a longer body fails the request
    long maxRedirects = 3;
};

// One GET. Created by WebClient; finishes on a later poll. Routines co_await it.
class WebRequest final : public AsyncOperation {
public:
    enum class Content { Bytes, Texture };

    WebRequest(std::string url, Content content);
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    bool isDone() const override { return result_ != WebResult::InProgress; }
    // Download progress 0..1 (0 while the size is unknown; 1 once it succeeded).
    float progress() const override;
    WebResult result() const { return result_; }
    bool isNetworkError() const { return result_ == WebResult::ConnectionError; }
    bool isHttpError() const { return result_ == WebResult::ProtocolError; }
    bool succeeded() const { return result_ == WebResult::Success; }
    long responseCode() const { return responseCode_; }
    // Why it failed, in words; empty on success.
    const std::string& error() const { return error_; }

    std::string_view text() const {
        return {reinterpret_cast<const char*>(body_.data()), body_.size()};
    }
    const std::vector<std::uint8_t>& bytes() const { return body_; }
    std::vector<std::uint8_t> takeBytes() { return std::move(body_); }
    // Texture requests only: the decoded picture once done.
    const std::optional<TextureData>& texture() const { return texture_; }
    // As sent by the server (before content decoding); expected is 0 while the length is unknown.
    std::uint64_t downloadedBytes() const { return received_; }
    std::uint64_t expectedBytes() const { return expected_; }

    // Stops the transfer; the request ends as a connection error "Request aborted".
    void abort();

private:
    friend class WebClient;
    friend struct WebCallbacks;
    void finish(WebResult result, std::string error);

    std::string url_;
    Content content_;
    WebResult result_ = WebResult::InProgress;
    long responseCode_ = 0;
    std::string error_;
    std::string statusLine_;
    std::vector<std::uint8_t> body_;
    std::optional<TextureData> texture_;
    std::uint64_t received_ = 0;
    std::uint64_t expected_ = 0;
    bool tooLarge_ = false;
    std::size_t maxBody_ = 0;
    void* easy_ = nullptr;                    // the transfer while it runs
    class WebClient* client_ = nullptr;
    char errorBuffer_[256] = {};
};

// Runs GETs on libcurl's multi interface. Nothing blocks: poll() moves every transfer along
// and finishes those that ended; the engine calls it once a frame.
class WebClient {
public:
    explicit WebClient(WebClientOptions options = {});
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Only http:// and https:// addresses are fetched; anything else fails on the next poll.
    std::shared_ptr<WebRequest> get(std::string url);
    std::shared_ptr<WebRequest> getTexture(std::string url);

    void poll();
    // Waits up to timeoutMs for socket activity, then polls. For tools and tests, never for a frame.
    void waitAndPoll(int timeoutMs);

    std::size_t activeCount() const { return active_.size(); }
    const WebClientOptions& options() const { return options_; }
    // Applies to requests started afterwards.
    void setOptions(WebClientOptions options) { options_ = std::move(options); }

private:
    friend class WebRequest;
    std::shared_ptr<WebRequest> start(std::string url, WebRequest::Content content);
    void complete(WebRequest& request, int curlCode);
    void detach(WebRequest& request);

    WebClientOptions options_;
    void* multi_ = nullptr;
    std::vector<std::shared_ptr<WebRequest>> active_;
    std::vector<std::shared_ptr<WebRequest>> refused_;   // failed before a transfer began
};

// Address helpers shared by the cache and its callers.
// "http://host:1/a/b/name.bin?x" -> "name.bin": the text after the last "/" of the path.
std::string fileNameOfUrl(std::string_view url);

} // namespace engine
