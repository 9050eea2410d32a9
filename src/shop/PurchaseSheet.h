#pragma once
// The store's own purchase sheet: the player confirms or cancels, the payment may fail, or the
// store finds the product already owned. On the desktop it becomes an overlay drawn by the UI;
// until then (and in tests and headless runs) a decision is given by code.
#include <deque>
#include <functional>
#include <string>

#include "shop/InAppStore.h"

namespace pellix {

enum class SheetDecision { Confirm, Cancel, Fail, AlreadyOwned };

class PurchaseSheet {
public:
    virtual ~PurchaseSheet() = default;
    // Shows the sheet for `product`; `answer` is called once, now or on a later frame (main
    // thread). The store ignores an answer that arrives after it is gone.
    virtual void Ask(const StoreProduct& product, std::function<void(SheetDecision)> answer) = 0;
};

// Answers every sheet with the same decision (Confirm unless told otherwise): the desktop's
// stand-in until the overlay exists.
class FixedPurchaseSheet : public PurchaseSheet {
public:
    explicit FixedPurchaseSheet(SheetDecision decision = SheetDecision::Confirm)
        : decision_(decision) {}
    void Ask(const StoreProduct&, std::function<void(SheetDecision)> answer) override {
        answer(decision_);
    }
    void Set(SheetDecision decision) { decision_ = decision; }

private:
    SheetDecision decision_;
};

// Answers with the scripted decisions in order (Confirm once they run out) and remembers which
// products were asked for.
class ScriptedPurchaseSheet : public PurchaseSheet {
public:
    void Push(SheetDecision decision) { script_.push_back(decision); }
    void Ask(const StoreProduct& product, std::function<void(SheetDecision)> answer) override {
        asked.push_back(product.id);
        SheetDecision d = SheetDecision::Confirm;
        if (!script_.empty()) {
            d = script_.front();
            script_.pop_front();
        }
        answer(d);
    }
    std::deque<std::string> asked;

private:
    std::deque<SheetDecision> script_;
};

}  // namespace pellix
