/*
 * Builds the shop's offer blocks, the scrolling list that stacks them and the popups around it.
 * Offer data comes from ShopManager: ShopContainer::BuildShop picks the offers to show, creates a
 * block for each and hands it the offer through SetIAP, and a tap on a block's button goes back to
 * ShopManager through Buy. Until the store is ready a list shows its offline message and polls; a
 * resize or RebuildAll throws the blocks away and lays them out anew. The popups each keep an
 * instance pointer and a closing flag, and destroy their root once the closing animation ends.
 */
#include "shop/ui/ShopScreens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ShadowText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "menu/MenuManager.h"
#include "settings/AudioManager.h"
#include "shop/ShopManager.h"
#include "ui/Popup.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"

namespace pellix {

using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::ShadowText;
using engine::Vector2;

namespace {

// Block layout, canvas units.
constexpr float kMaxBlockWidth = 600;
constexpr float kSideMargin = 16;
constexpr float kBlockGap = 20;
// Must equal the default of ShopContainer::_Y in the header: the first build starts from that
// default, a rebuild from this constant.
constexpr float kFirstRowY = -30;
constexpr float kRowHeight = 118;
constexpr float kButtonWidth = 176, kButtonHeight = 86, kPriceSize = 34;
constexpr float kCoinIcon = 84, kCoinTextSize = 46;
constexpr float kRibbonWidth = 170, kRibbonHeight = 46, kRibbonText = 24;
constexpr float kSlotWidth = 136, kSlotHeight = 76, kSlotIcon = 50, kSlotText = 28;
constexpr float kShopShineSpeed = 10;  // degrees per second
constexpr float kOfferShineSpeed = 8;
constexpr float kStoreCheckSeconds = 1;
// Popups.
constexpr float kShopPopupWidth = 440, kShopPopupHeight = 860;
constexpr float kShopPopupOpen = 0.5f;
constexpr float kOfferOpen = 1.0f / 3.0f;
constexpr float kOfferWidth = 470, kOfferHeight = 560;
// The offer's block stays on the cream inside of the popup's frame.
constexpr float kOfferBlockWidth = kOfferWidth - 40;

// Without an AudioManager the sound is skipped, so the screens work in a scene that has none.
void Play(AudioManager::Sounds sound, float volume) {
    if (AudioManager::instance != nullptr) AudioManager::instance->PlaySound(sound, volume);
}

// Sliced drawing needs a sprite with a border; without one the image keeps its current type. Call
// it again after a sprite change, since the new sprite may have other borders.
void Slice(Image* image) {
    if (image != nullptr && image->sprite && image->sprite->border.any())
        image->type = Image::Type::Sliced;
}

// For icons and covers: the aspect is preserved, so `size` is the room the picture may take and
// not its exact shape. Raycasts are off, so a picture does not take a tap or drag meant for what
// lies under it.
Image* Picture(const char* name, engine::Transform* parent, const std::string& sprite, Vector2 at,
               Vector2 size, Color tint = Color::white()) {
    Image* image = engine::CreateImage(name, parent, ui::Sprite(sprite), at, size, tint);
    image->raycastTarget = false;
    image->preserveAspect = true;
    return image;
}

// For panels and ribbons, which fill `size` exactly: a bordered sprite stretches its middle and
// keeps its corners. Raycasts are off for the same reason as in Picture.
Image* Box(const char* name, engine::Transform* parent, const char* sprite, Vector2 at,
           Vector2 size, Color tint) {
    Image* image = engine::CreateImage(name, parent, ui::Sprite(sprite), at, size, tint);
    image->raycastTarget = false;
    Slice(image);
    return image;
}

ShadowText* Label(const char* name, engine::Transform* parent, float size, Vector2 at,
                  Vector2 box) {
    ShadowText* t = ui::MakeLabel(name, parent, size, at, box);
    if (t->main != nullptr) t->main->raycastTarget = false;
    if (t->shadow != nullptr) t->shadow->raycastTarget = false;
    return t;
}

// The curve the shop's popups open with: the home screen's when it is there.
engine::Curve PopupCurve() {
    // The menu's curve is read at the moment a popup opens, so a popup opened without a
    // MenuManager falls back to the engine's PopIn.
    if (MenuManager::instance != nullptr) return MenuManager::instance->bumpUIAC;
    return engine::Curve::PopIn();
}

ShadowText* CaptionOf(engine::Button* b) {
    return b->gameObject()->GetComponentInChildren<ShadowText>(true);
}

// A free offer shows the translated free term. A paid one shows the store's localized price, or
// the offer's default price while the localized one is empty.
std::string PriceText(const IAP& offer, const std::string& freeLoc) {
    if (!offer.isPaidOffer) return "<b>" + ui::Loc(freeLoc) + "</b>";
    return "<b>" + (offer.localizedPrice.empty() ? offer.defaultPrice : offer.localizedPrice) +
           "</b>";
}

}  // namespace

const char* OfferItemSprite(OfferItemKind kind) {
    switch (kind) {
        case OfferItemKind::UnlimitedLives:
            return "Icons/UnlimitedLives";
        case OfferItemKind::Bonus1:
            return "Items/Bonus1";
        case OfferItemKind::Bonus2:
            return "Items/Bonus2";
        case OfferItemKind::Bonus3:
            return "Items/Bonus3";
        case OfferItemKind::Booster1:
            return "Boosters/Tnt";
        case OfferItemKind::Booster2:
            return "Boosters/Paint";
    }
    // Reached for a kind that has no case above, so a kind added to the enum shows a coin until it
    // gets its own picture here.
    return "Icons/Coin";
}

// `hoursTerm` is a localization key and is looked up here; pass the key, not finished text.
std::string OfferItemText(const OfferItem& item, const std::string& hoursTerm) {
    if (item.kind == OfferItemKind::UnlimitedLives)
        return std::to_string(item.amount) + " " + ui::Loc(hoursTerm);
    return "x" + std::to_string(item.amount);
}

// A long amount ("4000" in the narrow timed-offer block) takes a smaller size instead of running
// out of its box.
void FitCoinText(engine::ShadowText* t) {
    // Call this after SetText: the loop measures the text that is in the label now.
    if (t == nullptr || t->main == nullptr) return;
    // The label's box is the kit's holder of the text layers.
    auto* box = static_cast<RectTransform*>(t->transform()->parent());
    if (box == nullptr) return;
    const float room = box->sizeDelta.x;
    // Starts from the full size each time, so a short amount set after a long one grows back. From
    // 46 the size drops in steps of 2 while the text is wider than the box, and stops at 20 even
    // if it still does not fit.
    float size = kCoinTextSize;
    t->SetFontSize(size);
    while (size > 20 && t->main->preferredWidth() > room) {
        size -= 2;
        t->SetFontSize(size);
    }
}

// --- IAPBlock ---

void IAPBlock::BuildRow(RectTransform* row, float width, float rowY) {
    // A narrow block (the shop popup's list, a small window) shares its row out: the button and
    // the coin give up some width so the amount keeps room to be read.
    const float buttonWidth = std::min(kButtonWidth, std::round(width * 0.38f));
    // The three gaps of 18 are left of the box, between box and button, and right of the button.
    // At width 600 the button is 176 and the box 370 with an 84 icon; at 430 (the timed offer)
    // they are 163 and 213 with a 77 icon, which leaves 213 - 77 - 30 = 106 for the text.
    const float boxWidth = width - buttonWidth - 3 * 18;
    const float icon = std::min(kCoinIcon, std::round(boxWidth * 0.36f));
    const float boxX = -width / 2 + 18 + boxWidth / 2;
    coinContainer = Box("CoinBox", row, "Panels/Counter", {boxX, rowY}, {boxWidth, kRowHeight - 20},
                        Color::white());
    coinImg = Picture("Coin", coinContainer->transform(), "Icons/Coin",
                      {-boxWidth / 2 + 14 + icon / 2, 0}, {icon, icon});
    coinTexts = Label("CoinText", coinContainer->transform(), kCoinTextSize, {icon / 2 + 6, 0},
                      {boxWidth - icon - 30, kRowHeight - 30});
    buyButton =
        ui::MakeButton("Buy", row, "Buttons/Green", "", {width / 2 - 18 - buttonWidth / 2, rowY},
                       {buttonWidth, kButtonHeight}, kPriceSize);
    btnImg = buyButton->gameObject()->GetComponent<Image>();
    priceTxt = CaptionOf(buyButton);
    // Buy reads the block's own `iap`, so the handler set here stays right when SetIAP later puts
    // in another offer.
    buyButton->onClick = [this] { Buy(); };
}

// Anchored and pivoted at the top centre, so `y` is the block's top edge and further blocks take
// more negative values. The block is empty of offer data until SetIAP is called.
IAPBlock* IAPBlock::Create(engine::Transform* parent, float width, float y) {
    RectTransform* r = engine::CreateRect("IAPBlock", parent, {0.5f, 1}, {0.5f, 1}, {0, y},
                                          {width, kHeight}, {0.5f, 1});
    auto* b = r->gameObject()->AddComponent<IAPBlock>();
    b->blockRect = r;
    b->bgImg = Box("Background", r, "Shop/Block", {0, 0}, {width, kHeight}, Color::white());
    b->BuildRow(r, width, 0);
    // The ribbon over the block's top-left corner.
    RectTransform* tag = engine::CreateRect("Tag", r, {0, 1}, {0, 1}, {kRibbonWidth / 2 - 6, 2},
                                            {kRibbonWidth, kRibbonHeight});
    Box("Ribbon", tag, "Shop/Ribbon", {0, 0}, {kRibbonWidth, kRibbonHeight}, Color::white());
    b->tagTxt = Label("TagText", tag, kRibbonText, {0, 2}, {kRibbonWidth - 20, kRibbonHeight});
    b->tagGO = tag->gameObject();
    return b;
}

// The part common to regular and large blocks. It keeps a copy of the offer for Buy, and uses
// freeLoc for the price, so the localization keys must be set on the block before this runs. Parts
// that are null are skipped.
void IAPBlock::ApplyBasics(const IAP& offer) {
    iap = offer;
    if (bgImg != nullptr) bgImg->color = offer.bgColor;
    if (coinContainer != nullptr) coinContainer->color = offer.textContainerColor;
    // An offer without coins leaves the coin box as it was built; what happens to it then is up to
    // the SetIAP that called this.
    if (offer.coinAmount > 0) {
        if (coinTexts != nullptr) {
            coinTexts->SetText("<b>" + std::to_string(offer.coinAmount) + "</b>");
            FitCoinText(coinTexts);
        }
        if (coinImg != nullptr && !offer.coinSprite.empty())
            coinImg->sprite = ui::Sprite(offer.coinSprite);
    }
    if (btnImg != nullptr && !offer.buttonImage.empty()) {
        btnImg->sprite = ui::Sprite(offer.buttonImage);
        // The new sprite may have a border where the old one had none.
        Slice(btnImg);
    }
    if (priceTxt != nullptr) priceTxt->SetText(PriceText(offer, freeLoc));
    if (tagGO != nullptr) {
        const std::string tag =
            offer.tagTextLoc.empty() ? std::string() : ui::Loc(offer.tagTextLoc);
        if (tag.empty()) {
            // An offer without a tag loses the ribbon for good: the object is destroyed, not
            // hidden. Clearing both pointers keeps a later call from touching it.
            engine::Destroy(tagGO);
            tagGO = nullptr;
            tagTxt = nullptr;
        } else if (tagTxt != nullptr) {
            tagTxt->SetText("<b>" + tag + "</b>");
        }
    }
}

// With coins the basics are enough. Without them the coin box shows the offer's first item in
// place of the amount, for example its icon and "x3", and an offer with neither coins nor items
// hides the box.
void IAPBlock::SetIAP(const IAP& offer) {
    ApplyBasics(offer);
    if (offer.coinAmount > 0) return;
    OfferItem first;
    if (offer.FirstItem(first)) {
        if (coinTexts != nullptr) {
            coinTexts->SetText("<b>" + OfferItemText(first, hLoc) + "</b>");
            FitCoinText(coinTexts);
        }
        if (coinImg != nullptr) coinImg->sprite = ui::Sprite(OfferItemSprite(first.kind));
    } else if (coinContainer != nullptr) {
        coinContainer->gameObject()->SetActive(false);
    }
}

// Runs from the buy button and acts on the offer last given to SetIAP. Without a ShopManager the
// tap does nothing, not even a sound.
void IAPBlock::Buy() {
    ShopManager* shop = ShopManager::instance;
    if (shop == nullptr) return;
    Play(AudioManager::Sounds::UI_TapBtn, 0.5f);
    if (!iap.isPaidOffer) {
        // A free claim can rebuild the shop while this handler is still running, which puts this
        // block up for destruction; keep code that uses the block out of the path after this call.
        shop->ClaimFreeOffer(iap);
        return;
    }
    shop->BuyOffer(iap);
}

// --- LargeIAPBlock ---

void LargeIAPBlock::BuildLarge(RectTransform* r, float width, int slots) {
    // `r` is passed in because it is not always the component's own rect: LargeIAPBlock::Create
    // passes its root, ImpulsiveOffer::Show a child of the popup panel. kHeight here is the large
    // block's 420, which hides the 150 of IAPBlock.
    bgImg = Box("Background", r, "Shop/Block", {0, 0}, {width, kHeight}, Color::white());
    packTitle = Label("Title", r, 44, {0, kHeight / 2 - 46}, {width - 60, 60});
    packTitle->SetGradient(ui::TitleTop(), ui::TitleBottom());
    // The cover on the left with its shine behind, the slots on the right. In a narrow block
    // (the timed-offer popup, a small window) the slots keep inside the right edge and the
    // cover shrinks into the room left of them.
    const float stepX = kSlotWidth + 10, stepY = kSlotHeight + 10;
    constexpr float kEdge = 16;
    // The second term holds the two columns 16 units inside the right edge. At width 600 it gives
    // 143 against 144 from the first, so the columns start at x = 2; at 430 it gives 58 against
    // 101.5 and they start at -83.
    const float gridX = std::min(width / 4 - 6, width / 2 - kEdge - (stepX + kSlotWidth) / 2);
    const float gridLeft = gridX - (stepX + kSlotWidth) / 2;
    // The free width between the left margin and the columns: 276 at width 600, so the cover keeps
    // its full 200, and 106 at width 430, so it shrinks to 0.53 of its size. Below half size it
    // stops shrinking.
    const float coverRoom = gridLeft - 10 - (-width / 2 + kEdge);
    const float coverScale = std::clamp(coverRoom / 200.0f, 0.5f, 1.0f);
    // The second term is the middle of that free room. It comes to -146 at both 600 and 430, left
    // of the quarter-width position, so the cover is centred in its room.
    const float coverX = std::min(-width / 4 + 10, (gridLeft - 10 - width / 2 + kEdge) / 2);
    const float topY = 28;
    shineRect =
        Picture("Shine", r, "Shop/Shine", {coverX, topY}, {250 * coverScale, 250 * coverScale})
            ->rectTransform();
    coverImg = Picture("Cover", r, "Shop/CoverStarter", {coverX, topY},
                       {200 * coverScale, 170 * coverScale});
    const int columns = 2;
    // Rounds up, so 3 slots take 2 rows; the minimum of 1 keeps the row count valid for 0 slots,
    // when the loop below does nothing.
    const int rows = std::max(1, (slots + columns - 1) / columns);
    for (int i = 0; i < slots; ++i) {
        const int row = i / columns, col = i % columns;
        // Centres the grid on (gridX, topY), with row 0 on top. With 4 slots the rows lie at 28 +
        // 43 = 71 and 28 - 43 = -15.
        const Vector2 at{
            gridX + (static_cast<float>(col) - 0.5f) * stepX,
            topY + (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * stepY};
        Image* box =
            Box("Slot", r, "Panels/Counter", at, {kSlotWidth, kSlotHeight}, Color::white());
        // The three vectors run in parallel: index i is the box, icon and amount of the same slot,
        // and FillSlots relies on that.
        bonusContainerImgs.push_back(box);
        bonusIconImgs.push_back(Picture("Icon", box->transform(), "Icons/Coin",
                                        {-kSlotWidth / 2 + 8 + kSlotIcon / 2, 0},
                                        {kSlotIcon, kSlotIcon}));
        bonusTxts.push_back(Label("Amount", box->transform(), kSlotText, {kSlotIcon / 2 + 4, 0},
                                  {kSlotWidth - kSlotIcon - 12, kSlotHeight}));
    }
    BuildRow(r, width, -kHeight / 2 + kRowHeight / 2 + 10);
    // Made after the other parts so the ribbon is drawn over them. ApplyBasics removes it when the
    // offer has no tag.
    RectTransform* tag = engine::CreateRect("Tag", r, {0, 1}, {0, 1}, {kRibbonWidth / 2 - 6, 2},
                                            {kRibbonWidth, kRibbonHeight});
    Box("Ribbon", tag, "Shop/Ribbon", {0, 0}, {kRibbonWidth, kRibbonHeight}, Color::white());
    tagTxt = Label("TagText", tag, kRibbonText, {0, 2}, {kRibbonWidth - 20, kRibbonHeight});
    tagGO = tag->gameObject();
}

// Makes `slots` empty slots. SetIAP fills as many as the offer needs and destroys the rest.
LargeIAPBlock* LargeIAPBlock::Create(engine::Transform* parent, float width, float y, int slots) {
    RectTransform* r = engine::CreateRect("LargeIAPBlock", parent, {0.5f, 1}, {0.5f, 1}, {0, y},
                                          {width, kHeight}, {0.5f, 1});
    auto* b = r->gameObject()->AddComponent<LargeIAPBlock>();
    b->blockRect = r;
    b->BuildLarge(r, width, slots);
    return b;
}

// ContentSlots is given the number of slots and must not return more items than that, because each
// item indexes the slot vectors directly. With 4 slots and 3 items the fourth slot is destroyed
// and 3 is returned; the slots left keep their places.
size_t LargeIAPBlock::FillSlots(const IAP& offer) {
    const std::vector<OfferItem> items = offer.ContentSlots(bonusContainerImgs.size());
    for (size_t i = 0; i < items.size(); ++i) {
        bonusContainerImgs[i]->color = offer.textContainerColor;
        bonusIconImgs[i]->sprite = ui::Sprite(OfferItemSprite(items[i].kind));
        bonusTxts[i]->SetText("<b>" + OfferItemText(items[i], hLoc) + "</b>");
    }
    for (size_t i = items.size(); i < bonusContainerImgs.size(); ++i)
        engine::Destroy(bonusContainerImgs[i]->gameObject());
    // Drops the pointers to the destroyed slots. The icon and the amount are children of the box
    // and go with it, so all three vectors have to shrink together.
    bonusContainerImgs.resize(items.size());
    bonusIconImgs.resize(items.size());
    bonusTxts.resize(items.size());
    return items.size();
}

// Goes straight to ApplyBasics, not to IAPBlock::SetIAP: the items have their own slots here, so
// without coins the coin box is hidden instead of showing the first item.
void LargeIAPBlock::SetIAP(const IAP& offer) {
    ApplyBasics(offer);
    largePackTitleText = ui::Loc(offer.largePackTitleLoc);
    if (packTitle != nullptr) packTitle->SetText("<b>" + largePackTitleText + "</b>");
    if (coverImg != nullptr && !offer.largePackImg.empty())
        coverImg->sprite = ui::Sprite(offer.largePackImg);
    if (offer.coinAmount <= 0 && coinContainer != nullptr)
        coinContainer->gameObject()->SetActive(false);
    FillSlots(offer);
}

// --- ShopContainer ---

std::vector<ShopContainer*>& ShopContainer::Live() {
    // A function-local static is constructed on first use, so registration in Awake does not
    // depend on the order of static initialization.
    static std::vector<ShopContainer*> live;
    return live;
}

// Several lists can exist together, such as the tab's and the popup's. `instance` holds just the
// newest, while Live() holds them all for RebuildAll.
void ShopContainer::Awake() {
    instance = this;
    Live().push_back(this);
}

void ShopContainer::OnDestroy() {
    // A newer list may have taken over `instance`; the check keeps an older one from clearing it.
    if (instance == this) instance = nullptr;
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Walks a copy, so a list added to or removed from Live() during a rebuild does not invalidate the
// loop.
void ShopContainer::RebuildAll() {
    for (ShopContainer* c : std::vector<ShopContainer*>(Live()))
        c->RebuildShop();
}

ShopContainer* ShopContainer::Create(RectTransform* area) {
    RectTransform* root = engine::CreateStretched("ShopContainer", area);
    root->anchorMin = {0, 0};
    root->anchorMax = {1, 1};
    root->sizeDelta = {0, 0};
    root->anchoredPosition = {0, 0};
    auto* c = root->gameObject()->AddComponent<ShopContainer>();
    c->list = ui::MakeScrollList("ShopList", root, {0, 0}, {100, 100}, kBlockGap);
    // The viewport is stretched over the container in place of the fixed 100 by 100 it was made
    // with, so its width follows the window. BlockWidth and Update read that width.
    c->list.viewport->anchorMin = {0, 0};
    c->list.viewport->anchorMax = {1, 1};
    c->list.viewport->sizeDelta = {0, 0};
    c->scrollContentRect = c->list.content;
    // The offline message until the store answers.
    RectTransform* msg =
        engine::CreateRect("OfflineMsg", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {420, 360});
    Image* card = ui::MakeCard("OfflineCard", msg, {0, 0}, {380, 360});
    card->raycastTarget = false;
    Picture("Offline", card->transform(), "Menu/Offline", {0, 70}, {180, 135});
    ShadowText* text =
        ui::MakeLabel("OfflineText", card->transform(), 30, {0, -80}, {360, 140}, ui::Ink());
    // A fully transparent shadow: the dark ink text is shown without one.
    text->shadow->color = Color(0, 0, 0, 0);
    text->SetText(ui::Loc("shopOffline"));
    c->offlineMsg = msg->gameObject();
    return c;
}

// Leaves a 16 unit margin on both sides and keeps the result between 200 and 600. A viewport of
// 400 gives 368, one of 632 or more gives 600, and a missing one gives 200.
float ShopContainer::BlockWidth() const {
    const float w = list.viewport != nullptr ? list.viewport->rect().width : 0;
    return std::clamp(w - 2 * kSideMargin, 200.0f, kMaxBlockWidth);
}

// Appends blocks from the current _Y, so a list that already has blocks must go through
// RebuildShop, which clears them first. `host` is remembered for later rebuilds and as the sign
// that the screen still exists.
void ShopContainer::BuildShop(engine::GameObject* host) {
    parentCanvas = host;
    ShopManager* shop = ShopManager::instance;
    if (shop == nullptr || !shop->IsInitialized()) {
        // The flag keeps repeated calls from starting a second polling routine.
        if (!waitingForStore) {
            waitingForStore = true;
            StartRoutine(WaitForStore());
        }
        return;
    }
    if (offlineMsg != nullptr) {
        engine::Destroy(offlineMsg);
        offlineMsg = nullptr;
    }
    shop->SetNow();
    const float width = BlockWidth();
    // Stores the raw viewport width, not the clamped block width, because Update compares it with
    // the raw width.
    builtWidth_ = list.viewport != nullptr ? list.viewport->rect().width : 0;
    const int slots = std::max(0, shop->shopSettings.largeBlockSlots);
    for (const IAP& offer : shop->shopSettings.IAPS) {
        if (!shop->ShouldShow(&offer, false)) continue;
        IAPBlock* block = nullptr;
        if (offer.largePack) {
            // A large pack that is not paid is left out of the list.
            if (!offer.isPaidOffer) continue;
            auto* large = LargeIAPBlock::Create(scrollContentRect, width, _Y, slots);
            // The keys go in before SetIAP, which already uses them for the price and the amounts.
            large->hLoc = hLoc;
            large->freeLoc = freeLoc;
            large->SetIAP(offer);
            shinesRect.push_back(large->shineRect);
            shineCount = static_cast<int>(shinesRect.size());
            block = large;
        } else {
            block = IAPBlock::Create(scrollContentRect, width, _Y);
            block->hLoc = hLoc;
            block->freeLoc = freeLoc;
            block->SetIAP(offer);
        }
        blocks.push_back(block);
        // The next block starts below this one and the gap: from -30 a large block (420) leads to
        // -470, and a regular one (150) after it to -640. The content height is then 640 + 100 =
        // 740.
        _Y -= block->blockRect->sizeDelta.y + kBlockGap;
    }
    scrollContentRect->sizeDelta = {scrollContentRect->sizeDelta.x, std::fabs(_Y) + 100};
}

// Checks once a second until the store is initialized, and gives up without building when the host
// is gone. The host is held by a weak reference, so it is tested again after each wait.
engine::Routine ShopContainer::WaitForStore() {
    while (true) {
        co_await engine::WaitSeconds(kStoreCheckSeconds);
        if (!parentCanvas) break;
        if (ShopManager::instance != nullptr && ShopManager::instance->IsInitialized()) break;
    }
    // Cleared before BuildShop, which may need to start a new wait.
    waitingForStore = false;
    if (parentCanvas) BuildShop(parentCanvas.get());
}

void ShopContainer::RebuildShop() {
    // Deferred: a rebuild may run from inside a block's own buy button (the free claim).
    for (IAPBlock* b : blocks) {
        // The destruction comes later, so the old blocks are hidden at once; otherwise they would
        // show together with the new ones.
        b->gameObject()->SetActive(false);
        engine::Destroy(b->gameObject());
    }
    blocks.clear();
    shinesRect.clear();
    shineCount = 0;
    _Y = kFirstRowY;
    // Stops a fling that was under way from carrying on through the new content.
    if (list.scroll != nullptr) list.scroll->velocity = {0, 0};
    BuildShop(parentCanvas.get());
}

void ShopContainer::Show() {
    shining = true;
}

void ShopContainer::Update() {
    // A window resized to another width lays the blocks out again.
    if (!blocks.empty() || offlineMsg == nullptr) {
        const float w = list.viewport != nullptr ? list.viewport->rect().width : 0;
        // A width of 0 means there is no layout yet, and a builtWidth_ of -1 that nothing has been
        // built. A list built while its width was still 0 is laid out again at the first real
        // width. The half unit of tolerance ignores rounding.
        if (w > 0 && builtWidth_ >= 0 && std::fabs(w - builtWidth_) > 0.5f) RebuildShop();
    }
    if (!shining) return;
    // Turning stops when the host is hidden and needs a new Show() to start again.
    if (parentCanvas && !parentCanvas->activeInHierarchy()) {
        shining = false;
        return;
    }
    // One angle drives all the shines, so they turn in step, and blocks made by a rebuild pick it
    // up where it was. At 10 degrees a second a full turn takes 36 seconds.
    shineAngle += kShopShineSpeed * engine::Time::deltaTime();
    if (shineAngle > 360) shineAngle -= 360;
    for (RectTransform* s : shinesRect)
        if (s != nullptr) s->SetLocalEulerAngles({0, 0, shineAngle});
}

// --- ShopMenu ---

ShopMenu* ShopMenu::Build(MenuManager* menu, RectTransform* screen) {
    // The plain offline card of the home screen goes: the list shows its own until the store
    // is there. The title stays.
    for (engine::Transform* child : std::vector<engine::Transform*>(screen->children()))
        if (child->gameObject()->name() == "OfflineCard") engine::Destroy(child->gameObject());
    auto* m = screen->gameObject()->AddComponent<ShopMenu>();
    m->menu = menu;
    m->screen = screen;
    // From under the title down to the navigation bar, so the list does not stop short of the
    // bar with a hard edge over the background.
    constexpr float kTopInset = 310, kBottomInset = 180;
    m->listArea = engine::CreateRect("ShopArea", screen, {0, 0}, {1, 1}, {0, 0},
                                     {0, -(kTopInset + kBottomInset)});
    // The area is 490 shorter than the screen; moving its centre by (180 - 310) / 2 = -65 splits
    // that into 310 at the top and 180 at the bottom.
    m->listArea->anchoredPosition = {0, (kBottomInset - kTopInset) / 2};
    m->shopContainer = ShopContainer::Create(m->listArea);
    m->shopContainer->BuildShop(screen->gameObject());
    m->Show();
    return m;
}

// Reports the opening to ShopManager. The matching ShopClosed comes from OnDisable, so Hide has no
// call of its own.
void ShopMenu::Show() {
    if (screen != nullptr) screen->gameObject()->SetActive(true);
    if (shopContainer != nullptr) shopContainer->Show();
    if (ShopManager::instance != nullptr) ShopManager::instance->ShopOpened();
}

void ShopMenu::Hide() {
    if (screen != nullptr) screen->gameObject()->SetActive(false);
}

void ShopMenu::OnEnable() {
    instance = this;
    // The check covers an enable that comes before Build has made the container; Build calls Show
    // itself at its end.
    if (shopContainer != nullptr) shopContainer->Show();
}

void ShopMenu::OnDisable() {
    if (ShopManager::instance != nullptr && shopContainer != nullptr)
        ShopManager::instance->ShopClosed();
}

void ShopMenu::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// --- ShopPopupCanvas ---

ShopPopupCanvas* ShopPopupCanvas::Open() {
    // A popup that is already closing is not handed back: a new one is made and takes over
    // `instance`, while the old one finishes its animation.
    if (instance != nullptr && !instance->closing) return instance;
    ui::Popup p = ui::MakePopup({.name = "ShopPopupCanvas",
                                 .size = {kShopPopupWidth, kShopPopupHeight},
                                 .sortingOrder = kShopPopupOrder,
                                 .curve = PopupCurve()});
    auto* s = p.root->AddComponent<ShopPopupCanvas>();
    instance = s;
    s->animator = p.animator;
    s->bgImg = p.backdrop;
    s->popupRect = p.panel;
    ShadowText* title = Label("Title", p.panel, 56, {0, kShopPopupHeight / 2 - 56}, {300, 70});
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    title->SetText("<b>" + ui::Loc("shop") + "</b>");
    engine::Button* close =
        ui::MakeButton("Close", p.panel, "Buttons/Red", "<b>X</b>",
                       {kShopPopupWidth / 2 - 40, kShopPopupHeight / 2 - 40}, {66, 66}, 34);
    close->onClick = [s] {
        Play(AudioManager::Sounds::UI_TapBtn, 0.5f);
        s->Close();
    };
    // Inside the 440 by 860 panel this leaves a list of 400 by 730, 105 below the top for the
    // title and 25 above the bottom.
    s->listArea = engine::CreateRect("ShopArea", p.panel, {0, 0}, {1, 1}, {0, -40}, {-40, -130});
    s->shopContainer = ShopContainer::Create(s->listArea);
    s->shopContainer->BuildShop(p.root);
    s->shopContainer->Show();
    if (ShopManager::instance != nullptr) ShopManager::instance->ShopOpened();
    Play(AudioManager::Sounds::UI_Popup, 0.1f);
    p.animator->Open(kShopPopupOpen);
    return s;
}

// The flag makes a second tap during the animation harmless, so ShopClosed is reported once. The
// object lives on until the animation ends, a quarter of a second later.
void ShopPopupCanvas::Close() {
    if (closing) return;
    closing = true;
    if (ShopManager::instance != nullptr) ShopManager::instance->ShopClosed();
    engine::GameObject* root = gameObject();
    animator->Close(kShopPopupOpen / 2, [root] { engine::Destroy(root); });
}

void ShopPopupCanvas::OnDestroy() {
    // By now a new popup may have been opened during the closing animation; its `instance` must
    // stay.
    if (instance == this) instance = nullptr;
}

// --- FailedPurchase ---

FailedPurchase* FailedPurchase::Open() {
    if (instance != nullptr && !instance->closing) return instance;
    ui::Popup p = ui::MakePopup({.name = "FailedPurchase",
                                 .size = {420, 380},
                                 .sortingOrder = kShopMessageOrder,
                                 .curve = PopupCurve()});
    auto* f = p.root->AddComponent<FailedPurchase>();
    instance = f;
    f->animator = p.animator;
    f->bgImg = p.backdrop;
    f->popupRect = p.panel;
    ShadowText* title = Label("Title", p.panel, 40, {0, 110}, {360, 70});
    title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    title->SetText("<b>" + ui::Loc("purchaseFailed") + "</b>");
    ShadowText* text = ui::MakeLabel("Text", p.panel, 26, {0, 10}, {360, 110}, ui::Ink());
    text->shadow->color = Color(0, 0, 0, 0);
    text->SetText(ui::Loc("purchaseFailedDesc"));
    f->okButton = ui::MakeButton("Ok", p.panel, "Buttons/Green", "<b>" + ui::Loc("ok") + "</b>",
                                 {0, -110}, {200, 84}, 38);
    f->okButton->onClick = [f] { f->Close(); };
    p.animator->Open(kShopPopupOpen);
    return f;
}

// Plays the tap sound itself, so the button's handler just calls this; in the other popups the
// close button's handler plays it.
void FailedPurchase::Close() {
    if (closing) return;
    closing = true;
    Play(AudioManager::Sounds::UI_TapBtn, 0.5f);
    engine::GameObject* root = gameObject();
    animator->Close(kShopPopupOpen / 2, [root] { engine::Destroy(root); });
}

void FailedPurchase::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// --- ImpulsiveOffer ---

ImpulsiveOffer* ImpulsiveOffer::Show(const IAP& offer) {
    // Replaces an offer in any state, even one that is closing. The old popup is destroyed at
    // once, so the two are not on screen together.
    if (instance != nullptr) engine::DestroyImmediate(instance->gameObject());
    ui::Popup p = ui::MakePopup({.name = "ImpulsiveOffer",
                                 .size = {kOfferWidth, kOfferHeight},
                                 .sortingOrder = kShopPopupOrder,
                                 .curve = PopupCurve()});
    p.animator->backdropOpacity = 0.8f;
    // The big shine turns behind the whole panel.
    RectTransform* shine =
        Picture("ShineBehind", p.panel->parent(), "Shop/Shine", {0, 60}, {760, 760})
            ->rectTransform();
    // Takes the panel's place among the siblings, which moves the panel one step forward, so the
    // shine is drawn over the backdrop and under the panel.
    shine->SetSiblingIndex(p.panel->GetSiblingIndex());
    auto* o = p.root->AddComponent<ImpulsiveOffer>();
    instance = o;
    o->animator = p.animator;
    o->canvasBg = p.backdrop;
    o->popupContainer = p.panel;
    o->shineAnimalsRect = shine;
    RectTransform* block = engine::CreateRect("Offer", p.panel, {0.5f, 0.5f}, {0.5f, 0.5f},
                                              {0, -30}, {kOfferBlockWidth, kHeight});
    o->blockRect = block;
    const int slots = ShopManager::instance != nullptr
                          ? std::max(0, ShopManager::instance->shopSettings.largeBlockSlots)
                          : 4;
    // Supplies the inherited fields that SetIAP and Buy work on; the block is 430 wide here, so
    // the cover and the buy row take their narrow layout.
    o->BuildLarge(block, kOfferBlockWidth, slots);
    // The popup's own title over the block; the block's title is the same text.
    o->title =
        Label("PopupTitle", p.panel, 44, {0, kOfferHeight / 2 - 50}, {kOfferWidth - 110, 70});
    o->title->SetGradient(ui::TitleTop(), ui::TitleBottom());
    o->closeButton = ui::MakeButton("Close", p.panel, "Buttons/Red", "<b>X</b>",
                                    {kOfferWidth / 2 - 36, kOfferHeight / 2 - 36}, {66, 66}, 34);
    o->closeButton->onClick = [o] {
        Play(AudioManager::Sounds::UI_TapBtn, 0.5f);
        o->Close();
    };
    // Has to come before the title is set, because SetIAP fills largePackTitleText. The block's
    // own title is blanked afterwards, as SetIAP writes it too.
    o->SetIAP(offer);
    if (o->packTitle != nullptr) o->packTitle->SetText("");
    o->title->SetText("<b>" + o->largePackTitleText + "</b>");
    Play(AudioManager::Sounds::UI_Popup, 0.1f);
    p.animator->Open(kOfferOpen);
    return o;
}

void ImpulsiveOffer::Close() {
    if (closing) return;
    closing = true;
    engine::GameObject* root = gameObject();
    animator->Close(kOfferOpen, [root] { engine::Destroy(root); });
}

// This popup is not part of a ShopContainer, so it turns its shines itself: the one behind the
// cover and the one behind the panel go opposite ways, a full turn in 45 seconds.
void ImpulsiveOffer::Update() {
    angle += kOfferShineSpeed * engine::Time::deltaTime();
    if (angle > 360) angle -= 360;
    if (shineRect != nullptr) shineRect->SetLocalEulerAngles({0, 0, angle});
    if (shineAnimalsRect != nullptr) shineAnimalsRect->SetLocalEulerAngles({0, 0, -angle});
}

void ImpulsiveOffer::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace pellix
