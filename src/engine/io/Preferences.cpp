#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"

namespace pellix::engine {
namespace {
std::unique_ptr<PreferenceStore>& Slot() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
}  // namespace

void Preferences::Install(std::unique_ptr<PreferenceStore> store) {
    Slot() = std::move(store);
}

PreferenceStore& Preferences::Get() {
    if (!Slot()) Slot() = std::make_unique<MemoryPreferenceStore>();
    return *Slot();
}

void Preferences::Reset() {
    Slot().reset();
}

}  // namespace pellix::engine
