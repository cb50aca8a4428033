#pragma once

// The test device lives in tests/support, where benchmarks reach it too.
#include "support/TestDevice.h"
