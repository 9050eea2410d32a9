#pragma once
// The animals of a game run: the process's AnimalManager, made when the animal variant first
// needs it (the home screen or the first launch), fed from the package (the Elephant), the
// bundle cache in the data folder and the asset server, and stepped once a frame.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace pellix::app {

// The asset server when none is configured: a local server (`make serve`).
inline constexpr const char* kDefaultAssetUrl = "http://127.0.0.1:8090/";

// `given` (the --asset-url value) or `fallback`, ending with "/"; nothing, with the reason on
// `console`, when the address rule of the HTTP layer refuses a given address. A refused fallback
// is told on `console` and kept: the downloads are refused then, and only the Elephant is shown.
std::optional<std::string> ResolveAssetUrl(const std::optional<std::string>& given,
                                           std::ostream& console,
                                           std::string_view fallback = kDefaultAssetUrl);

// Installs the manager's creation for the home screen and the first launch and its frame step.
// Without a data folder there is nowhere to cache bundles: no manager is made then.
void InstallAnimals(const std::string& dataFolder, const std::string& assetBaseUrl);
// Takes the frame step out and drops the manager (the end of a run, before the engine resets).
void StopAnimals();
// A game opened straight on a board, with no home screen before it, seats the player's animal
// on the shooter as the home screen would have (nothing in the classic variant).
void SeatAnimalForBoard();

}  // namespace pellix::app
