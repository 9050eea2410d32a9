/*
 * Forwards the board's default requests to the save, the services facade, the installed popups and
 * the background loader. Nothing is kept here between calls.
 */
#include "board/BoardServices.h"

#include "board/Background.h"
#include "board/BoardPopups.h"
#include "data/SaveManager.h"
#include "services/NimbrelManager.h"

namespace pellix {

void BoardServices::LosePotentialLife() {
    SaveManager::LosePotentialLife();
}

std::string BoardServices::RemoteConfig(const std::string& key) {
    return Nimbrel::NimbrelManager::GetRemoteConfig(key);
}

void BoardServices::DesignEvent(const std::string& name, float value) {
    Nimbrel::NimbrelManager::GameAnalyticsDesign(name, value);
}

void BoardServices::OpenBoosterPurchase(int booster) {
    // With no popups installed, or with this callback unset, the request is dropped silently.
    if (BoardPopups::installed != nullptr && BoardPopups::installed->openBoosterPurchase) {
        BoardPopups::installed->openBoosterPurchase(nullptr, booster);
    }
}

BoardServices& BoardServices::Default() {
    // Built on the first call and then shared by every caller until the program ends.
    static BoardServices services;
    return services;
}

engine::SpritePtr BoardPresenter::LoadBackground(int id) {
    return Background::LoadFromResources(id);
}

BoardPresenter& BoardPresenter::Default() {
    static BoardPresenter presenter;
    return presenter;
}

}  // namespace pellix
