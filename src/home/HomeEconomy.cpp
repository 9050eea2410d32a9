#include "home/HomeEconomy.h"

#include <algorithm>
#include <cstdio>

#include "animal/AnimalManager.h"
#include "animal/ui/NewPetAnimation.h"
#include "animal/ui/NewPetDownloading.h"
#include "boardview/BonusPopup.h"
#include "chest/ChestOpener.h"
#include "chest/OpenChest.h"
#include "chest/WinAnimation.h"
#include "dailygift/DailySpin.h"
#include "data/SaveManager.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "menu/MenuManager.h"
#include "prelevel/PlayPopup.h"
#include "rewards/RewardCanvas.h"
#include "rewards/RewardGrant.h"
#include "settings/GameSettings.h"
#include "settings/StaticData.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

namespace {

StarChestSettings& StarTable() {
    static StarChestSettings table;
    return table;
}

DailyGiftSettings& Wheel() {
    static DailyGiftSettings wheel;
    return wheel;
}

bool& PendingShown() {
    static bool shown = false;
    return shown;
}

// The home screen the pre-level choice belongs to: a new home screen starts with none chosen.
MenuManager*& ChoiceOwner() {
    static MenuManager* owner = nullptr;
    return owner;
}

// The claim of any reward popup on the home screen flies what it held to its places.
void FlyHome(const RewardList&, RewardKinds k) {
    if (MenuManager* m = MenuManager::instance) {
        m->AnimateWonItems(k.coins, k.life, k.bonus1, k.bonus2, k.bonus3, k.booster1, k.booster2);
    }
}

// The daily wheel and the reward popup that replaces it are one entry of the popup queue: this
// object stands for both, so the queue waits until the reward is claimed (or the wheel closed).
class DailySpinFlow : public engine::Behaviour {
public:
    engine::WeakRef<DailySpin> wheel;
    bool rewardSeen = false;

    void Update() override {
        const bool reward = RewardCanvas::instance != nullptr;
        rewardSeen = rewardSeen || reward;
        if (!wheel && !reward) engine::Destroy(gameObject());
    }
    // The back key: the reward popup is claimed, an unfinished wheel closes unpaid.
    void Close() {
        if (RewardCanvas::instance != nullptr) {
            RewardCanvas::instance->Claim();
        } else if (DailySpin* w = wheel.get()) {
            engine::Destroy(w->gameObject());
        }
    }
};

GameObject* ShowOpenChest(MenuManager&, bool isStarChest, RectTransform* slot) {
    if (!isStarChest) {
        // The unlock is claimed by the celebration scene, not here: a chest left unopened waits
        // on its slot for the next visit.
        OpenChest* pet = OpenChest::Initialize(
            false, slot,
            [](bool) {
                if (MenuManager* home = MenuManager::instance) home->OpenChest(false);
            },
            std::min(slot->sizeDelta.x, slot->sizeDelta.y));
        return pet->gameObject();
    }
    OpenChest* chest = OpenChest::Initialize(
        true, slot,
        [](bool) {
            MenuManager* home = MenuManager::instance;
            if (home == nullptr) return;
            OpenChest* c = nullptr;
            if (GameObject* held = home->openStarChest.get()) c = held->GetComponent<OpenChest>();
            const int32_t level = SaveManager::playerData ? SaveManager::playerData->level : 0;
            // A chest that cannot pay stays closed, as it is: no lid comes off for nothing.
            if (c == nullptr || !ChestOpener::StarChestFull() ||
                ChestOpener::SegmentFor(StarTable(), level) < 0) {
                home->OpenChest(true);
                return;
            }
            c->PlayOpening([] {
                if (MenuManager* h = MenuManager::instance) h->OpenChest(true);
            });
        },
        std::min(slot->sizeDelta.x, slot->sizeDelta.y));
    return chest->gameObject();
}

// The pet chest: its animal still downloading opens the download popup (which goes on to the
// unlock scene by itself), a cached one goes straight to the unlock scene.
GameObject* OpenPetChest() {
    animal::AnimalManager* am = animal::AnimalManager::instance;
    if (am == nullptr) return nullptr;
    const int32_t k = am->GetActualCurrenAnimal();
    if (am->IsQueued(k)) {
        animal::NewPetDownloading* popup = animal::NewPetDownloading::Initialize(k);
        return popup->gameObject();
    }
    engine::SceneManager::LoadScene(animal::NewPetAnimation::kName);
    return nullptr;
}

GameObject* OpenChestReward(MenuManager& m, bool isStarChest) {
    if (!isStarChest) return OpenPetChest();
    const StarChestResult r = ChestOpener::OpenStarChest(StarTable());
    if (!r.opened) {
        std::fprintf(stderr, "pellix: the star chest stays closed: %s\n", r.why.c_str());
        return nullptr;
    }
    RewardCanvas* popup = RewardCanvas::Show(r.items, {}, FlyHome);
    if (ChestOpener::StarChestFull()) {
        // Stars for another chest: a fresh closed chest replaces the opened one.
        if (GameObject* old = m.openStarChest.get()) engine::Destroy(old);
        m.openStarChest.reset();
        m.ShowOpenChest(true);
    }
    return popup->gameObject();
}

void AnimateStars(MenuManager& m, int32_t count, int32_t from) {
    if (m.fxLayer == nullptr || m.starChestSlot == nullptr) return;
    const Vector2 origin = m.fxLayer->CanvasPosition();
    WinAnimation::Layout layout;
    layout.chestAt = m.starChestSlot->CanvasPosition() - origin;
    layout.chestSize = std::min(m.starChestSlot->sizeDelta.x, m.starChestSlot->sizeDelta.y);
    if (m.playBtn != nullptr) {
        layout.starsAt =
            m.playBtn->GetComponent<RectTransform>()->CanvasPosition() - origin + Vector2(0, 110);
    }
    WinAnimation* win = WinAnimation::Create(m.fxLayer, layout);
    // The stars land on the home screen's own chest: the animation's chest picture and bar stay
    // hidden, its count label is the home screen's.
    for (int i = 0; i < win->chestTransform->childCount(); ++i)
        win->chestTransform->GetChild(i)->gameObject()->SetActive(false);
    win->starCountText = m.starCountTxt != nullptr ? m.starCountTxt : win->starCountText;
    engine::WeakRef<GameObject> root(win->gameObject());
    win->onChestFull = [] {
        if (MenuManager* h = MenuManager::instance) h->ShowOpenChest(true);
    };
    win->onDone = [root] {
        if (MenuManager* h = MenuManager::instance; h != nullptr && SaveManager::playerData) {
            h->SetStarProgress(SaveManager::playerData->starChests);
            h->SetLevelLabel(SaveManager::playerData->level);
        }
        if (GameObject* r = root.get()) engine::Destroy(r);
    };
    m.SetStarProgress(from);
    win->Animate(count, from);
}

GameObject* ShowDailySpin(MenuManager& m) {
    DailySpin* wheel = DailySpin::Open(Wheel(), FlyHome);
    if (wheel == nullptr) return nullptr;
    GameObject* flow = GameObject::Create("DailySpinFlow");
    auto* f = flow->AddComponent<DailySpinFlow>();
    f->wheel = wheel;
    m.PushPopup(flow, [w = engine::WeakRef<DailySpinFlow>(f)] {
        if (DailySpinFlow* d = w.get()) d->Close();
    });
    return flow;
}

GameObject* ShowPendingRewards(MenuManager&) {
    if (PendingShown()) return nullptr;
    PendingShown() = true;
    RewardList all;
    for (const RewardGrant::Unclaimed& u : RewardGrant::PendingClaims())
        all.insert(all.end(), u.items.begin(), u.items.end());
    if (all.empty()) return nullptr;
    return RewardCanvas::Show(all, {}, FlyHome)->gameObject();
}

GameObject* ShowPreLevel(MenuManager& m) {
    if (ChoiceOwner() != &m) {
        ChoiceOwner() = &m;
        PlayPopup::selectedBooster = {};
    }
    const int32_t level = SaveManager::playerData ? SaveManager::playerData->level : 1;
    PlayPopup* popup = PlayPopup::Open(level, [] {
        if (MenuManager* h = MenuManager::instance) h->StartLevel();
    });
    return popup->gameObject();
}

// An advert answered after its popup had gone (the player left the board meanwhile): granted as
// a reward, so the home screen lists it once.
bool GrantLateAdvert(int bonusId, int amount) {
    RewardGrant g("advert");
    if (bonusId == 1) g.AddBonus1(amount);
    if (bonusId == 2) g.AddBonus2(amount);
    if (bonusId != 1 && bonusId != 2) g.AddBonus3(amount);
    return g.Commit();
}

}  // namespace

void InstallHomeEconomy(const StarChestSettings& starChest, const DailyGiftSettings& dailyGift) {
    StarTable() = starChest;
    Wheel() = dailyGift;
    MenuServices& s = MenuManager::services;
    s.showOpenChest = ShowOpenChest;
    s.openChest = OpenChestReward;
    s.animateStars = AnimateStars;
    s.showDailySpin = ShowDailySpin;
    s.showPendingRewards = ShowPendingRewards;
    s.showPreLevel = ShowPreLevel;
    PlayPopup::openBoosterPurchase = [](int boosterId) {
        BonusPopup::InitializeBooster(boosterId, nullptr);
    };
    BonusPopup::boostersChanged = [] {
        if (PlayPopup::instance != nullptr) PlayPopup::instance->SetBoosters();
    };
    BonusPopup::grantLateAdvert = GrantLateAdvert;
}

void ResetHomeEconomyForTests() {
    PendingShown() = false;
    ChoiceOwner() = nullptr;
}

}  // namespace pellix
