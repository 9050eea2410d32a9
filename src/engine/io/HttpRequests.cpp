// The request calls every client shares, whichever backend carries them (libcurl on the desktop,
// the page's fetch in the browser): each is a Start of its own method.
#include <string>
#include <utility>
#include <vector>

#include "engine/io/Http.h"

namespace pellix::engine {

Http& Http::Shared() {
    static Http http;
    return http;
}

std::shared_ptr<const HttpOperation> Http::Get(std::string url, HttpCompletion done,
                                               HttpHeaders headers, HttpOptions options) {
    return Start("GET", std::move(url), {}, std::move(headers), std::move(done), options);
}

std::shared_ptr<const HttpOperation> Http::Post(std::string url, std::string body,
                                                HttpHeaders headers, HttpCompletion done,
                                                HttpOptions options) {
    return Start("POST", std::move(url), std::vector<uint8_t>(body.begin(), body.end()),
                 std::move(headers), std::move(done), options);
}

std::shared_ptr<const HttpOperation> Http::Post(std::string url, std::vector<uint8_t> body,
                                                HttpHeaders headers, HttpCompletion done,
                                                HttpOptions options) {
    return Start("POST", std::move(url), std::move(body), std::move(headers), std::move(done),
                 options);
}

}  // namespace pellix::engine
