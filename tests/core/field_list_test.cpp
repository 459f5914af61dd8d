// field_list_test.cpp -- append, removal that closes the gap, and the room of a list
#include <gtest/gtest.h>

#include "state/game_state.h"

namespace snake40 {
namespace {

TEST(FieldObjectList, RemovalMovesLaterEntriesDownAndClearsTheLastPlace) {
  FieldObjectList<AmmoCrate, 30> crates;
  append(crates, AmmoCrate{2, 2, 1});
  append(crates, AmmoCrate{3, 3, 2});
  append(crates, AmmoCrate{4, 4, 3});
  removeAt(crates, 1);
  ASSERT_EQ(crates.count, 2);
  EXPECT_EQ(at(crates, 1).crateRounds, 2);  // every field moves, the rounds too
  EXPECT_EQ(at(crates, 2).crateX, 4);
  EXPECT_EQ(crates.entries[2].crateX, 0);
  EXPECT_EQ(crates.entries[2].crateRounds, 0);
  removeAt(crates, 2);  // the last: only cleared
  ASSERT_EQ(crates.count, 1);
  EXPECT_EQ(at(crates, 1).crateX, 3);
  EXPECT_EQ(crates.entries[1].crateY, 0);
}

TEST(FieldObjectList, ClearKeepsTheOldEntriesInStorage) {
  FieldObjectList<Banana, 100> bananas;
  append(bananas, Banana{5, 6});
  clear(bananas);
  EXPECT_EQ(bananas.count, 0);
  EXPECT_EQ(bananas.entries[0].bananaX, 5);
}

TEST(FieldObjectList, NothingIsStoredBeyondTheRoom) {
  FieldObjectList<Bullet, 20> bullets;
  for (int i = 0; i < 25; ++i) append(bullets, Bullet{i + 1, 1, 4});
  EXPECT_EQ(bullets.count, 20);
  EXPECT_TRUE(isFull(bullets));
  EXPECT_EQ(at(bullets, 20).bulletX, 20);
  removeAt(bullets, 0);  // out of range: nothing
  removeAt(bullets, 21);
  EXPECT_EQ(bullets.count, 20);
}

}  // namespace
}  // namespace snake40
