// bombs.cpp -- the bomb check and the bullet cycle: erase, move, hit, draw
#include "field/bombs.h"

#include "field/print_on_each.h"
#include "platform/ega_palette.h"
#include "screen/text_screen.h"

namespace snake40 {

namespace {

constexpr int bulletColour = ega::lightGreen;
constexpr char bulletGlyph[1] = {static_cast<char>(249)};  // the small centred dot

int headingOf(Direction direction) {
  switch (direction) {
    case Direction::up:
      return 1;
    case Direction::down:
      return 2;
    case Direction::left:
      return 3;
    case Direction::right:
      return 4;
    case Direction::none:
      break;
  }
  return 0;
}

}  // namespace

void fireBullet(GameState& state, const KeyText& keyText) {
  if (!(keyText == spaceBar) || state.ammo <= 0) return;
  // With 20 bullets in flight the space bar fires nothing and costs nothing.
  if (isFull(state.bullets)) return;
  --state.ammo;
  // The head's cell from before this frame's move.
  const Segment& head = segment(state, 1);
  append(state.bullets, Bullet{head.segmentX, head.segmentY, headingOf(state.direction)});
}

bool headOnBomb(const GameState& state) {
  const Segment& head = segment(state, 1);
  for (int k = 1; k <= state.bombs.count; ++k)
    if (at(state.bombs, k).bombX == head.segmentX && at(state.bombs, k).bombY == head.segmentY)
      return true;
  return false;
}

void eraseBullets(GameState& state) {
  printOnEach(state.bullets, &Bullet::bulletX, &Bullet::bulletY, " ");
}

void moveBullets(GameState& state) {
  const int n = state.bullets.count;
  for (int k = 1; k <= n; ++k) {
    if (k > state.bullets.count) continue;
    Bullet& bullet = at(state.bullets, k);
    switch (bullet.bulletHeading) {
      case 1:
        --bullet.bulletY;
        break;
      case 2:
        ++bullet.bulletY;
        break;
      case 3:
        --bullet.bulletX;
        break;
      case 4:
        ++bullet.bulletX;
        break;
      default:
        break;
    }
    // The bullet's own bounds, tested after the move. A bullet that would
    // leave the screen above row 1 (fired upwards from row 2, then turned
    // off by the snake) goes the same way. The bullet that moves down into
    // place k is not moved this frame.
    if (bullet.bulletX == 1 || bullet.bulletX == 39 || bullet.bulletY == 2 ||
        bullet.bulletY == 23 || bullet.bulletY < 1)
      removeAt(state.bullets, k);
  }
}

void resolveBulletHits(GameState& state) {
  // After every hit the scan begins again from the first bullet.
  bool hit = true;
  while (hit) {
    hit = false;
    for (int b = 1; b <= state.bullets.count && !hit; ++b) {
      const Bullet& bullet = at(state.bullets, b);
      for (int k = 1; k <= state.bombs.count; ++k) {
        const Bomb& bomb = at(state.bombs, k);
        if (bullet.bulletX == bomb.bombX && bullet.bulletY == bomb.bombY) {
          moveCursor(bullet.bulletY, bullet.bulletX);
          printText(" ");
          removeAt(state.bullets, b);
          removeAt(state.bombs, k);
          hit = true;
          break;
        }
      }
    }
  }
}

void drawBullets(GameState& state) {
  for (int k = 1; k <= state.bullets.count; ++k) {
    setColour(bulletColour);
    moveCursor(at(state.bullets, k).bulletY, at(state.bullets, k).bulletX);
    printText(std::string_view(bulletGlyph, 1));
  }
}

}  // namespace snake40
