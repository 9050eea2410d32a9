/*
 * Runs the shop between the platform's store and the player record: it registers the paid offers,
 * starts purchases, checks and grants what the store delivers, and chooses the offer that pops up
 * on the home screen. InitializePurchasing hands the product ids to the store, whose answers come
 * back through Update as listener calls. A delivered purchase is granted once its receipt is
 * verified and its transaction id is not in the ledger, and the grant and the ledger entry go into
 * one save. If that save fails the store is answered Pending and keeps the purchase.
 */
#include "shop/ShopManager.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include <nlohmann/json.hpp>

#include "data/SaveManager.h"
#include "engine/core/Saturate.h"
#include "engine/io/Files.h"
#include "engine/io/PreferenceStore.h"
#include "services/NimbrelManager.h"
#include "shop/StoreReceipt.h"
#include "shop/StoreSimulator.h"

namespace pellix {
namespace {

using Json = nlohmann::json;

bool Contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The ledger as stored: {"transactions": [{"id": ..., "product": ..., "time": ...}, ...]}.
// An unreadable one is kept aside and replaced: the purchases it named are confirmed to the
// store already (a ledger entry is written before the confirmation), so none comes back to be
// granted a second time.
Json ReadLedger() {
    auto& store = engine::Preferences::Get();
    // With exceptions off, broken text gives a discarded value, which is_object() turns down just
    // like JSON of the wrong shape. On a first run the key is absent, so the default "{}" leads to
    // an empty list without the message.
    Json ledger = Json::parse(store.GetString(ShopManager::kLedgerKey, "{}"), nullptr, false);
    if (!ledger.is_object() || !ledger.contains("transactions") ||
        !ledger["transactions"].is_array()) {
        if (store.HasKey(ShopManager::kLedgerKey)) {
            const std::string aside =
                engine::KeepAside(store, ShopManager::kLedgerKey, "purchase_ledger_unreadable",
                                  SaveManager::GetTimestamp());
            std::cerr << "pellix: the purchase ledger could not be read; kept under \"" << aside
                      << "\" and started again\n";
        }
        ledger = Json::object();
        ledger["transactions"] = Json::array();
    }
    return ledger;
}

// Expects a ledger from ReadLedger: on a const value, looking up a missing "transactions" key is
// undefined. Malformed entries are skipped, so a damaged row does not hide the ones after it.
bool LedgerHas(const Json& ledger, std::string_view transactionId) {
    for (const auto& t : ledger["transactions"])
        if (t.is_object() && t.contains("id") && t["id"].is_string() &&
            t["id"].get_ref<const std::string&>() == transactionId)
            return true;
    return false;
}

// Keeps a count from wrapping at the top and from going below zero: 3 with an amount of -5 gives
// 0.
int32_t AddItems(int32_t have, int32_t amount) {
    return std::max(engine::SaturatingAdd(have, amount), 0);
}

}  // namespace

// Changes the record in memory. Both callers copy the record first and put the copy back when
// their save fails, so a new caller needs the same pattern. Without a loaded record nothing is
// granted, which is why the callers check for one beforehand.
void GrantOffer(const IAP& offer, bool addPurchase) {
    if (!SaveManager::playerData) return;
    PlayerData& p = *SaveManager::playerData;
    // The free gift passes false, so it does not count towards the purchase conditions in
    // ShouldShow.
    if (addPurchase) SaveManager::AddPurchase(offer.googlePlayID);
    SaveManager::AddCoins(offer.coinAmount);
    p.bonus1 = AddItems(p.bonus1, offer.bonus1);
    p.bonus2 = AddItems(p.bonus2, offer.bonus2);
    p.bonus3 = AddItems(p.bonus3, offer.bonus3);
    p.booster1 = AddItems(p.booster1, offer.booster1);
    p.booster2 = AddItems(p.booster2, offer.booster2);
    if (offer.hoursUnlimitedLives > 0)
        SaveManager::ExtendInfiniteLife(engine::SaturatingMul(offer.hoursUnlimitedLives, 60));
    // A bought timed offer ends at once.
    for (size_t i = 0; i < p.tmpImpOfferIds.size() && i < p.tmpImpOfferEnds.size(); ++i)
        if (p.tmpImpOfferIds[i] == offer.googlePlayID) p.tmpImpOfferEnds[i] = 0;
}

std::filesystem::path StoreVerifyingKeyFile(const std::string& setting,
                                            const std::filesystem::path& dataFolder) {
    if (!setting.empty()) return setting;
    return dataFolder / StoreSimulator::kPublicKeyFile;
}

// The first manager created becomes the shared instance. A later one works on its own but does not
// replace it, and the destructor clears the pointer only for the manager it names.
ShopManager::ShopManager(ShopSettings settings, std::unique_ptr<InAppStore> store,
                         std::filesystem::path verifyingKeyFile)
    : shopSettings(std::move(settings)),
      store_(std::move(store)),
      verifyingKeyFile_(std::move(verifyingKeyFile)) {
    if (!instance) instance = this;
}

ShopManager::~ShopManager() {
    if (instance == this) instance = nullptr;
}

// Null and repeated registrations are ignored, so a listener added twice is still called once per
// event and one removal is enough.
void ShopManager::AddListener(ShopListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void ShopManager::RemoveListener(ShopListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool ShopManager::IsInitialized() const {
    return store_ && store_->IsInitialized();
}

// Does nothing while a start is under way or after one has succeeded, so it can be called at each
// home-scene start.
void ShopManager::InitializePurchasing() {
    if (initializing || IsInitialized()) return;
    initializing = true;
    try {
        if (!store_) throw std::runtime_error("no store on this platform");
        std::vector<std::string> ids;
        // Built afresh on every attempt: a retry after a failed start must ask for the whole
        // catalogue again, not for the offers a first attempt had not registered yet.
        IAPs.clear();
        for (IAP& offer : shopSettings.IAPS) {
            if (!offer.isPaidOffer) continue;
            offer.isLoaded = false;
            if (offer.googlePlayID.empty() || IAPs.count(offer.googlePlayID)) continue;
            // The map points into shopSettings.IAPS, so that vector must not grow, shrink or be
            // reordered while the map is in use. When two offers share a product id, the first one
            // is registered and the second stays unloaded.
            IAPs[offer.googlePlayID] = &offer;
            ids.push_back(offer.googlePlayID);
        }
        store_->Initialize(this, std::move(ids));
    } catch (const std::exception& e) {
        // Cleared so that the next home-scene start tries again instead of the shop staying
        // offline for the rest of the run.
        initializing = false;
        std::cerr << "pellix: the store could not be initialised: " << e.what() << "\n";
    }
}

void ShopManager::Update(double deltaSeconds) {
    if (store_) store_->Update(deltaSeconds);
}

// Marks the offers the store can sell now. The others keep isLoaded false from
// InitializePurchasing, and ShouldShow hides them. A missing key does not stop the shop from
// opening, because ProcessPurchase tries to load it again.
void ShopManager::OnInitialized() {
    initializing = false;
    for (auto& [id, offer] : IAPs) {
        const StoreProduct* product = store_->Product(id);
        if (product && product->availableToPurchase) {
            offer->isLoaded = true;
            offer->localizedPrice = product->localizedPriceString;
        }
    }
    LoadVerifyingKey();
    Notify([](ShopListener& l) { l.OnStoreReady(); });
}

void ShopManager::OnInitializeFailed(InitializationFailureReason reason,
                                     const std::string& message) {
    // Clearing the flag is what allows the next InitializePurchasing call to try again.
    initializing = false;
    std::cerr << "pellix: the store could not be initialised (" << ToString(reason) << ")"
              << (message.empty() ? "" : ": " + message) << "\n";
}

// A key is kept once read, but a failure is not remembered: the next call reads the file again, so
// a key that appears during the run is picked up without a restart.
bool ShopManager::LoadVerifyingKey() {
    if (verifyingKey_) return true;
    auto pem = engine::Files::ReadText(verifyingKeyFile_);
    if (pem) verifyingKey_ = Ed25519Key::FromPublicPem(*pem);
    if (!verifyingKey_)
        std::cerr << "pellix: no store verifying key in " << verifyingKeyFile_.string()
                  << "; purchases wait in the store until one is set\n";
    return verifyingKey_ != nullptr;
}

void ShopManager::BuyProduct(const std::string& productId, OnPurchaseCompleted callback) {
    // Callback and product id are stored before the store is asked, so that its answer can be
    // matched to this request by ProcessPurchase or OnPurchaseFailed.
    onPurchaseCompleted = std::move(callback);
    waitingProductId_ = productId;
    try {
        const StoreProduct* product = IsInitialized() ? store_->Product(productId) : nullptr;
        if (product && product->availableToPurchase) {
            store_->InitiatePurchase(productId);
            // The request stays open from here, and the store's later answer completes it. The
            // other paths, including an exception, end below as a failure.
            return;
        }
    } catch (const std::exception& e) {
        std::cerr << "pellix: the purchase of " << productId << " could not start: " << e.what()
                  << "\n";
    }
    Complete(false, PurchaseFailureReason::ProductUnavailable);
}

void ShopManager::BuyOffer(const IAP& offer) {
    BuyProduct(offer.googlePlayID, nullptr);
}

// Ends the open request: the callback hears the result first, then on failure the listeners do.
// With no request open the product id is empty, and the listeners are not told.
void ShopManager::Complete(bool status, PurchaseFailureReason reason) {
    const std::string productId = std::move(waitingProductId_);
    // A moved-from string has an unspecified value, so it is cleared explicitly. An empty id means
    // that nobody is waiting.
    waitingProductId_.clear();
    // Taken out first: the callback may start the next purchase.
    OnPurchaseCompleted callback = std::move(onPurchaseCompleted);
    onPurchaseCompleted = nullptr;
    if (callback) callback(status);
    if (!status && !productId.empty())
        Notify([&](ShopListener& l) { l.OnPurchaseFailed(productId, reason); });
}

// Checks in order: known product, key, receipt, player record, ledger. A refusal at one of these
// steps returns Pending, which leaves the charged purchase with the store for another delivery,
// while Complete makes the store forget it and so must come after the save.
PurchaseProcessingResult ShopManager::ProcessPurchase(const StorePurchase& purchase) {
    // Worked out first because Complete() clears the waiting id. A purchase left over from an
    // earlier run usually has nobody waiting; it is granted all the same, but no callback is owed.
    const bool waited = !waitingProductId_.empty() && waitingProductId_ == purchase.productId;
    auto refuse = [&](const std::string& why) {
        std::cerr << "pellix: purchase " << purchase.transactionId << " of \"" << purchase.productId
                  << "\" " << why << "; it stays pending in the store\n";
        if (waited) Complete(false, PurchaseFailureReason::Unknown);
        return PurchaseProcessingResult::Pending;
    };
    auto found = IAPs.find(purchase.productId);
    if (found == IAPs.end()) return refuse("is not in the catalogue");
    const IAP& offer = *found->second;
    if (!LoadVerifyingKey()) return refuse("cannot be checked without the store's key");
    // The product and transaction ids go into the check too, so a genuine receipt for one purchase
    // cannot vouch for another.
    const ReceiptCheck check =
        CheckReceipt(purchase.receipt, *verifyingKey_, purchase.productId, purchase.transactionId);
    if (check != ReceiptCheck::Valid)
        return refuse(std::string("was refused: the receipt is ") + ToString(check));
    if (!SaveManager::playerData) return refuse("arrived before the player record was loaded");

    Json ledger = ReadLedger();
    if (LedgerHas(ledger, purchase.transactionId)) {
        // Granted in an earlier run that ended before the store heard of it.
        if (waited) Complete(true);
        return PurchaseProcessingResult::Complete;
    }

    // A full copy, taken before the grant touches the record, so that a failed save can undo all
    // of it at once.
    const PlayerData before = *SaveManager::playerData;
    GrantOffer(offer, /*addPurchase=*/true);
    Json entry = Json::object();
    entry["id"] = purchase.transactionId;
    entry["product"] = purchase.productId;
    entry["time"] = SaveManager::GetTimestamp();
    auto& list = ledger["transactions"];
    list.push_back(std::move(entry));
    // New entries go to the end, so the oldest are dropped first and the one just added stays.
    while (list.size() > kLedgerSize)
        list.erase(list.begin());
    // The ledger text travels with the player record in the same save call. If they were saved
    // apart, a kill in between could leave a grant the ledger lacks, which would be granted again,
    // or an entry whose grant was lost. The replace handler keeps dump() from throwing on invalid
    // UTF-8 in an id.
    if (!SaveManager::SavePlayerDataWith({engine::PreferenceChange::String(
            kLedgerKey, ledger.dump(-1, ' ', false, Json::error_handler_t::replace))})) {
        // Nothing of it is on disk: the record in memory goes back too, so a later save cannot
        // write a grant the ledger does not know of.
        *SaveManager::playerData = before;
        return refuse("could not be saved");
    }

    // Reports and listeners come after the save, so a grant that was rolled back is never
    // announced.
    ReportItems(offer, "IAP", offer.googlePlayID);
    ReportRevenue(purchase);
    Notify([&](ShopListener& l) { l.OnPurchased(offer); });
    if (waited) Complete(true);
    return PurchaseProcessingResult::Complete;
}

void ShopManager::OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason) {
    std::cerr << "pellix: the purchase of \"" << productId << "\" failed (" << ToString(reason)
              << ")\n";
    // A failure for a different product must not close the request that is still waiting for its
    // own answer.
    if (!waitingProductId_.empty() && waitingProductId_ != productId) return;
    Complete(false, reason);
}

// Runs after the purchase is saved, so a receipt it cannot read costs the revenue report but not
// the player's goods.
void ShopManager::ReportRevenue(const StorePurchase& purchase) const {
    auto report = RevenueReport::Read(purchase.receipt);
    if (!report) return;
    // The plugin takes the price as a 32-bit number: a price beyond it (2,500 yen is 2.5e9
    // micros) is left out rather than reported wrapped.
    if (report->priceMicros > std::numeric_limits<int32_t>::max()) {
        std::cerr << "pellix: the revenue of " << report->transactionId
                  << " is not reported: its price does not fit the report\n";
        return;
    }
    Nimbrel::NimbrelManager::IAP(static_cast<int32_t>(report->priceMicros), report->currency,
                                 report->transactionId);
}

// Sends the amounts the offer states, not the change in the record, so the two can differ when a
// count reached its limit.
void ShopManager::ReportItems(const IAP& offer, const std::string& where, const std::string& how) {
    using Nimbrel::NimbrelManager;
    NimbrelManager::GameAnalyticsUpdateCurrency("Coin", offer.coinAmount, where, how);
    NimbrelManager::GameAnalyticsUpdateCurrency("BonusA", offer.bonus1, where, how);
    NimbrelManager::GameAnalyticsUpdateCurrency("BonusB", offer.bonus2, where, how);
    NimbrelManager::GameAnalyticsUpdateCurrency("BonusC", offer.bonus3, where, how);
    NimbrelManager::GameAnalyticsUpdateCurrency("BoosterA", offer.booster1, where, how);
    NimbrelManager::GameAnalyticsUpdateCurrency("BoosterB", offer.booster2, where, how);
}

// Refuses paid offers, a missing record and a second claim on the same local day. False therefore
// means that nothing was given and the record is as it was.
bool ShopManager::ClaimFreeOffer(const IAP& offer) {
    if (!SaveManager::playerData || offer.isPaidOffer) return false;
    PlayerData& p = *SaveManager::playerData;
    const int32_t day = SaveManager::LocalDayOfYear();
    if (day == p.lastDayFreeOffer) return false;
    const PlayerData before = p;
    p.lastDayFreeOffer = day;
    GrantOffer(offer, /*addPurchase=*/false);
    // The day and the gift are one save: a kill between them can neither give the gift twice
    // nor use up the day without it.
    if (!SaveManager::SavePlayerData()) {
        *SaveManager::playerData = before;
        return false;
    }
    ReportItems(offer, "FreeOffer", offer.name);
    Nimbrel::NimbrelManager::GameAnalyticsDesign("free_gift_retrieved:" + offer.name, 1.0f);
    Notify([&](ShopListener& l) { l.OnFreeOfferClaimed(offer); });
    return true;
}

// Takes one snapshot of the local time for ShouldShow, which reads these fields and not the clock,
// so this has to run before a round of checks.
void ShopManager::SetNow() {
    now = engine::Clock::Current().LocalNow();
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    // Padded to two digits to match the designers' dates: 7 March gives "0307".
    MMDD = two(now.month) + two(now.day);
    // Moves Sunday from 0 to 7 and leaves Monday to Saturday at 1 to 6: (0 + 6) % 7 + 1 = 7 and (1
    // + 6) % 7 + 1 = 1.
    dayOfWeek = (now.dayOfWeek + 6) % 7 + 1;
}

// All conditions must hold together. `impulsive` tells whether the question is about the popup or
// about the regular list; an impulsive offer may pass for both unless it belongs to the widget
// alone.
bool ShopManager::ShouldShow(const IAP* iap, bool impulsive) const {
    if (!iap || !SaveManager::playerData) return false;
    const PlayerData& p = *SaveManager::playerData;
    // A paid offer needs the store to be selling it, while the free gift needs today to be
    // unclaimed.
    if (iap->isPaidOffer ? !iap->isLoaded : now.dayOfYear == p.lastDayFreeOffer) return false;
    if (iap->impulsiveOffer) {
        if (!iap->isPaidOffer) return false;
        // A widget-only offer needs a lifetime to count down and can be shown only through the
        // impulsive path.
        if (iap->appearsOnlyInWidget && (iap->impulsiveOfferLifetime <= 0 || !impulsive))
            return false;
    } else if (impulsive) {
        return false;
    }
    if (iap->canOnlyBePurchasedOnce && Contains(p.purchases, iap->googlePlayID)) return false;
    if (p.level < iap->minLevel) return false;
    if (iap->maxLevel >= 1 && p.level > iap->maxLevel) return false;
    // With minPurchases 1 and maxPurchases 3 the offer shows at 1 or 2 purchases, since the upper
    // bound is exclusive. maxLevel above is inclusive.
    const auto bought = static_cast<int64_t>(p.purchases.size());
    if (iap->minPurchases >= 1 && bought < iap->minPurchases) return false;
    if (iap->maxPurchases >= 1 && bought >= iap->maxPurchases) return false;
    if (!iap->daysOfWeek.empty() && std::find(iap->daysOfWeek.begin(), iap->daysOfWeek.end(),
                                              dayOfWeek) == iap->daysOfWeek.end())
        return false;
    if (!iap->daysOfYear.empty() && !Contains(iap->daysOfYear, MMDD)) return false;
    // One bought product from the list is enough.
    if (iap->neededIAPtoShow.empty()) return true;
    return std::any_of(iap->neededIAPtoShow.begin(), iap->neededIAPtoShow.end(),
                       [&](const std::string& id) { return Contains(p.purchases, id); });
}

// Works in two passes. The first goes through the stored timers, restarts the widget of a running
// one and drops those past their cool-down. The second picks the first suitable offer in catalogue
// order, at most once per session, and starts its timer. Returns the offer that popped up, or null
// when none did, even if a widget was started.
const IAP* ShopManager::ShowImpulsiveOffer() {
    if (!SaveManager::playerData) return nullptr;
    PlayerData& p = *SaveManager::playerData;
    SetNow();
    const int64_t t = SaveManager::GetTimestamp();
    std::vector<std::string> recentlyEnded;
    bool widgetRunning = false;
    bool mustSave = false;
    // The lists are repaired to one length when the record loads; a shorter one here would be
    // a bug elsewhere, so only the common part is read.
    for (size_t i = 0; i < std::min(p.tmpImpOfferEnds.size(), p.tmpImpOfferIds.size()); ++i) {
        const int64_t end = p.tmpImpOfferEnds[i];
        const std::string& id = p.tmpImpOfferIds[i];
        if (end > t) {
            // One widget at a time: the first running entry that has a loaded widget offer wins.
            if (widgetRunning) continue;
            const IAP* widget = nullptr;
            for (const IAP& o : shopSettings.IAPS)
                if (o.isLoaded && o.googlePlayID == id && o.appearsOnlyInWidget) {
                    widget = &o;
                    break;
                }
            if (widget) {
                const auto left = static_cast<int32_t>(end - t);
                Notify([&](ShopListener& l) { l.OnImpulsiveWidget(*widget, left); });
            }
            // Stays false for a running offer that has no widget, so the search goes on with the
            // next entry.
            widgetRunning = widget != nullptr;
        } else if (end + kImpulsiveCoolDownSeconds < t) {
            p.tmpImpOfferEnds.erase(p.tmpImpOfferEnds.begin() + static_cast<std::ptrdiff_t>(i));
            p.tmpImpOfferIds.erase(p.tmpImpOfferIds.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing moves the next entry into this place, so the index steps back to visit it.
            // At 0 the unsigned index wraps around and the loop's increment brings it back to 0.
            --i;
            mustSave = true;
        } else {
            // Ended but still cooling down: the entry stays in the lists and the second pass skips
            // its offer. An end equal to the present second counts as ended.
            recentlyEnded.push_back(id);
        }
    }
    if (!showedImpulsivePopupInSession) {
        for (const IAP& offer : shopSettings.IAPS) {
            // A running widget holds back other widget-only offers, while ordinary popups may
            // still appear.
            if (widgetRunning && offer.appearsOnlyInWidget) continue;
            if (!ShouldShow(&offer, true)) continue;
            if (Contains(recentlyEnded, offer.googlePlayID)) continue;
            // Set before the listeners run, so a nested call from one of them cannot open a second
            // popup.
            showedImpulsivePopupInSession = true;
            Notify([&](ShopListener& l) { l.OnImpulsiveOffer(offer); });
            if (offer.impulsiveOfferLifetime >= 1 &&
                !Contains(p.tmpImpOfferIds, offer.googlePlayID)) {
                const int64_t lifetime = int64_t{offer.impulsiveOfferLifetime} * 3600;
                p.tmpImpOfferIds.push_back(offer.googlePlayID);
                // End times are stored in 32 bits, so the sum is formed in 64 bits and then
                // capped. A lifetime of 2 hours adds 7200 seconds.
                p.tmpImpOfferEnds.push_back(engine::SaturateToInt32(t + lifetime));
                if (offer.appearsOnlyInWidget) {
                    const auto left = static_cast<int32_t>(lifetime);
                    Notify([&](ShopListener& l) { l.OnImpulsiveWidget(offer, left); });
                }
            }
            // Also writes the removals from the first pass, which is why the save after the loop
            // is needed only when no offer popped up.
            SaveManager::SavePlayerData();
            return &offer;
        }
    }
    if (mustSave) SaveManager::SavePlayerData();
    return nullptr;
}

// The record is saved on the first opening of a day only, but the listeners are told of each one.
void ShopManager::ShopOpened() {
    if (SaveManager::playerData) {
        const int32_t day = SaveManager::LocalDayOfYear();
        if (SaveManager::playerData->lastShopNotif != day) {
            SaveManager::playerData->lastShopNotif = day;
            SaveManager::SavePlayerData();
        }
    }
    Notify([](ShopListener& l) { l.OnShopOpened(); });
}

void ShopManager::ShopClosed() {
    Notify([](ShopListener& l) { l.OnShopClosed(); });
}

// Lists the ids oldest first and, unlike ReadLedger, changes nothing: an unreadable ledger gives
// an empty list and stays where it is.
std::vector<std::string> ShopManager::LedgerTransactions() {
    std::vector<std::string> out;
    Json ledger =
        Json::parse(engine::Preferences::Get().GetString(kLedgerKey, "{}"), nullptr, false);
    if (!ledger.is_object() || !ledger.contains("transactions") ||
        !ledger["transactions"].is_array())
        return out;
    for (const auto& t : ledger["transactions"])
        if (t.is_object() && t.contains("id") && t["id"].is_string())
            out.push_back(t["id"].get<std::string>());
    return out;
}

const char* ToString(PurchaseFailureReason reason) {
    // Without a default label, compilers can warn when a new reason lacks its text. The "?" below
    // covers values outside the enumeration.
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "purchasing unavailable";
        case PurchaseFailureReason::ProductUnavailable:
            return "product unavailable";
        case PurchaseFailureReason::UserCancelled:
            return "cancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "payment declined";
        case PurchaseFailureReason::DuplicateTransaction:
            return "already owned";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "another purchase is open";
        case PurchaseFailureReason::Unknown:
            return "unknown";
    }
    return "?";
}

const char* ToString(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable:
            return "purchasing unavailable";
        case InitializationFailureReason::NoProductsAvailable:
            return "no products available";
        case InitializationFailureReason::Unknown:
            return "unknown";
    }
    return "?";
}

}  // namespace pellix
