#pragma once
// Asynchronous HTTP over libcurl's multi interface. Nothing here blocks: a request is started, the
// frame loop calls Poll() once per frame on the main thread, and each finished request's completion
// runs inside that Poll(). TLS peers and host names are always verified. libcurl is opened on the
// first request, not at start-up; where it cannot be loaded every request ends as a network error.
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

// One request and, once isDone, its answer. The Http object updates it during Poll().
struct HttpOperation {
    std::string method;  // "GET" or "POST"
    std::string url;
    bool isDone = false;
    // No answer was received (refused, timed out, TLS failure, bad address, cancelled).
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
                                             HttpHeaders headers = {});
    // A text body (JSON, form data) or a byte body; `headers` may set Content-Type.
    std::shared_ptr<const HttpOperation> Post(std::string url, std::string body,
                                              HttpHeaders headers, HttpCompletion done = {});
    std::shared_ptr<const HttpOperation> Post(std::string url, std::vector<uint8_t> body,
                                              HttpHeaders headers, HttpCompletion done = {});

    // Advances every transfer without waiting and runs the completions of finished ones.
    void Poll();
    // Ends a request early: it finishes as a network error "cancelled" at the next Poll().
    void Cancel(const std::shared_ptr<const HttpOperation>& op);
    size_t Pending() const;

    // Seconds a request may take in all (0: no limit) and to connect.
    long timeoutSeconds = 60;
    long connectTimeoutSeconds = 15;
    // Off for clients that send secrets in headers: curl passes custom headers on to wherever
    // a redirect points, https or not.
    bool followRedirects = true;

private:
    struct Transfer;
    std::shared_ptr<const HttpOperation> Start(std::string method, std::string url,
                                               std::vector<uint8_t> body, HttpHeaders headers,
                                               HttpCompletion done);
    void Finish(Transfer& t, int curlCode);
    // Opens libcurl on the first request; false when it or one of its functions is missing.
    bool EnsureCurl();

    const detail::CurlApi* curl_ = nullptr;  // the libcurl functions, looked up at run time
    void* multi_ = nullptr;                  // CURLM*
    std::vector<std::unique_ptr<Transfer>> transfers_;
    bool polling_ = false;
};

}  // namespace pellix::engine
