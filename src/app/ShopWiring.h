#pragma once
// The shop of the game: made once per process (the store simulator in the data folder, the
// shipped catalogue), its screens joined to the home screen, its answers pumped every frame.
#include <filesystem>

namespace pellix {
class ShopManager;
class ShopUi;
}  // namespace pellix

namespace pellix::app {

// Makes the shop on the first call, puts its home-screen entries and the coin-shop entries in
// place and hooks ShopManager::Update into the engine's frame (again after an engine reset).
ShopManager& StartShop(const std::filesystem::path& dataFolder);
// The shop popup for the coin buttons off the board: the life popup's refill and the home
// screen's booster purchase (the board asks its BoardServices).
void InstallCoinShopEntries();
// Takes the shop's frame hook out (before the engine resets at the end of a frame loop).
void StopShopFrames();
// The screens' side of the shop made by StartShop; null before it.
ShopUi* RunningShopUi();
// The shop popup, opened when the coins are short (the board's continue offer, the life popup).
void OpenCoinShop();

}  // namespace pellix::app
