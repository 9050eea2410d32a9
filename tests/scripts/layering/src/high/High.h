#pragma once
#include "low/Low.h"
#include "b/B.h"
#include <vector>
