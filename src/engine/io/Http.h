#pragma once
// Asynchronous HTTP over libcurl's multi interface. Nothing here blocks: a request is started, the
// frame loop calls Poll() once per frame on the main thread, and each finished request's completion
// runs inside that Poll(). TLS peers and host names are always verified. libcurl is opened on the
// first request, not at start-up; where it cannot be loaded every request ends as a network error.
//
// Every address, the first and any a server redirects to, must pass IsAllowedUrl(); redirects are
// followed only to https, and each answer has a size cap and the request a total time limit.
//
//   auto op = engine::Http::Shared().Get("https://example.org/a.bundle");
//   ... each frame: op->progress, op->isDone; afterwards op->isNetworkError, op->responseCode ...
//
//   engine::Http::Shared().Post(url, body, {{"Content-Type", "application/json"}},
//                               [](const engine::HttpOperation& op) { ... });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellix::engine {

namespace detail {
struct CurlApi;
}

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The address rule of every request: https to any host, plain http only to this machine
// (127.0.0.1, localhost, [::1]: a developer's or a test's local server), never user info
// ("user:password@"), which would let "http://127.0.0.1:x@elsewhere/" reach another host. The
// address is read by libcurl's own parser, the one the request would use (so the first call opens
// libcurl); without libcurl every address is refused. On refusal `why` (if given) says why, without
// repeating the address.
bool IsAllowedUrl(std::string_view url, std::string* why = nullptr);

// Limits and behaviour of one request. The defaults suit API answers; a download (a bundle)
// raises maxBodyBytes and timeoutMs for its own request.
struct HttpOptions {
    static constexpr uint64_t kDefaultMaxBodyBytes = uint64_t(1) << 20;
    // An answer body longer than this ends the request as an error; nothing of it is kept.
    uint64_t maxBodyBytes = kDefaultMaxBodyBytes;
    long timeoutMs = 60000;  // the whole request, redirects included
    long connectTimeoutMs = 15000;
    // Off: a 3xx answer is the request's answer (an HTTP error). On: followed, up to maxRedirects
    // times, only to https addresses IsAllowedUrl() accepts; any other target is a network error.
    bool followRedirects = true;
    int maxRedirects = 5;
};

// One request and, once isDone, its answer. The Http object updates it during Poll().
struct HttpOperation {
    std::string method;  // "GET" or "POST"
    std::string url;
    bool isDone = false;
    // No usable answer was received (connection refused, timed out, TLS failure, an address or
    // redirect target the address rule refuses, an answer over its size cap, cancelled).
    bool isNetworkError = false;
    // An answer came but its status is not 2xx.
    bool isHttpError = false;
    long responseCode = 0;  // 0 when no answer came
    std::string error;      // readable reason of a network error
    // Download progress 0..1 (1 once done; stays 0 while the size is unknown).
    float progress = 0.0f;
    uint64_t bytesReceived = 0;
    std::vector<uint8_t> body;  // the answer's bytes
    HttpHeaders responseHeaders;

    bool Succeeded() const { return isDone && !isNetworkError && !isHttpError; }
    std::string Text() const { return std::string(body.begin(), body.end()); }
};

using HttpCompletion = std::function<void(const HttpOperation&)>;

class Http {
public:
    Http();
    ~Http();  // cancels what is still running; their completions do not run
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // The process-wide client the frame loop polls.
    static Http& Shared();

    std::shared_ptr<const HttpOperation> Get(std::string url, HttpCompletion done = {},
                                             HttpHeaders headers = {}, HttpOptions options = {});
    // A text body (JSON, form data) or a byte body; `headers` may set Content-Type.
    std::shared_ptr<const HttpOperation> Post(std::string url, std::string body,
                                              HttpHeaders headers, HttpCompletion done = {},
                                              HttpOptions options = {});
    std::shared_ptr<const HttpOperation> Post(std::string url, std::vector<uint8_t> body,
                                              HttpHeaders headers, HttpCompletion done = {},
                                              HttpOptions options = {});

    // Advances every transfer without waiting and runs the completions of finished ones.
    void Poll();
    // Ends a request early: it finishes as a network error "cancelled" at the next Poll().
    void Cancel(const std::shared_ptr<const HttpOperation>& op);
    size_t Pending() const;

private:
    struct Transfer;
    std::shared_ptr<const HttpOperation> Start(std::string method, std::string url,
                                               std::vector<uint8_t> body, HttpHeaders headers,
                                               HttpCompletion done, HttpOptions options);
    void Configure(Transfer& t, const std::string& url);
    void Finish(Transfer& t, int curlCode);
    // After a 3xx answer: true when the transfer was sent on to the redirect target.
    bool Redirect(Transfer& t);
    // Opens libcurl on the first request; false when it or one of its functions is missing.
    bool EnsureCurl();

    const detail::CurlApi* curl_ = nullptr;  // the libcurl functions, looked up at run time
    void* multi_ = nullptr;                  // CURLM*
    std::vector<std::unique_ptr<Transfer>> transfers_;
    bool polling_ = false;
};

}  // namespace pellix::engine
