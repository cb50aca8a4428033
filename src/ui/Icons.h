#pragma once

// The icon table moved to core, where devices reach it too.
#include "core/Icons.h"
