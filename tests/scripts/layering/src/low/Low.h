#pragma once
// The lowest folder.
#include "high/High.h"
#include "low/Allowed.h"
