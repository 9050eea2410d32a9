#include "app/ShopWiring.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "boardview/BonusPopup.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "life/LifePopup.h"
#include "services/Settings.h"
#include "settings/DesignerData.h"
#include "shop/DesktopShop.h"
#include "shop/ui/ShopScreens.h"
#include "shop/ui/ShopUi.h"

namespace pellix::app {

namespace {
struct RunningShop {
    std::unique_ptr<ShopManager> shop;
    std::unique_ptr<ShopUi> ui;
    int frameHook = -1;
};

RunningShop& Running() {
    static RunningShop running;
    return running;
}
}  // namespace

ShopManager& StartShop(const std::filesystem::path& dataFolder) {
    RunningShop& r = Running();
    if (!r.shop) {
        DesktopShopOptions options;
        options.dataFolder = dataFolder;
        options.designerData = DesignerData::DataDir();
        options.verifyingKeySetting = Nimbrel::Settings::Current().storeVerifyingKeyFile;
        // The player answers the purchase sheet in the window; PELLIX_STORE_SHEET still gives
        // one fixed answer for trying the failure paths by hand.
        if (std::getenv("PELLIX_STORE_SHEET") == nullptr)
            options.sheet = std::make_shared<KitPurchaseSheet>();
        r.shop = MakeDesktopShop(options, std::cerr);
        r.ui = std::make_unique<ShopUi>(*r.shop);
    }
    r.ui->InstallMenuServices();
    InstallCoinShopEntries();
    // One hook per run of the frame loop (StopShopFrames takes it out before the engine resets).
    StopShopFrames();
    ShopManager* shop = r.shop.get();
    r.frameHook = engine::Engine::AddFrameHook(engine::FrameStage::BeforeUpdate, [shop] {
        shop->Update(engine::Time::unscaledDeltaTime());
    });
    return *r.shop;
}

void InstallCoinShopEntries() {
    LifePopup::defaultCoinShop = [] { OpenCoinShop(); };
    // The bonus and booster purchase popup opened from the home screen (no board to ask).
    BonusPopup::openCoinShopOffBoard = [] { OpenCoinShop(); };
}

void StopShopFrames() {
    RunningShop& r = Running();
    if (r.frameHook >= 0) engine::Engine::RemoveFrameHook(r.frameHook);
    r.frameHook = -1;
}

ShopUi* RunningShopUi() {
    return Running().ui.get();
}

void OpenCoinShop() {
    ShopUi::OpenCoinShop();
}

}  // namespace pellix::app
