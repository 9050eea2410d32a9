/*
 * Plays the part of a phone store on the desktop: loads and formats prices, sells through a
 * purchase sheet, signs receipts and keeps purchases in SQLite. Initialize queues
 * FinishInitialize, which opens the database, loads or makes the key, builds the product list and
 * queues whatever is still pending. A purchase runs from InitiatePurchase through the sheet to
 * Answer, which stores a pending row before Deliver hands it to the listener; Consume then closes
 * the row. Listener calls run from the completion queue, so nothing moves unless Update is called
 * regularly. The pending row is the state that links one run to the next.
 */
#include "shop/StoreSimulator.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "shop/OutsideJson.h"
#include "shop/StoreReceipt.h"

namespace pellix {
namespace {

using Json = nlohmann::json;

constexpr int64_t kMaxMicros = 1'000'000'000'000'000;  // a billion of any currency

// Statement helper: prepared, stepped, finalised; false on any error.
class Statement {
public:
    // A statement that fails to prepare stays null: binds then do nothing and Step gives
    // SQLITE_ERROR, so a whole Bind...Run chain needs just one check at its end. Finalising null
    // is harmless.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    bool ok() const { return stmt_ != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before the statement is
    // stepped. Parameters count from 1, while the columns read by Text count from 0.
    Statement& Bind(int i, std::string_view text) {
        if (stmt_)
            sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int i, std::string_view bytes) {
        if (stmt_)
            sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    // For statements that return no rows; a row coming back counts as failure.
    bool Run() { return Step() == SQLITE_DONE; }
    // Valid only after Step gave SQLITE_ROW. Reading as a blob with an explicit length serves both
    // text columns and the raw key, whose bytes may include zeros; NULL becomes an empty string.
    std::string Text(int column) const {
        const void* t = sqlite3_column_blob(stmt_, column);
        int n = sqlite3_column_bytes(stmt_, column);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n))
                 : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The database holds the signing key: it is created readable and writable by its owner only,
// and a copy that has become readable by others is narrowed again before it is opened.
bool PrepareOwnerOnlyFile(const std::filesystem::path& file, std::string& error) {
    // O_NOFOLLOW refuses a symbolic link in place of the database, and the 0600 mode applies from
    // the moment the file is created, so there is no time at which others could read it.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open " + file.string();
        return false;
    }
    // Checked and changed through the descriptor, not the path, so both steps concern the file
    // that was opened. Mode 0644, for example, gives 0644 & 077 = 044, which is not zero, and is
    // narrowed to 0600.
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && (st.st_mode & 077) != 0) ok = fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!ok) error = file.string() + " is not a private regular file";
    return ok;
}

// Ten random bytes as 20 hex digits, with dashes before bytes 2, 4 and 6:
// "SIM.xxxx-xxxx-xxxx-xxxxxxxx". An empty result means the random source failed, and Answer then
// refuses the purchase before anything is stored.
std::string NewTransactionId() {
    unsigned char bytes[10];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    static const char* hex = "0123456789abcdef";
    std::string id = "SIM.";
    for (size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 2 || i == 4 || i == 6) id += '-';
        id += hex[bytes[i] >> 4];
        id += hex[bytes[i] & 15];
    }
    return id;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// --- Catalogue ---

bool SimulatorCatalogue::Load(const std::filesystem::path& file, SimulatorCatalogue& out,
                              std::vector<std::string>* problems) {
    const std::string shown = file.filename().string();
    auto note = [&](const std::string& p) {
        if (problems) problems->push_back(shown + ": " + p);
    };
    auto text = engine::Files::ReadText(file);
    if (!text) {
        note("missing or unreadable");
        return false;
    }
    // With exceptions off, broken JSON gives a discarded value, which is not an object either, so
    // the one test below covers both cases.
    Json doc = Json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        note("not a JSON object");
        return false;
    }
    bool clean = true;
    // Filled apart from `out`, so the early returns above leave the caller's catalogue untouched.
    SimulatorCatalogue c;
    if (auto it = doc.find("locales"); it != doc.end() && it->is_object()) {
        for (auto& [name, l] : it->items()) {
            Locale locale;
            if (!l.is_object() || !l.contains("currency") || !l["currency"].is_string()) {
                note("locale " + name + " has no \"currency\"; left out");
                clean = false;
                continue;
            }
            locale.currency = l["currency"].get<std::string>();
            if (l.contains("format") && l["format"].is_string())
                locale.format = l["format"].get<std::string>();
            // FormatPrice replaces the '#' without looking whether it is there, so a format
            // lacking one must not get into the catalogue; the bare amount is used instead.
            if (locale.format.find('#') == std::string::npos) {
                note("locale " + name + ": \"format\" must hold '#' for the amount");
                locale.format = "#";
                clean = false;
            }
            // Six is the limit because a micro is the sixth decimal: FormatPrice divides 1'000'000
            // by 10^decimals, which is 1 at six and would be 0 at seven, a division by zero.
            if (l.contains("decimals")) {
                if (l["decimals"].is_number_integer() && l["decimals"].get<int64_t>() >= 0 &&
                    l["decimals"].get<int64_t>() <= 6) {
                    locale.decimals = static_cast<int32_t>(l["decimals"].get<int64_t>());
                } else {
                    note("locale " + name + ": \"decimals\" must be a whole number from 0 to 6");
                    clean = false;
                }
            }
            if (l.contains("decimalSeparator") && l["decimalSeparator"].is_string())
                locale.decimalSeparator = l["decimalSeparator"].get<std::string>();
            if (l.contains("groupSeparator") && l["groupSeparator"].is_string())
                locale.groupSeparator = l["groupSeparator"].get<std::string>();
            c.locales[name] = locale;
        }
    } else {
        note("\"locales\" must be an object");
        clean = false;
    }
    if (auto it = doc.find("products"); it != doc.end() && it->is_object()) {
        for (auto& [id, p] : it->items()) {
            auto prices = p.is_object() ? p.find("prices") : p.end();
            if (!p.is_object() || prices == p.end() || !prices->is_object()) {
                note("product " + id + " has no \"prices\"; left out");
                clean = false;
                continue;
            }
            for (auto& [currency, micros] : prices->items()) {
                if (micros.is_number_integer() && micros.get<int64_t>() >= 0 &&
                    micros.get<int64_t>() <= kMaxMicros) {
                    // The product's entry appears with its first accepted price, so a product
                    // whose prices are all refused is absent, not present without a price.
                    c.products[id][currency] = micros.get<int64_t>();
                } else {
                    note("product " + id + ": the " + currency +
                         " price must be whole micros from 0 to " + std::to_string(kMaxMicros));
                    clean = false;
                }
            }
        }
    } else {
        note("\"products\" must be an object");
        clean = false;
    }
    // The entries that passed are handed over even when some were refused: false can mean a usable
    // catalogue with problems noted, not just a failed load.
    out = std::move(c);
    return clean;
}

// Cuts the encoding or modifier first: "fr_FR.UTF-8" is looked up as "fr_FR". The result points
// into `locales` and is null only when there are none.
const SimulatorCatalogue::Locale* SimulatorCatalogue::Resolve(std::string_view name) const {
    std::string key(name.substr(0, name.find_first_of(".@")));
    if (auto it = locales.find(key); it != locales.end()) return &it->second;
    const std::string language = key.substr(0, key.find('_'));
    // The map is sorted by name, so the first of a language wins: "de_AT" with only "de_CH" and
    // "de_DE" listed gives "de_CH".
    for (const auto& [n, l] : locales)
        if (n.substr(0, n.find('_')) == language) return &l;
    if (auto it = locales.find("en_US"); it != locales.end()) return &it->second;
    return locales.empty() ? nullptr : &locales.begin()->second;
}

// Expects micros from 0 up, decimals from 0 to 6 and a '#' in the format, as Load ensures for a
// catalogue it fills.
std::string SimulatorCatalogue::FormatPrice(int64_t micros, const Locale& locale) {
    int64_t scale = 1;
    for (int i = 0; i < locale.decimals; ++i)
        scale *= 10;
    // Rounded half up to the shown digits, in whole numbers so no binary fraction shows.
    const int64_t unit = 1'000'000 / scale;
    // For 1'234'565'000 micros and two decimals, scale is 100 and unit 10'000: (1'234'565'000 +
    // 5'000) / 10'000 = 123'457, so whole is 1234, fraction 57 and the amount "1,234.57" with the
    // default separators.
    const int64_t rounded = (micros + unit / 2) / unit;
    const int64_t whole = rounded / scale;
    const int64_t fraction = rounded % scale;
    std::string digits = std::to_string(whole);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: in "1234567" a separator goes in at i = 1 (six left)
        // and i = 4 (three left), giving 1,234,567. The i > 0 test keeps one from leading "123".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += locale.groupSeparator;
        grouped += digits[i];
    }
    if (locale.decimals > 0) {
        std::string f = std::to_string(fraction);
        // Puts back the zeros that to_string drops: fraction 5 with two decimals becomes "05". The
        // fraction is below 10^decimals, so it never has more digits than decimals and the
        // subtraction cannot wrap.
        grouped += locale.decimalSeparator + std::string(locale.decimals - f.size(), '0') + f;
    }
    std::string out = locale.format;
    out.replace(out.find('#'), 1, grouped);
    return out;
}

// --- Simulator ---

StoreSimulator::StoreSimulator(StoreSimulatorOptions options) : options_(std::move(options)) {
    if (!options_.sheet) options_.sheet = std::make_shared<FixedPurchaseSheet>();
}

StoreSimulator::~StoreSimulator() {
    *alive_ = false;
    // Queued work uses db_ and listener_, so it is dropped before the database closes.
    queue_.Clear();
    if (db_) sqlite3_close(db_);
}

// Does nothing when the database is already open, so Initialize can be tried again after a later
// step failed. On failure db_ is null again.
bool StoreSimulator::OpenDatabase(std::string& error) {
    if (db_) return true;
    if (options_.dataFolder.empty()) {
        error = "no data folder";
        return false;
    }
    const auto file = options_.dataFolder / kDatabaseFile;
    if (!PrepareOwnerOnlyFile(file, error)) return false;
    // No SQLITE_OPEN_CREATE: PrepareOwnerOnlyFile has just made the file if it was not there, and
    // SQLite takes an empty file as a new database. Letting SQLite create it would bypass the
    // owner-only mode.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "no memory");
        // A failed open usually still yields a handle, which holds the error text and has to be
        // closed; the message is therefore read first.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // In WAL mode synchronous=FULL syncs the log at each commit, so a purchase row survives a
    // power cut once its insert has succeeded. The CHECK on id limits signing_key to a single row.
    if (!Exec(db_, "PRAGMA journal_mode=WAL") || !Exec(db_, "PRAGMA synchronous=FULL") ||
        !Exec(db_,
              "CREATE TABLE IF NOT EXISTS signing_key (id INTEGER PRIMARY KEY CHECK (id = 1), "
              "private_key BLOB NOT NULL)") ||
        !Exec(db_,
              "CREATE TABLE IF NOT EXISTS purchases (transaction_id TEXT PRIMARY KEY, "
              "product_id TEXT NOT NULL, receipt TEXT NOT NULL, state TEXT NOT NULL "
              "CHECK (state IN ('pending', 'consumed')), created_ms INTEGER NOT NULL)")) {
        error = std::string("cannot set up the store database: ") + sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

// Needs an open database. The key has to stay the same between runs, because receipts of pending
// purchases were signed with it in an earlier one.
bool StoreSimulator::LoadOrMakeKey(std::string& error) {
    {
        // The inner block finalises this statement, and so ends its read, before the insert below.
        Statement read(db_, "SELECT private_key FROM signing_key WHERE id = 1");
        if (read.ok() && read.Step() == SQLITE_ROW) {
            std::string raw = read.Text(0);
            key_ = Ed25519Key::FromRawPrivate(raw);
            OPENSSL_cleanse(raw.data(), raw.size());
            // A stored key that cannot be used is an error and not a reason to make a new one:
            // receipts already signed would no longer verify against the new public half.
            if (!key_) {
                error = "the signing key in the store database is unreadable";
                return false;
            }
        }
    }
    if (!key_) {
        key_ = Ed25519Key::Generate();
        if (!key_) {
            error = "cannot make a signing key";
            return false;
        }
        std::string raw = key_->RawPrivate();
        // A plain INSERT: if a row exists but could not be read above, the primary key refuses the
        // second one and the stored key stays.
        Statement write(db_, "INSERT INTO signing_key (id, private_key) VALUES (1, ?)");
        const bool stored = !raw.empty() && write.BindBlob(1, raw).Run();
        OPENSSL_cleanse(raw.data(), raw.size());
        if (!stored) {
            // A key that was not stored must not be used: its receipts would not match the key
            // made on the next start. Clearing it also lets the next try make one afresh.
            key_.reset();
            error = "cannot store the signing key";
            return false;
        }
    }
    // The public half, for the game's verifying-key setting; rewritten so it always matches.
    const auto pubFile = options_.dataFolder / kPublicKeyFile;
    const std::string pub = key_->PublicPem();
    if (engine::Files::ReadText(pubFile).value_or("") != pub &&
        !engine::Files::WriteAllAtomic(pubFile, pub)) {
        error = "cannot write " + pubFile.string();
        return false;
    }
    return true;
}

// A call while starting or after success only swaps the listener: its product ids are ignored and
// no OnInitialized follows. After a failure both flags are false, so a new call starts over.
void StoreSimulator::Initialize(InAppStoreListener* listener, std::vector<std::string> productIds) {
    listener_ = listener;
    if (initializing_ || initialized_) return;
    initializing_ = true;
    // alive_ is the only owner of this flag, so lock() fails as soon as the simulator is gone. The
    // callbacks test it before they touch `this`.
    std::weak_ptr<bool> alive = alive_;
    queue_.Post(
        [this, alive, ids = std::move(productIds)]() mutable {
            if (alive.lock()) FinishInitialize(std::move(ids));
        },
        options_.initDelaySeconds);
}

void StoreSimulator::FinishInitialize(std::vector<std::string> productIds) {
    initializing_ = false;
    std::string error;
    if (options_.failInitialization) error = "the store is not reachable";
    // Each step runs only while `error` is empty, so the listener hears the first failure.
    if (error.empty()) OpenDatabase(error);
    if (error.empty()) LoadOrMakeKey(error);
    if (!error.empty()) {
        if (listener_)
            listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable,
                                          error);
        return;
    }
    const SimulatorCatalogue::Locale* locale = options_.catalogue.Resolve(options_.locale);
    products_.clear();
    for (const auto& id : productIds) {
        auto product = options_.catalogue.products.find(id);
        // Ids that the catalogue does not know, that have no price in the locale's currency or
        // that are repeated are passed over quietly; the start fails only when no product at all
        // remains.
        if (product == options_.catalogue.products.end() || !locale) continue;
        auto price = product->second.find(locale->currency);
        if (price == product->second.end()) continue;
        if (std::any_of(products_.begin(), products_.end(),
                        [&](const StoreProduct& p) { return p.id == id; }))
            continue;
        StoreProduct p;
        p.id = id;
        p.availableToPurchase = true;
        p.priceMicros = price->second;
        p.isoCurrencyCode = locale->currency;
        p.localizedPriceString = SimulatorCatalogue::FormatPrice(price->second, *locale);
        products_.push_back(std::move(p));
    }
    if (products_.empty()) {
        if (listener_)
            listener_->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable,
                                          "none of the products is sold in this locale");
        return;
    }
    initialized_ = true;
    // The listener hears this before the pending purchases are even queued, so it is ready by the
    // time the first one arrives.
    if (listener_) listener_->OnInitialized();
    // What was charged but never confirmed comes again, oldest first.
    std::vector<StorePurchase> pending;
    {
        Statement rows(db_,
                       "SELECT transaction_id, product_id, receipt FROM purchases WHERE state = "
                       "'pending' ORDER BY created_ms, transaction_id");
        // StorePurchase takes the product id first, the query returns the transaction id first;
        // hence columns 1, 0, 2.
        while (rows.ok() && rows.Step() == SQLITE_ROW)
            pending.push_back({rows.Text(1), rows.Text(0), rows.Text(2)});
    }
    for (auto& p : pending) {
        // A row whose receipt no longer reads (a damaged file) is still delivered: the game's
        // check refuses it and leaves it pending, so nothing charged is ever dropped here.
        if (!ParseOutsideJson(p.receipt))
            std::cerr << "store simulator: the queued receipt of " << p.transactionId
                      << " is not readable\n";
        std::weak_ptr<bool> alive = alive_;
        queue_.Post([this, alive, p]() {
            if (alive.lock()) Deliver(p);
        });
    }
}

// The pointer leads into products_, which FinishInitialize rebuilds; null also stands for a
// product not sold in the current locale.
const StoreProduct* StoreSimulator::Product(std::string_view productId) const {
    for (const auto& p : products_)
        if (p.id == productId) return &p;
    return nullptr;
}

// Needs the open database, which is why InitiatePurchase asks only after its initialized_ check.
bool StoreSimulator::HasPending(std::string_view productId) const {
    Statement q(db_, "SELECT 1 FROM purchases WHERE product_id = ? AND state = 'pending'");
    q.Bind(1, productId);
    return q.ok() && q.Step() == SQLITE_ROW;
}

void StoreSimulator::InitiatePurchase(std::string_view productId) {
    std::weak_ptr<bool> alive = alive_;
    // Refusals go through the queue with the usual delay, so the listener is never called from
    // inside InitiatePurchase.
    auto fail = [this, alive, id = std::string(productId)](PurchaseFailureReason reason) {
        queue_.Post(
            [this, alive, id, reason] {
                if (alive.lock() && listener_) listener_->OnPurchaseFailed(id, reason);
            },
            options_.answerDelaySeconds);
    };
    if (!initialized_) return fail(PurchaseFailureReason::PurchasingUnavailable);
    const StoreProduct* product = Product(productId);
    if (!product || !product->availableToPurchase)
        return fail(PurchaseFailureReason::ProductUnavailable);
    if (sheetOpen_) return fail(PurchaseFailureReason::ExistingPurchasePending);
    // A consumable that was bought and not yet confirmed is owned: the store refuses to sell it
    // again until the game has confirmed the first one.
    if (HasPending(productId)) return fail(PurchaseFailureReason::DuplicateTransaction);
    // Stays set through the answer delay until Answer clears it, so a second purchase in that time
    // is refused with ExistingPurchasePending.
    sheetOpen_ = true;
    options_.sheet->Ask(*product, [this, alive, id = std::string(productId)](SheetDecision d) {
        // Tested here as well as in the queued call: a sheet may answer after the simulator is
        // destroyed, when queue_ is gone too, and the simulator may also go during the delay.
        if (!alive.lock()) return;
        queue_.Post(
            [this, alive, id, d] {
                if (alive.lock()) Answer(id, d);
            },
            options_.answerDelaySeconds);
    });
}

void StoreSimulator::Answer(std::string productId, SheetDecision decision) {
    // Cleared before the listener is called, so it can start a new purchase from within
    // OnPurchaseFailed.
    sheetOpen_ = false;
    auto failed = [&](PurchaseFailureReason reason) {
        if (listener_) listener_->OnPurchaseFailed(productId, reason);
    };
    switch (decision) {
        case SheetDecision::Cancel:
            return failed(PurchaseFailureReason::UserCancelled);
        case SheetDecision::Fail:
            return failed(PurchaseFailureReason::PaymentDeclined);
        case SheetDecision::AlreadyOwned:
            return failed(PurchaseFailureReason::DuplicateTransaction);
        case SheetDecision::Confirm:
            break;
    }
    const StoreProduct* product = Product(productId);
    const std::string transactionId = NewTransactionId();
    if (!product || transactionId.empty()) return failed(PurchaseFailureReason::Unknown);
    Step("charging");
    // The receipt is made before the insert, so the row holds the very text that is delivered now
    // and, if need be, again after a restart.
    StorePurchase purchase{productId, transactionId,
                           MakeReceipt(*key_, *product, transactionId, NowMs())};
    Statement insert(db_,
                     "INSERT INTO purchases (transaction_id, product_id, receipt, state, "
                     "created_ms) VALUES (?, ?, ?, 'pending', ?)");
    // This insert is the charge. It comes before any delivery: a stop before it costs the player
    // nothing, and a stop after it leaves a pending row that the next start delivers.
    if (!insert.Bind(1, transactionId)
             .Bind(2, productId)
             .Bind(3, purchase.receipt)
             .Bind(4, NowMs())
             .Run())
        return failed(PurchaseFailureReason::Unknown);  // not charged
    Step("charged");
    std::weak_ptr<bool> alive = alive_;
    queue_.Post([this, alive, purchase] {
        if (alive.lock()) Deliver(purchase);
    });
}

// Without a listener the row simply stays pending for the next start. If the process stops between
// ProcessPurchase and Consume, the same transaction comes again, so the listener must cope with
// seeing an id twice.
void StoreSimulator::Deliver(StorePurchase purchase) {
    if (!listener_) return;
    Step("delivering");
    if (listener_->ProcessPurchase(purchase) == PurchaseProcessingResult::Complete)
        Consume(purchase.transactionId);
}

// May be repeated: the update touches only pending rows, and matching none still counts as
// success, so true does not prove that the id exists. The row stays as a record.
bool StoreSimulator::Consume(std::string_view transactionId) {
    Statement update(db_,
                     "UPDATE purchases SET state = 'consumed' WHERE transaction_id = ? AND "
                     "state = 'pending'");
    if (!update.Bind(1, transactionId).Run()) {
        std::cerr << "store simulator: could not confirm " << transactionId << "\n";
        return false;
    }
    Step("consumed");
    return true;
}

void StoreSimulator::ConfirmPendingPurchase(std::string_view transactionId) {
    // There is no database before the first Initialize has opened one, so a confirmation that
    // early is ignored.
    if (db_) Consume(transactionId);
}

void StoreSimulator::Update(double deltaSeconds) {
    queue_.Poll(deltaSeconds);
}

// Reads the database and not memory, so purchases of earlier runs are listed too, oldest first.
std::vector<StoreSimulator::Transaction> StoreSimulator::Transactions() const {
    std::vector<Transaction> out;
    if (!db_) return out;
    Statement rows(db_,
                   "SELECT transaction_id, product_id, state FROM purchases ORDER BY created_ms, "
                   "transaction_id");
    while (rows.ok() && rows.Step() == SQLITE_ROW)
        out.push_back({rows.Text(0), rows.Text(1), rows.Text(2)});
    return out;
}

std::string StoreSimulator::MakeReceipt(const Ed25519Key& key, const StoreProduct& product,
                                        const std::string& transactionId, int64_t purchaseTimeMs) {
    Json data = Json::object();
    data["orderId"] = transactionId;
    data["packageName"] = "orvelan.pellix";
    data["productId"] = product.id;
    data["purchaseTime"] = purchaseTimeMs;
    data["purchaseState"] = 0;
    data["purchaseToken"] = transactionId + ".token";
    // Dumped once and used for both "json" and the signature. Nesting it as text escapes its
    // quotes, and parsing the payload restores them, so the verifier sees exactly the signed
    // bytes.
    const std::string dataText = data.dump();
    Json sku = Json::object();
    sku["productId"] = product.id;
    sku["type"] = "inapp";
    sku["price"] = product.localizedPriceString;
    sku["price_amount_micros"] = product.priceMicros;
    sku["price_currency_code"] = product.isoCurrencyCode;
    Json payload = Json::object();
    payload["json"] = dataText;
    payload["signature"] = key.SignBase64(dataText);
    payload["skuDetails"] = sku.dump();
    Json receipt = Json::object();
    receipt["Store"] = "DesktopSimulator";
    // The same id as "orderId" in the signed data; CheckReceipt refuses a receipt in which the two
    // differ.
    receipt["TransactionID"] = transactionId;
    receipt["Payload"] = payload.dump();
    return receipt.dump();
}

}  // namespace pellix
