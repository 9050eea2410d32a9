// The desktop's client over libcurl; the browser build's is HttpWeb.cpp.
#ifndef __EMSCRIPTEN__

#include "engine/io/Http.h"

// Only the declarations: libcurl itself is opened on the first request, so the shared libraries it
// drags in (TLS, Kerberos, LDAP, SSH...) do not slow down start-up before the first frame.
#include <curl/curl.h>
#include <dlfcn.h>
#include <openssl/ssl.h>  // the initialisation flags only: libssl is curl's, opened with it

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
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
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
};

namespace {
constexpr const char* kUnavailable = "HTTP unavailable: libcurl could not be loaded";

std::mutex gCurlMutex;
std::string gForcedLibrary;   // empty: the system's libcurl
std::string gTrustedPemFile;  // empty: the system's certificate store

template <typename Fn>
bool Resolve(void* lib, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    return fn != nullptr;
}

// OpenSSL's first initialisation decides whether it loads its tables of error texts (thousands
// of strings put into a hash, some 0.6 MB of the process the game never gets back). The game
// only logs a failed request's message, and curl's own words for a refused certificate do not
// come from those tables, so they are skipped: the first initialisation is ours, made before
// curl's. Its configuration file and everything curl asks for (verification included) are
// loaded as before. A libcurl built on another TLS library has no libssl loaded: nothing to do.
void SkipTlsErrorTexts() {
    void* ssl = dlopen("libssl.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!ssl) return;
    using InitSsl = int (*)(uint64_t, const void*);
    if (auto init = reinterpret_cast<InitSsl>(dlsym(ssl, "OPENSSL_init_ssl"))) {
        init(OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_NO_LOAD_SSL_STRINGS, nullptr);
    }
    dlclose(ssl);  // only drops the reference taken here: libcurl still holds the library
}

std::unique_ptr<detail::CurlApi> LoadCurl(const std::vector<std::string>& names) {
    auto c = std::make_unique<detail::CurlApi>();
    void* lib = nullptr;
    for (const auto& name : names)
        if ((lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) return c;
    // Never closed: curl and its TLS library keep process-wide state until exit.
    const bool all =
        Resolve(lib, "curl_global_init", c->global_init) &&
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
        Resolve(lib, "curl_multi_cleanup", c->multi_cleanup) && Resolve(lib, "curl_url", c->url) &&
        Resolve(lib, "curl_url_set", c->url_set) && Resolve(lib, "curl_url_get", c->url_get) &&
        Resolve(lib, "curl_url_cleanup", c->url_cleanup) && Resolve(lib, "curl_free", c->free);
    if (all) SkipTlsErrorTexts();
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

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An address as libcurl reads it, once the address rule has accepted it.
struct CheckedUrl {
    std::string url;  // libcurl's own spelling of it, the one the request is given
    std::string scheme, host, port;
};

bool CheckUrl(const detail::CurlApi& c, std::string_view text, CheckedUrl& out, std::string& why) {
    if (!c.ok) {
        why = std::string(kUnavailable) + "; no address is allowed";
        return false;
    }
    // A NUL would end the text libcurl sees early: it would judge another address than this.
    if (text.empty() || text.find('\0') != std::string_view::npos) {
        why = "not an address";
        return false;
    }
    struct Free {
        const detail::CurlApi* c;
        void operator()(CURLU* u) const { c->url_cleanup(u); }
    };
    std::unique_ptr<CURLU, Free> u(c.url(), Free{&c});
    const std::string given(text);
    // No flags: a scheme is required and nothing is guessed.
    if (!u || c.url_set(u.get(), CURLUPART_URL, given.c_str(), 0) != CURLUE_OK) {
        why = "not a valid address";
        return false;
    }
    auto part = [&](CURLUPart which, unsigned flags, std::string* into) {
        char* value = nullptr;
        if (c.url_get(u.get(), which, &value, flags) != CURLUE_OK) return false;
        if (into) *into = value ? value : "";
        c.free(value);
        return true;
    };
    if (part(CURLUPART_USER, 0, nullptr) || part(CURLUPART_PASSWORD, 0, nullptr) ||
        part(CURLUPART_OPTIONS, 0, nullptr)) {
        why = "an address with user info (a name or password before '@') is not allowed";
        return false;
    }
    if (!part(CURLUPART_SCHEME, 0, &out.scheme) || !part(CURLUPART_HOST, 0, &out.host) ||
        out.host.empty() || !part(CURLUPART_PORT, CURLU_DEFAULT_PORT, &out.port) ||
        !part(CURLUPART_URL, 0, &out.url)) {
        why = "not a valid address";
        return false;
    }
    out.scheme = Lower(out.scheme);
    out.host = Lower(out.host);
    if (out.scheme == "https") return true;
    if (out.scheme != "http") {
        why = "only https addresses are allowed";
        return false;
    }
    if (out.host == "127.0.0.1" || out.host == "localhost" || out.host == "[::1]") return true;
    why = "plain http is allowed only to this machine (127.0.0.1, localhost, [::1])";
    return false;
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

void TrustCertificates(std::string pemFile) {
    std::lock_guard lock(gCurlMutex);
    gTrustedPemFile = std::move(pemFile);
}
}  // namespace testing

bool IsAllowedUrl(std::string_view url, std::string* why) {
    CheckedUrl checked;
    std::string reason;
    const bool allowed = CheckUrl(SharedCurl(), url, checked, reason);
    if (why) *why = allowed ? std::string() : reason;
    return allowed;
}

struct Http::Transfer {
    std::shared_ptr<HttpOperation> op;
    HttpCompletion done;
    const detail::CurlApi* curl = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string failure;  // set when the request could not be started or sent on
    std::string method;   // of the request now under way (a redirect can turn POST into GET)
    std::string host, port;
    std::vector<uint8_t> requestBody;
    HttpHeaders headers;
    HttpOptions options;
    std::chrono::steady_clock::time_point deadline;
    int redirects = 0;
    bool overCap = false;  // the answer's body passed options.maxBodyBytes
    bool cancelled = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() { Release(); }

    void Release() {
        if (easy) curl->easy_cleanup(easy);
        if (headerList) curl->slist_free_all(headerList);
        easy = nullptr;
        headerList = nullptr;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // A chunked answer announces no length, so the cap is also kept here, byte by byte.
        if (t->op->body.size() + n > t->options.maxBodyBytes) {
            t->overCap = true;
            return 0;  // ends the transfer
        }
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
    t->headers = std::move(headers);
    t->options = options;
    t->deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(std::max(1L, options.timeoutMs));
    std::shared_ptr<const HttpOperation> result = t->op;
    // A request that cannot start is answered in the next Poll(), like any other.
    if (!EnsureCurl()) {
        t->failure = kUnavailable;
        transfers_.push_back(std::move(t));
        return result;
    }
    t->curl = curl_;
    CheckedUrl checked;
    std::string why;
    if (!CheckUrl(*curl_, url, checked, why)) {
        t->failure = "address refused: " + why;
        transfers_.push_back(std::move(t));
        return result;
    }
    t->host = checked.host;
    t->port = checked.port;
    t->easy = curl_->easy_init();
    if (!t->easy) {
        t->failure = "HTTP unavailable: the request could not be created";
        transfers_.push_back(std::move(t));
        return result;
    }
    Configure(*t, checked.url);
    curl_->multi_add_handle(static_cast<CURLM*>(multi_), t->easy);
    transfers_.push_back(std::move(t));
    return result;
}

void Http::Configure(Transfer& t, const std::string& url) {
    CURL* e = t.easy;
    const auto set = curl_->easy_setopt;
    set(e, CURLOPT_URL, url.c_str());
    set(e, CURLOPT_PRIVATE, &t);
    set(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    set(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    set(e, CURLOPT_WRITEDATA, &t);
    set(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    set(e, CURLOPT_HEADERDATA, &t);
    set(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    set(e, CURLOPT_XFERINFODATA, &t);
    set(e, CURLOPT_NOPROGRESS, 0L);
    set(e, CURLOPT_NOSIGNAL, 1L);
    set(e, CURLOPT_SSL_VERIFYPEER, 1L);
    set(e, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        std::lock_guard lock(gCurlMutex);
        if (!gTrustedPemFile.empty()) set(e, CURLOPT_CAINFO, gTrustedPemFile.c_str());
    }
    // Only web addresses: a URL from a record or a server must not reach file:// or other schemes.
    set(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, in Redirect(), where each target meets the address rule.
    set(e, CURLOPT_FOLLOWLOCATION, 0L);
    set(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // The time limit covers the whole request, so a redirect gets what is left of it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          t.deadline - std::chrono::steady_clock::now())
                          .count();
    const long leftMs = static_cast<long>(std::max<decltype(left)>(1, left));
    set(e, CURLOPT_TIMEOUT_MS, leftMs);
    set(e, CURLOPT_CONNECTTIMEOUT_MS, std::clamp(t.options.connectTimeoutMs, 1L, leftMs));
    // Refuses an answer whose announced length is over the cap before any of it arrives (0 would
    // mean no limit to libcurl; OnBody refuses every byte then).
    if (t.options.maxBodyBytes > 0)
        set(e, CURLOPT_MAXFILESIZE_LARGE,
            static_cast<curl_off_t>(std::min<uint64_t>(t.options.maxBodyBytes,
                                                       std::numeric_limits<curl_off_t>::max())));
    set(e, CURLOPT_ACCEPT_ENCODING, "");
    if (t.method == "POST") {
        set(e, CURLOPT_POST, 1L);
        set(e, CURLOPT_POSTFIELDS, t.requestBody.data());
        set(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.requestBody.size()));
        // An empty Expect keeps curl from waiting for "100 Continue" on larger bodies.
        t.headerList = curl_->slist_append(t.headerList, "Expect:");
    }
    for (const auto& [name, value] : t.headers) {
        // A header name or value carrying a line break would let outside text add headers.
        if (name.find_first_of("\r\n:") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos)
            continue;
        t.headerList = curl_->slist_append(t.headerList, (name + ": " + value).c_str());
    }
    if (t.headerList) set(e, CURLOPT_HTTPHEADER, t.headerList);
}

bool Http::Redirect(Transfer& t) {
    long code = 0;
    curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    char* target = nullptr;
    if (code < 300 || code > 399 ||
        curl_->easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target)
        return false;  // not a redirect (a 304, or no Location): an answer like any other
    if (++t.redirects > t.options.maxRedirects) {
        t.failure = "too many redirects";
        return false;
    }
    CheckedUrl next;
    std::string why;
    if (!CheckUrl(*curl_, target, next, why)) {
        t.failure = "redirect refused: " + why;
        return false;
    }
    // Not even to this machine: what was asked over https must not go on in the clear.
    if (next.scheme != "https") {
        t.failure = "redirect refused: redirects are followed only to https addresses";
        return false;
    }
    if (std::chrono::steady_clock::now() >= t.deadline) {
        t.failure = "timed out while following redirects";
        return false;
    }
    // As browsers do: 301, 302 and 303 go on as a GET without the body; 307 and 308 repeat the
    // request as it was.
    if (code == 301 || code == 302 || code == 303) {
        if (t.method == "POST") t.requestBody.clear();
        t.method = "GET";
    }
    // Credentials meant for one host are not handed to another.
    if (next.host != t.host || next.port != t.port)
        std::erase_if(t.headers, [](const auto& h) {
            const std::string name = Lower(h.first);
            return name == "authorization" || name == "cookie";
        });
    t.host = next.host;
    t.port = next.port;
    curl_->multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    t.Release();
    t.easy = curl_->easy_init();
    if (!t.easy) {
        t.failure = "HTTP unavailable: the request could not be created";
        return false;
    }
    t.op->body.clear();
    t.op->bytesReceived = 0;
    t.op->progress = 0.0f;
    t.op->responseHeaders.clear();
    t.errorBuffer[0] = '\0';
    Configure(t, next.url);
    curl_->multi_add_handle(static_cast<CURLM*>(multi_), t.easy);
    return true;
}

void Http::Finish(Transfer& t, int curlCode) {
    HttpOperation& op = *t.op;
    op.isDone = true;
    if (t.cancelled) {
        op.isNetworkError = true;
        op.error = "cancelled";
    } else if (!t.failure.empty()) {
        op.isNetworkError = true;
        op.error = t.failure;
    } else if (t.overCap || curlCode == CURLE_FILESIZE_EXCEEDED) {
        // Never a partial success: what came is dropped.
        op.isNetworkError = true;
        op.error = "the answer is larger than the limit of " +
                   std::to_string(t.options.maxBodyBytes) + " bytes; dropped";
        op.body.clear();
        op.body.shrink_to_fit();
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
        if (code == CURLE_OK && raw->options.followRedirects && !raw->cancelled && Redirect(*raw))
            continue;  // under way again, to the new address
        curl_->multi_remove_handle(multi, raw->easy);
        Finish(**it, code);
        finished.push_back(std::move(*it));
        transfers_.erase(it);
    }
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if ((*it)->cancelled || !(*it)->failure.empty()) {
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

#endif
