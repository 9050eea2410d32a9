// Renders the shop's screens over the real home screen for docs/screenshots/shop: the shop tab
// at the smallest, a common and the largest portrait window, scrolled down, the shop popup, the
// timed offer, the purchase sheet and the failed-purchase popup.
//
//   pellix-shop-shots docs/screenshots/shop
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/GameWindow.h"
#include "data/SaveManager.h"
#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "engine/loc/Localization.h"
#include "engine/ui/ScrollRect.h"
#include "menu/MenuManager.h"
#include "menu/NavigationBar.h"
#include "services/gdpr/GDPRConsent.h"
#include "settings/DesignerData.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "shop/ShopManager.h"
#include "shop/ui/ShopScreens.h"
#include "shop/ui/ShopUi.h"

using namespace pellix;

namespace {

GameSettings settings;

void FreshPlayer() {
    engine::Preferences::Install(std::make_unique<engine::MemoryPreferenceStore>());
    Nimbrel::GDPRConsent::RecordConsent();
    PlayerData pd;
    pd.level = 24;
    pd.lives = 5;
    pd.coins = 350;
    pd.lifeTimestamp = 1;
    pd.lastDayFreeOffer = -1;
    // Today's wheel already turned: it would cover the shop in every shot.
    pd.lastDaily = SaveManager::LocalDayOfYear();
    SaveManager::playerData = pd;
}

int Shot(const std::filesystem::path& out, const std::filesystem::path& data, const char* name,
         int w, int h, std::function<bool(int)> afterFrame) {
    FreshPlayer();
    GameWindowOptions o;
    o.width = w;
    o.height = h;
    o.offscreen = true;
    o.withAudio = false;
    o.firstScene = "Menu";
    o.frames = 900;
    o.dataFolder = data.string();
    o.screenshot = (out / name).string();
    o.afterFrame = std::move(afterFrame);
    return RunGameWindow(o);
}

// The timed offer and other home popups out of the way.
void CloseHomePopups() {
    if (ImpulsiveOffer::instance != nullptr) ImpulsiveOffer::instance->Close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pellix-shop-shots OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    // The store simulator keeps its queue and key in a data folder of its own for the shots.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "pellix-shop-shots";
    std::filesystem::create_directories(data);
    setenv("LANG", "en_US.UTF-8", 1);
    DesignerData::LoadGameSettings(DesignerData::DataDir(), settings);
    StaticData::InstallGameSettings(&settings);
    engine::Localization::Get().LoadDefault();
    int rc = 0;

    // First: the day's timed offer as the home screen's popup queue brings it up by itself once
    // the store is ready (the offer is shown once per run, so this shot must come first).
    rc |= Shot(out, data, "impulsive_offer_home.png", 540, 1170, [](int f) { return f == 80; });
    struct Size {
        int w, h;
    };
    for (Size s : {Size{360, 640}, Size{540, 1170}, Size{1440, 3200}}) {
        const std::string name =
            "shop_tab_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
        rc |= Shot(out, data, name.c_str(), s.w, s.h, [](int f) {
            if (f == 90) CloseHomePopups();
            if (f == 110 && NavigationBar::instance != nullptr)
                NavigationBar::instance->ClickOnBtn(0);
            return f == 200;
        });
    }
    rc |= Shot(out, data, "shop_tab_scrolled.png", 540, 1170, [](int f) {
        if (f == 90) CloseHomePopups();
        if (f == 110 && NavigationBar::instance != nullptr) NavigationBar::instance->ClickOnBtn(0);
        if (f == 170 && ShopContainer::instance != nullptr)
            ShopContainer::instance->list.scroll->velocity = {0, 2600};
        return f == 260;
    });
    rc |= Shot(out, data, "shop_popup.png", 540, 1170, [](int f) {
        if (f == 90) CloseHomePopups();
        if (f == 110) ShopPopupCanvas::Open();
        return f == 170;
    });
    rc |= Shot(out, data, "purchase_sheet.png", 540, 1170, [](int f) {
        if (f == 90) CloseHomePopups();
        if (f == 110) ShopPopupCanvas::Open();
        if (f == 150 && ShopManager::instance != nullptr)
            ShopManager::instance->BuyProduct("pellix.coins.medium", nullptr);
        return f == 200;
    });
    rc |= Shot(out, data, "failed_purchase.png", 540, 1170, [](int f) {
        if (f == 90) CloseHomePopups();
        if (f == 110) ShopPopupCanvas::Open();
        if (f == 150) FailedPurchase::Open();
        return f == 190;
    });
    return rc;
}
