#pragma once
// The life popup's layout: a full-screen backdrop and a panel with the title, the heart with the
// number of lives, "next life in" with the timer, the refill button with its coin price, and the
// close button. The returned popup has its widgets bound: they follow its fields, the buttons
// call RefillBtn and Close, and closing removes the whole canvas.
#include "engine/scene/Transform.h"
#include "engine/ui/Curve.h"
#include "life/LifePopup.h"

namespace pellix {

LifePopup* BuildLifePopupCanvas(engine::Curve popIn = engine::Curve::PopIn());

}  // namespace pellix
