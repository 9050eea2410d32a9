#pragma once
// The shop of the desktop build in one call, for the composition root: the shipped catalogue, the
// store simulator in the data folder with the prices of the player's locale, the verifying key of
// the services settings.
//
//   auto shop = MakeDesktopShop({dataFolder, DesignerData::DataDir(),
//                                Nimbrel::Settings::Current().storeVerifyingKeyFile}, std::cerr);
//   shop->InitializePurchasing();  // home scene start
//   shop->Update(dt);              // every frame
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "shop/PurchaseSheet.h"
#include "shop/ShopManager.h"

namespace pellix {

struct DesktopShopOptions {
    std::filesystem::path dataFolder;  // the game's data folder (the simulator's files)
    std::filesystem::path
        designerData;                 // data/ (shop/shop_settings.json, shop/store_simulator.json)
    std::string verifyingKeySetting;  // ServiceSettings::storeVerifyingKeyFile
    std::string locale;               // empty: SystemLocale()
    // The purchase sheet the player answers; null: DesktopPurchaseSheet().
    std::shared_ptr<PurchaseSheet> sheet;
};

// Problems of the designer files go to `console`, one line each; the shop starts with what
// could be read (no offers at worst).
std::unique_ptr<ShopManager> MakeDesktopShop(const DesktopShopOptions& options,
                                             std::ostream& console);

// The locale the player's system names: LC_ALL, LC_MESSAGES or LANG ("fr_FR.UTF-8"), else en_US.
std::string SystemLocale();

// The desktop purchase sheet until the overlay exists: PELLIX_STORE_SHEET = confirm (default),
// cancel, fail or owned answers every purchase so, for trying the failure paths by hand.
std::shared_ptr<PurchaseSheet> DesktopPurchaseSheet();

}  // namespace pellix
