// field_list.h -- the fixed-room lists that hold everything on the field
//
// Entries are numbered 1 to count in the order they were added. Removing an
// entry closes the gap; nothing is ever stored beyond a list's room.
#pragma once

#include <cstdint>

namespace snake40 {

template <typename Record, int Room>
struct FieldObjectList {
  static constexpr int room = Room;
  std::int32_t count = 0;
  Record entries[Room] = {};
};

// Entry k, 1 <= k <= room.
template <typename Record, int Room>
Record& at(FieldObjectList<Record, Room>& list, int k) {
  return list.entries[k - 1];
}
template <typename Record, int Room>
const Record& at(const FieldObjectList<Record, Room>& list, int k) {
  return list.entries[k - 1];
}

template <typename Record, int Room>
bool isFull(const FieldObjectList<Record, Room>& list) {
  return list.count >= Room;
}

// The record becomes entry count + 1. A full list takes nothing: the callers
// decide beforehand what a full list means for them.
template <typename Record, int Room>
void append(FieldObjectList<Record, Room>& list, const Record& record) {
  if (list.count >= Room) return;
  list.entries[list.count++] = record;
}

// Entries after k move down one place, every field of them; the old last
// place is cleared to zeros.
template <typename Record, int Room>
void removeAt(FieldObjectList<Record, Room>& list, int k) {
  // A count above the room never happens; saying so lets the compiler see
  // that no index here leaves the entries.
  if (k < 1 || k > list.count || list.count > Room) return;
  for (int j = k; j < list.count; ++j) list.entries[j - 1] = list.entries[j];
  list.entries[list.count - 1] = Record{};
  --list.count;
}

// The count goes to 0; the old entries stay in storage, unread.
template <typename Record, int Room>
void clear(FieldObjectList<Record, Room>& list) {
  list.count = 0;
}

}  // namespace snake40
