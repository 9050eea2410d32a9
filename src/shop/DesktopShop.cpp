/*
 * Builds the desktop shop by wiring the designers' files, the store simulator and the key that
 * checks its receipts into one ShopManager. Locale and purchase sheet come from the options when
 * given, otherwise from environment variables.
 */
#include "shop/DesktopShop.h"

#include <cstdlib>

#include "shop/StoreSimulator.h"

namespace pellix {

// Checks the variables in order of precedence, and the first usable one wins: with LC_ALL=C and
// LANG=fr_FR.UTF-8 the result is "fr_FR.UTF-8", encoding suffix included.
std::string SystemLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // "C" and "POSIX" name no language.
        if (value && *value && std::string_view(value) != "C" && std::string_view(value) != "POSIX")
            return value;
    }
    return "en_US";
}

std::shared_ptr<PurchaseSheet> DesktopPurchaseSheet() {
    // An unset variable or an unknown word leaves Confirm standing. The variable is read once
    // here, so changing it later does not affect a sheet already made.
    SheetDecision decision = SheetDecision::Confirm;
    if (const char* v = std::getenv("PELLIX_STORE_SHEET")) {
        const std::string_view text(v);
        if (text == "cancel") decision = SheetDecision::Cancel;
        if (text == "fail") decision = SheetDecision::Fail;
        if (text == "owned") decision = SheetDecision::AlreadyOwned;
    }
    return std::make_shared<FixedPurchaseSheet>(decision);
}

std::unique_ptr<ShopManager> MakeDesktopShop(const DesktopShopOptions& options,
                                             std::ostream& console) {
    ShopSettings settings;
    for (const auto& p :
         ShopSettings::Load(options.designerData / "shop" / ShopSettings::kFileName, settings)
             .problems)
        console << "pellix: " << p << "\n";
    StoreSimulatorOptions store;
    store.dataFolder = options.dataFolder;
    std::vector<std::string> problems;
    SimulatorCatalogue::Load(options.designerData / "shop" / "store_simulator.json",
                             store.catalogue, &problems);
    for (const auto& p : problems)
        console << "pellix: " << p << "\n";
    // Both fallbacks must be settled before the options are moved into the simulator below.
    store.locale = options.locale.empty() ? SystemLocale() : options.locale;
    store.sheet = options.sheet ? options.sheet : DesktopPurchaseSheet();
    return std::make_unique<ShopManager>(
        std::move(settings), std::make_unique<StoreSimulator>(std::move(store)),
        StoreVerifyingKeyFile(options.verifyingKeySetting, options.dataFolder));
}

}  // namespace pellix
