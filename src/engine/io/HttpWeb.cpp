// The browser build's client: the page's fetch (emscripten_fetch over XMLHttpRequest) behind the
// same interface and the same address rule, read by the browser's own URL parser - the one the
// request is made with. Answers arrive between frames; Poll() hands them out on the frame loop.
//
// What the browser decides for itself: redirects are always followed (its own rules: CORS, no
// https -> http), so followRedirects and maxRedirects are not honoured per hop; the answer's final
// address is checked against the rule before anything of it is handed out.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "engine/io/Http.h"
#include "engine/io/HttpTesting.h"

namespace pellix::engine {

namespace {

// 0: allowed, the browser's spelling of it written to `out`; 1: not an address; 2: user info;
// 3: not https; 4: plain http to another host.
// clang-format off
EM_JS(int, pellix_web_check_url, (const char* text, char* out, int outSize), {
    let u;
    try {
        u = new URL(UTF8ToString(text));
    } catch (e) {
        return 1;
    }
    if (u.username !== "" || u.password !== "") return 2;
    if (u.hostname === "") return 1;
    if (u.protocol !== 'https:') {
        if (u.protocol !== 'http:') return 3;
        const h = u.hostname.toLowerCase();
        if (h !== '127.0.0.1' && h !== 'localhost' && h !== '[::1]') return 4;
    }
    stringToUTF8(u.href, out, outSize);
    return 0;
});
// clang-format on

// The final address of a finished fetch (after the browser's redirects), "" when unknown.
// clang-format off
EM_JS(void, pellix_web_fetch_url, (int id, char* out, int outSize), {
    const xhr = Fetch.xhrs[id - 1];
    stringToUTF8(xhr && xhr.responseURL ? xhr.responseURL : "", out, outSize);
});
// clang-format on

bool CheckUrl(std::string_view text, std::string& spelled, std::string& why) {
    if (text.empty() || text.find('\0') != std::string_view::npos || text.size() > 8192) {
        why = "not an address";
        return false;
    }
    const std::string given(text);
    std::string buf(given.size() * 3 + 64, '\0');
    switch (pellix_web_check_url(given.c_str(), buf.data(), int(buf.size()))) {
        case 0:
            spelled = buf.c_str();
            return true;
        case 2:
            why = "an address with user info (a name or password before '@') is not allowed";
            return false;
        case 3:
            why = "only https addresses are allowed";
            return false;
        case 4:
            why = "plain http is allowed only to this machine (127.0.0.1, localhost, [::1])";
            return false;
        default:
            why = "not a valid address";
            return false;
    }
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

namespace testing {
// The browser picks its own HTTP stack and trust store.
void ForceCurlLibrary(std::string) {}
void TrustCertificates(std::string) {}
}  // namespace testing

bool IsAllowedUrl(std::string_view url, std::string* why) {
    std::string spelled, reason;
    const bool allowed = CheckUrl(url, spelled, reason);
    if (why) *why = allowed ? std::string() : reason;
    return allowed;
}

struct Http::Transfer {
    std::shared_ptr<HttpOperation> op;
    HttpCompletion done;
    emscripten_fetch_t* fetch = nullptr;
    std::string failure;
    std::string method;
    std::vector<uint8_t> requestBody;
    std::vector<std::string> headerText;  // name, value, ... as the fetch reads them
    std::vector<const char*> headerPtrs;
    HttpOptions options;
    bool answered = false;  // the browser has finished it (success or error)
    bool cancelled = false;
    bool overCap = false;

    ~Transfer() { Close(); }
    void Close() {
        if (fetch) emscripten_fetch_close(fetch);  // aborts one still under way
        fetch = nullptr;
    }

    // What the browser answered, copied out while the fetch is still open.
    void Take(emscripten_fetch_t* f, bool networkOk) {
        answered = true;
        HttpOperation& o = *op;
        if (!networkOk && f->status == 0) {
            failure = f->statusText[0] ? f->statusText : "network error";
            return;
        }
        char where[8192];
        pellix_web_fetch_url(int(f->id), where, sizeof where);
        std::string spelled, why;
        if (where[0] != '\0' && !CheckUrl(where, spelled, why)) {
            failure = "redirect refused: " + why;
            return;
        }
        if (uint64_t(f->numBytes) > options.maxBodyBytes) {
            overCap = true;
            return;
        }
        o.responseCode = f->status;
        o.body.assign(f->data, f->data + f->numBytes);
        o.bytesReceived = o.body.size();
        const size_t n = emscripten_fetch_get_response_headers_length(f);
        std::string raw(n + 1, '\0');
        emscripten_fetch_get_response_headers(f, raw.data(), raw.size());
        std::istringstream lines(raw.c_str());
        std::string line;
        while (std::getline(lines, line))
            if (auto colon = line.find(':'); colon != std::string::npos)
                o.responseHeaders.emplace_back(Trim(line.substr(0, colon)),
                                               Trim(line.substr(colon + 1)));
    }

    static void OnSuccess(emscripten_fetch_t* f) {
        static_cast<Transfer*>(f->userData)->Take(f, true);
    }
    static void OnError(emscripten_fetch_t* f) {
        static_cast<Transfer*>(f->userData)->Take(f, false);
    }
    static void OnProgress(emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(f->userData);
        if (f->totalBytes > 0) {
            t->op->progress =
                std::clamp(float(f->dataOffset + f->numBytes) / float(f->totalBytes), 0.0f, 1.0f);
            // Announced larger than allowed: ended at the next Poll, nothing kept.
            if (uint64_t(f->totalBytes) > t->options.maxBodyBytes) t->overCap = true;
        }
    }
};

Http::Http() = default;

Http::~Http() {
    transfers_.clear();
}

std::shared_ptr<const HttpOperation> Http::Start(std::string method, std::string url,
                                                 std::vector<uint8_t> body, HttpHeaders headers,
                                                 HttpCompletion done, HttpOptions options) {
    auto t = std::make_unique<Transfer>();
    t->op = std::make_shared<HttpOperation>();
    t->op->method = method;
    t->op->url = url;
    t->done = std::move(done);
    t->method = std::move(method);
    t->requestBody = std::move(body);
    t->options = options;
    std::shared_ptr<const HttpOperation> result = t->op;
    std::string spelled, why;
    if (!CheckUrl(url, spelled, why)) {
        t->failure = "address refused: " + why;
        transfers_.push_back(std::move(t));
        return result;
    }
    for (auto& [name, value] : headers) {
        t->headerText.push_back(name);
        t->headerText.push_back(value);
    }
    for (const std::string& h : t->headerText)
        t->headerPtrs.push_back(h.c_str());
    t->headerPtrs.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, t->method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = &Transfer::OnSuccess;
    attr.onerror = &Transfer::OnError;
    attr.onprogress = &Transfer::OnProgress;
    attr.userData = t.get();
    attr.timeoutMSecs = unsigned(std::max(1L, options.timeoutMs));
    attr.requestHeaders = t->headerPtrs.data();
    if (!t->requestBody.empty()) {
        attr.requestData = reinterpret_cast<const char*>(t->requestBody.data());
        attr.requestDataSize = t->requestBody.size();
    }
    t->fetch = emscripten_fetch(&attr, spelled.c_str());
    if (!t->fetch) t->failure = "HTTP unavailable: the request could not be created";
    transfers_.push_back(std::move(t));
    return result;
}

void Http::Poll() {
    if (polling_) return;  // a completion that polls again must not re-enter
    polling_ = true;
    std::vector<std::unique_ptr<Transfer>> finished;
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        Transfer& t = **it;
        const bool ends = t.answered || t.cancelled || t.overCap || !t.failure.empty();
        if (!ends) {
            ++it;
            continue;
        }
        t.Close();
        HttpOperation& op = *t.op;
        op.isDone = true;
        if (t.cancelled) {
            op.isNetworkError = true;
            op.error = "cancelled";
        } else if (t.overCap) {
            op.isNetworkError = true;
            op.error = "the answer is larger than the limit of " +
                       std::to_string(t.options.maxBodyBytes) + " bytes; dropped";
            op.body.clear();
            op.body.shrink_to_fit();
        } else if (!t.failure.empty()) {
            op.isNetworkError = true;
            op.error = t.failure;
        } else {
            op.isHttpError = op.responseCode < 200 || op.responseCode >= 300;
            op.progress = 1.0f;
        }
        finished.push_back(std::move(*it));
        it = transfers_.erase(it);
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

#endif
