// script.h -- the replay script's reader lives in src/script: this name stays for the tests that
// include it
#pragma once

#include "script/script.h"
