#include "engine/io/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace pellix::engine {

namespace {
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}
}  // namespace

struct Http::Transfer {
    std::shared_ptr<HttpOperation> op;
    HttpCompletion done;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::vector<uint8_t> requestBody;
    bool cancelled = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        t->op->body.insert(t->op->body.end(), data, data + n);
        t->op->bytesReceived += n;
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            t->op->responseHeaders.clear();  // a redirect or "100 Continue" starts a new set
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            t->op->responseHeaders.emplace_back(Trim(line.substr(0, colon)),
                                                Trim(line.substr(colon + 1)));
        }
        return n;
    }

    static int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t,
                          curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        if (dlTotal > 0)
            t->op->progress = std::clamp(static_cast<float>(dlNow) / dlTotal, 0.0f, 1.0f);
        return 0;
    }
};

Http::Http() {
    GlobalInit();
    multi_ = curl_multi_init();
}

Http::~Http() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (auto& t : transfers_)
        curl_multi_remove_handle(multi, t->easy);
    transfers_.clear();
    curl_multi_cleanup(multi);
}

Http& Http::Shared() {
    static Http http;
    return http;
}

std::shared_ptr<const HttpOperation> Http::Get(std::string url, HttpCompletion done,
                                               HttpHeaders headers) {
    return Start("GET", std::move(url), {}, std::move(headers), std::move(done));
}

std::shared_ptr<const HttpOperation> Http::Post(std::string url, std::string body,
                                                HttpHeaders headers, HttpCompletion done) {
    return Start("POST", std::move(url), std::vector<uint8_t>(body.begin(), body.end()),
                 std::move(headers), std::move(done));
}

std::shared_ptr<const HttpOperation> Http::Post(std::string url, std::vector<uint8_t> body,
                                                HttpHeaders headers, HttpCompletion done) {
    return Start("POST", std::move(url), std::move(body), std::move(headers), std::move(done));
}

std::shared_ptr<const HttpOperation> Http::Start(std::string method, std::string url,
                                                 std::vector<uint8_t> body, HttpHeaders headers,
                                                 HttpCompletion done) {
    auto t = std::make_unique<Transfer>();
    t->op = std::make_shared<HttpOperation>();
    t->op->method = method;
    t->op->url = url;
    t->done = std::move(done);
    t->requestBody = std::move(body);
    t->easy = curl_easy_init();
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Only web addresses: a URL from a record or a server must not reach file:// or other schemes.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->requestBody.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t->requestBody.size()));
        // An empty Expect keeps curl from waiting for "100 Continue" on larger bodies.
        t->headerList = curl_slist_append(t->headerList, "Expect:");
    }
    for (const auto& [name, value] : headers) {
        // A header name or value carrying a line break would let outside text add headers.
        if (name.find_first_of("\r\n:") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos)
            continue;
        t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
    }
    if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    std::shared_ptr<const HttpOperation> result = t->op;
    curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
    transfers_.push_back(std::move(t));
    return result;
}

void Http::Finish(Transfer& t, int curlCode) {
    HttpOperation& op = *t.op;
    op.isDone = true;
    if (t.cancelled) {
        op.isNetworkError = true;
        op.error = "cancelled";
    } else if (curlCode != CURLE_OK) {
        op.isNetworkError = true;
        op.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(CURLcode(curlCode));
    } else {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &op.responseCode);
        op.isHttpError = op.responseCode < 200 || op.responseCode >= 300;
        op.progress = 1.0f;
    }
}

void Http::Poll() {
    if (polling_) return;  // a completion that polls again must not re-enter
    polling_ = true;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);

    std::vector<std::unique_ptr<Transfer>> finished;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        const int code = msg->data.result;
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [raw](const auto& p) { return p.get() == raw; });
        if (it == transfers_.end()) continue;
        Finish(**it, code);
        curl_multi_remove_handle(multi, raw->easy);
        finished.push_back(std::move(*it));
        transfers_.erase(it);
    }
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if ((*it)->cancelled) {
            Finish(**it, CURLE_ABORTED_BY_CALLBACK);
            curl_multi_remove_handle(multi, (*it)->easy);
            finished.push_back(std::move(*it));
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    polling_ = false;
    // Completions run last: they may start new requests, which then belong to the next Poll().
    for (auto& t : finished)
        if (t->done) t->done(*t->op);
}

void Http::Cancel(const std::shared_ptr<const HttpOperation>& op) {
    for (auto& t : transfers_)
        if (t->op == op) t->cancelled = true;
}

size_t Http::Pending() const {
    return transfers_.size();
}

}  // namespace pellix::engine
