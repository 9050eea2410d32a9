#include "engine/io/Http.h"

// Only the declarations: libcurl itself is opened on the first request, so the shared libraries it
// drags in (TLS, Kerberos, LDAP, SSH...) do not slow down start-up before the first frame.
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/io/HttpTesting.h"

namespace pellix::engine {

// The libcurl functions this client calls, resolved once per library.
struct detail::CurlApi {
    bool ok = false;
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

namespace {
constexpr const char* kUnavailable = "HTTP unavailable: libcurl could not be loaded";

std::mutex gCurlMutex;
std::string gForcedLibrary;  // empty: the system's libcurl

template <typename Fn>
bool Resolve(void* lib, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    return fn != nullptr;
}

std::unique_ptr<detail::CurlApi> LoadCurl(const std::vector<std::string>& names) {
    auto c = std::make_unique<detail::CurlApi>();
    void* lib = nullptr;
    for (const auto& name : names)
        if ((lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) return c;
    // Never closed: curl and its TLS library keep process-wide state until exit.
    const bool all = Resolve(lib, "curl_global_init", c->global_init) &&
                     Resolve(lib, "curl_easy_init", c->easy_init) &&
                     Resolve(lib, "curl_easy_setopt", c->easy_setopt) &&
                     Resolve(lib, "curl_easy_getinfo", c->easy_getinfo) &&
                     Resolve(lib, "curl_easy_cleanup", c->easy_cleanup) &&
                     Resolve(lib, "curl_easy_strerror", c->easy_strerror) &&
                     Resolve(lib, "curl_slist_append", c->slist_append) &&
                     Resolve(lib, "curl_slist_free_all", c->slist_free_all) &&
                     Resolve(lib, "curl_multi_init", c->multi_init) &&
                     Resolve(lib, "curl_multi_add_handle", c->multi_add_handle) &&
                     Resolve(lib, "curl_multi_remove_handle", c->multi_remove_handle) &&
                     Resolve(lib, "curl_multi_perform", c->multi_perform) &&
                     Resolve(lib, "curl_multi_info_read", c->multi_info_read) &&
                     Resolve(lib, "curl_multi_cleanup", c->multi_cleanup);
    c->ok = all && c->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return c;
}

// Each library is opened, resolved and initialised once; an Http keeps the one it started with.
// Never freed: Http::Shared() may be destroyed at exit after this table would be.
const detail::CurlApi& SharedCurl() {
    static auto* loaded = new std::map<std::string, std::unique_ptr<detail::CurlApi>>;
    std::lock_guard lock(gCurlMutex);
    auto& slot = (*loaded)[gForcedLibrary];
    if (!slot)
        slot =
            LoadCurl(gForcedLibrary.empty() ? std::vector<std::string>{"libcurl.so.4", "libcurl.so"}
                                            : std::vector<std::string>{gForcedLibrary});
    return *slot;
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

namespace testing {
void ForceCurlLibrary(std::string name) {
    std::lock_guard lock(gCurlMutex);
    gForcedLibrary = std::move(name);
}
}  // namespace testing

struct Http::Transfer {
    std::shared_ptr<HttpOperation> op;
    HttpCompletion done;
    const detail::CurlApi* curl = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    const char* failure = nullptr;  // set when the request could not be started
    std::vector<uint8_t> requestBody;
    bool cancelled = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl->easy_cleanup(easy);
        if (headerList) curl->slist_free_all(headerList);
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

Http::Http() = default;

Http::~Http() {
    auto* multi = static_cast<CURLM*>(multi_);
    if (multi)
        for (auto& t : transfers_)
            if (t->easy) curl_->multi_remove_handle(multi, t->easy);
    transfers_.clear();
    if (multi) curl_->multi_cleanup(multi);
}

bool Http::EnsureCurl() {
    if (!curl_) {
        curl_ = &SharedCurl();
        if (curl_->ok) multi_ = curl_->multi_init();
    }
    return multi_ != nullptr;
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
    std::shared_ptr<const HttpOperation> result = t->op;
    if (!EnsureCurl()) {
        // Answered in the next Poll(), like any other request.
        t->failure = kUnavailable;
        transfers_.push_back(std::move(t));
        return result;
    }
    t->curl = curl_;
    t->easy = curl_->easy_init();
    if (!t->easy) {
        t->failure = "HTTP unavailable: the request could not be created";
        transfers_.push_back(std::move(t));
        return result;
    }
    CURL* e = t->easy;
    const auto set = curl_->easy_setopt;
    set(e, CURLOPT_URL, url.c_str());
    set(e, CURLOPT_PRIVATE, t.get());
    set(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    set(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    set(e, CURLOPT_WRITEDATA, t.get());
    set(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    set(e, CURLOPT_HEADERDATA, t.get());
    set(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    set(e, CURLOPT_XFERINFODATA, t.get());
    set(e, CURLOPT_NOPROGRESS, 0L);
    set(e, CURLOPT_NOSIGNAL, 1L);
    set(e, CURLOPT_SSL_VERIFYPEER, 1L);
    set(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Only web addresses: a URL from a record or a server must not reach file:// or other schemes.
    set(e, CURLOPT_PROTOCOLS_STR, "http,https");
    set(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(e, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    set(e, CURLOPT_MAXREDIRS, 5L);
    set(e, CURLOPT_TIMEOUT, timeoutSeconds);
    set(e, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    set(e, CURLOPT_ACCEPT_ENCODING, "");
    if (method == "POST") {
        set(e, CURLOPT_POST, 1L);
        set(e, CURLOPT_POSTFIELDS, t->requestBody.data());
        set(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->requestBody.size()));
        // An empty Expect keeps curl from waiting for "100 Continue" on larger bodies.
        t->headerList = curl_->slist_append(t->headerList, "Expect:");
    }
    for (const auto& [name, value] : headers) {
        // A header name or value carrying a line break would let outside text add headers.
        if (name.find_first_of("\r\n:") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos)
            continue;
        t->headerList = curl_->slist_append(t->headerList, (name + ": " + value).c_str());
    }
    if (t->headerList) set(e, CURLOPT_HTTPHEADER, t->headerList);

    curl_->multi_add_handle(static_cast<CURLM*>(multi_), e);
    transfers_.push_back(std::move(t));
    return result;
}

void Http::Finish(Transfer& t, int curlCode) {
    HttpOperation& op = *t.op;
    op.isDone = true;
    if (t.cancelled) {
        op.isNetworkError = true;
        op.error = "cancelled";
    } else if (t.failure) {
        op.isNetworkError = true;
        op.error = t.failure;
    } else if (curlCode != CURLE_OK) {
        op.isNetworkError = true;
        op.error = t.errorBuffer[0] ? t.errorBuffer : curl_->easy_strerror(CURLcode(curlCode));
    } else {
        curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &op.responseCode);
        op.isHttpError = op.responseCode < 200 || op.responseCode >= 300;
        op.progress = 1.0f;
    }
}

void Http::Poll() {
    if (polling_) return;  // a completion that polls again must not re-enter
    polling_ = true;
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Transfer>> finished;
    int running = 0;
    if (multi) curl_->multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = multi ? curl_->multi_info_read(multi, &left) : nullptr) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        const int code = msg->data.result;
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [raw](const auto& p) { return p.get() == raw; });
        if (it == transfers_.end()) continue;
        Finish(**it, code);
        curl_->multi_remove_handle(multi, raw->easy);
        finished.push_back(std::move(*it));
        transfers_.erase(it);
    }
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if ((*it)->cancelled || (*it)->failure) {
            Finish(**it, CURLE_ABORTED_BY_CALLBACK);
            if ((*it)->easy) curl_->multi_remove_handle(multi, (*it)->easy);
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
