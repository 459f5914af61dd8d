// environment.h -- reading the settings the programs take from the environment
#pragma once

#include <cstdlib>

namespace snake40 {

// A variable's value when it is set and not empty, else null: an empty
// setting counts as none.
inline const char* environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

inline bool environmentSet(const char* name) {
  return environmentValue(name) != nullptr;
}

}  // namespace snake40
