#pragma once
#include "a/A.h"
#include "low/Low.h"
