#include "board/BoardServices.h"

#include "board/Background.h"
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

BoardServices& BoardServices::Default() {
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
