#include "liveops/RewardGrant.h"

#include <algorithm>
#include <limits>

namespace pellix {

void AddItems(int32_t& field, int64_t amount) {
    constexpr int64_t kTop = std::numeric_limits<int32_t>::max();
    field = static_cast<int32_t>(
        std::clamp<int64_t>(field + std::clamp<int64_t>(amount, -kTop, kTop), 0, kTop));
}

}  // namespace pellix
