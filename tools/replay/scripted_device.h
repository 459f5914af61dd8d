// scripted_device.h -- the scripted device lives in src/script: this name stays for the tests that
// include it
#pragma once

#include "script/scripted_device.h"
