// print_on_each.h -- one text printed on the cell of every entry of a list
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/text_screen.h"
#include "state/field_list.h"

namespace snake40 {

// First to last, in the current colour: the blanks that erase bananas,
// bullets and everything the clear-all removes, and the "(" of bananas
// coming back into sight.
template <typename Record, int Room>
void printOnEach(const FieldObjectList<Record, Room>& list, std::int32_t Record::*column,
                 std::int32_t Record::*row, std::string_view text) {
  for (int k = 1; k <= list.count; ++k) {
    moveCursor(at(list, k).*row, at(list, k).*column);
    printText(text);
  }
}

}  // namespace snake40
