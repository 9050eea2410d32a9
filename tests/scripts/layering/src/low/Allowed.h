#pragma once
// An allowed include of a folder above.
#include "a/A.h"
