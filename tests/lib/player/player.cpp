// player.cpp -- steering, keys at any moment, a clock that drifts and stalls, a question typed
#include "player/player.h"

#include <iterator>

#include "game/game.h"
#include "platform/clock.h"
#include "platform/pc_keys.h"
#include "snake/snake.h"

namespace snake40::player {

namespace {

// The clock is kept in milliseconds and wrapped to 0 up to dayMs - 1. A day is 86,400,000 ms,
// which fits in 32 bits, so framePause can cast it for a roll without loss.
constexpr std::int64_t dayMs = 24LL * 60 * 60 * 1000;
constexpr KeyPress yes{0xA4, 0x26}, no{0xAD, 0x31}, comma{',', 0x33};
// Same order as headings below: steerClear tests headings[d] and then presses arrows[d], so the
// two tables must change together.
constexpr KeyPress arrows[] = {pcKey::up, pcKey::down, pcKey::left, pcKey::right};
constexpr Direction headings[] = {Direction::up, Direction::down, Direction::left,
                                  Direction::right};
// Typed characters; never "н", which typed ahead would answer the question.
constexpr KeyPress letters[] = {{'a', 0x1E}, {0xA4, 0x26}, {'#', 0x04}, {'"', 0x28},
                                {'1', 0x02}, {',', 0x33},  {'d', 0x20}};
constexpr KeyPress named[] = {pcKey::enter,    pcKey::esc,       pcKey::backspace, pcKey::tab,
                              pcKey::home,     pcKey::end,       pcKey::ins,       pcKey::del,
                              pcKey::ctrlLeft, pcKey::ctrlRight, pcKey::ctrlEnd};
// Keys no script names, a control character, a press with no text.
constexpr KeyPress unnamed[] = {pcKey::pageUp, pcKey::ctrlHome, pcKey::f11, {1, 0x1E}, {0, 0}};
// Round the square, heading right from the start.
constexpr KeyPress turns[4] = {pcKey::right, pcKey::up, pcKey::left, pcKey::down};

// What a restless hand may press at the question before it settles on an
// answer: letters, the editing keys, keys the editor ignores or beeps at.
constexpr KeyPress questionJunk[] = {
    {'x', 0x2D},      {'#', 0x04},     {'"', 0x28},      {0xE0, 0x13},  // р
    pcKey::backspace, pcKey::left,     pcKey::right,     pcKey::home,       pcKey::end, pcKey::ins,
    pcKey::del,       pcKey::ctrlLeft, pcKey::ctrlRight, pcKey::ctrlEnd,    pcKey::tab, pcKey::up,
    pcKey::pageUp,    pcKey::space,    KeyPress{0, 0},   KeyPress{1, 0x1E}, pcKey::f11,
};

// n is deduced from the table, so a key added to a table is rolled for with no other edit.
template <typename T, std::size_t n>
const T& any(Choices& choices, const T (&table)[n]) {
  return table[choices.below(static_cast<std::uint32_t>(n))];
}

// A cell the head may move onto: not an edge, not a bomb.
bool clear(const GameState& state, int column, int row) {
  // Leaves columns 2 to 39 and rows 1 to 22. Only the edges and the bombs are looked at.
  if (column <= 1 || column >= 40 || row <= 0 || row >= 23) return false;
  // Bombs are numbered from 1, hence the <=.
  for (int k = 1; k <= state.bombs.count; ++k)
    if (at(state.bombs, k).bombX == column && at(state.bombs, k).bombY == row) return false;
  return true;
}

}  // namespace

// Hundredths become milliseconds before the wrap: noon, 4,320,000 hundredths, starts the clock at
// 43,200,000 ms. The habits are copied, but the choices are held by reference and must outlive the
// player.
Player::Player(const Habits& habits, Choices& choices)
    : habits_(habits), choices_(choices), clockMs_(habits.startHundredths * 10 % dayMs) {}

TimeOfDay Player::reading() {
  // A slip stays on the clock, so later readings start from it. With slipOneIn 0, oneIn answers
  // without rolling, so switching a habit off also shifts which rolls the later choices get.
  if (choices_.oneIn(static_cast<std::uint32_t>(habits_.slipOneIn)))
    clockMs_ = (clockMs_ + 1 + choices_.below(9)) % dayMs;
  return timeOfDayAt(clockMs_ / 10);
}

// Walks the shares in turn, taking each off until the number falls below zero. With the default
// habits 72 becomes 12 after the arrows and -3 after fire, so it is a space; 99 is still 4 after
// every share and falls through to a function key. A share of 0 can't be hit, since the number is
// unchanged and not negative.
KeyPress Player::pick(int share) {
  share -= habits_.arrowPercent;
  if (share < 0) return any(choices_, arrows);
  share -= habits_.firePercent;
  if (share < 0) return pcKey::space;
  share -= habits_.letterPercent;
  if (share < 0) return any(choices_, letters);
  share -= habits_.namedPercent;
  if (share < 0) return any(choices_, named);
  share -= habits_.unnamedPercent;
  if (share < 0) return any(choices_, unnamed);
  share -= habits_.anyCodesPercent;
  if (share < 0) {
    const auto character = static_cast<std::uint8_t>(choices_.below(256));
    return KeyPress{character, static_cast<std::uint8_t>(choices_.below(256))};
  }
  return pcKey::function(1 + static_cast<int>(choices_.below(10)));
}

std::int64_t Player::upTo(int limitMs) {
  // below needs at least 1, so a limit of 0 is answered here and uses up no roll.
  return limitMs > 0 ? choices_.below(static_cast<std::uint32_t>(limitMs)) : 0;
}

KeyPress Player::playKey() {
  return pick(static_cast<int>(choices_.below(100)));
}

void Player::someKeys(KeyQueue& queue, int percent) {
  if (!choices_.percent(percent)) return;
  const int count =
      choices_.oneIn(static_cast<std::uint32_t>(habits_.burstOneIn)) ? 20 : 1 + choices_.below(2);
  for (int i = 0; i < count; ++i) pushKey(queue, playKey());
}

bool Player::lastGame() const {
  // The frame limit is asked first and overrides games, even games of -1. With games 4, the counts
  // 0 to 3 still go on, which gives four yeses before the no.
  if (habits_.lastFrame >= 0 && seam_.frames() >= habits_.lastFrame) return true;
  return habits_.games >= 0 && answersGiven_ >= habits_.games;
}

bool Player::act(const SeamCall& call, KeyQueue& queue) {
  if (call.poll) {
    seam_.polled();
    if (seam_.phase() == Phase::beforeStart) {
      // A restless hand is at the keys before the start pause too.
      if (habits_.course == Course::keys) someKeys(queue, habits_.pollKeysPercent);
      return false;
    }
    // Cleared before steer runs, so that the new game is steered afresh and its question gets a
    // newly composed answer.
    if (seam_.newGame()) {
      ending_ = false;
      answering_ = false;
    }
    steer(queue);
    return false;
  }
  seam_.waited(call.kind);
  switch (call.kind) {
    case WaitKind::startPause:
      return startPause(call.durationMs, queue);
    case WaitKind::framePause:
      framePause(call.durationMs);
      if (habits_.course == Course::keys) someKeys(queue, habits_.frameKeysPercent);
      return false;
    case WaitKind::flashFill:
      if (habits_.paced) clockMs_ = (clockMs_ + call.durationMs) % dayMs;
      someKeys(queue, habits_.flashKeysPercent);
      return false;
    case WaitKind::keyWait:
      // Moves the clock whether or not the habits are paced; by default 150 to 949 ms for each key
      // wait.
      clockMs_ = (clockMs_ + habits_.answerMs + upTo(habits_.answerLateMsMax)) % dayMs;
      type(queue);
      return true;
  }
  return false;
}

bool Player::startPause(int durationMs, KeyQueue& queue) {
  // One roll settles the case. By default 0 to 39 is the whole pause, 40 to 69 a few keys, 70 to
  // 84 a burst and 85 to 99 Shift alone.
  const int how = static_cast<int>(choices_.below(100));
  if (how < habits_.startWholePercent) {
    clockMs_ = (clockMs_ + durationMs) % dayMs;  // no key: the whole pause
    return false;
  }
  // A key cuts the pause short, so the clock moves by the time of the key and not by durationMs.
  clockMs_ = (clockMs_ + habits_.startKeyMs + upTo(habits_.startLateMsMax)) % dayMs;
  if (how < habits_.startWholePercent + habits_.startKeysPercent) {
    const int count =
        1 + static_cast<int>(choices_.below(static_cast<std::uint32_t>(habits_.startKeysMax)));
    for (int i = 0; i < count; ++i)
      pushKey(queue, i == 0 && habits_.startsRight ? pcKey::right : playKey());
  } else if (how <
             habits_.startWholePercent + habits_.startKeysPercent + habits_.startBurstPercent) {
    for (int i = 0; i < 18; ++i) pushKey(queue, playKey());  // the buffer overflows
  }  // else Shift alone: the pause ends and nothing is queued
  return true;
}

void Player::framePause(int durationMs) {
  if (choices_.oneIn(static_cast<std::uint32_t>(habits_.jumpOneIn))) {
    // A jump replaces the time outright, so the pause's length, lateness and stall are skipped.
    clockMs_ = static_cast<std::int64_t>(choices_.below(static_cast<std::uint32_t>(dayMs)));
    return;
  }
  if (habits_.paced) clockMs_ += durationMs;
  clockMs_ += upTo(habits_.lateMsMax);
  if (choices_.oneIn(static_cast<std::uint32_t>(habits_.stallOneIn)))
    clockMs_ += 1000 + choices_.below(4000);  // held by Pause
  // One wrap at the end covers all the additions above.
  clockMs_ %= dayMs;
}

void Player::steer(KeyQueue& queue) {
  const long frame = seam_.framesOfGame();
  // ending_ makes this happen once a game. Frame 0 is left out, so once lastFrame has passed, a
  // further game still runs a frame before it is sent up.
  if (!ending_ && frame > 0 &&
      ((habits_.gameFrames >= 0 && frame >= habits_.gameFrames) ||
       (habits_.lastFrame >= 0 && seam_.frames() >= habits_.lastFrame))) {
    // Up from anywhere near the middle reaches the top edge soon.
    pushKey(queue, pcKey::up);
    ending_ = true;
    return;
  }
  switch (habits_.course) {
    case Course::keys:
      someKeys(queue, habits_.pollKeysPercent);
      break;
    case Course::square:
      steerSquare(queue);
      break;
    case Course::clear:
      steerClear(queue);
      break;
  }
}

void Player::steerSquare(KeyQueue& queue) {
  const long frame = seam_.framesOfGame();
  const long side = habits_.sideFrames;
  if (ending_) return;
  // With 5 frames to a side, frame 5 turns up, 10 left, 15 down and 20 right again; a fireFrame of
  // 2 fires in frames 2, 7, 12. Frame 0 needs no turn. sideFrames must not be 0, and a fireFrame
  // of -1 matches no remainder.
  if (frame > 0 && frame % side == 0)
    pushKey(queue, turns[frame / side % 4]);
  else if (frame % side == habits_.fireFrame)
    pushKey(queue, pcKey::space);
}

void Player::steerClear(KeyQueue& queue) {
  if (queue.count > 0 || ending_) return;  // the frame takes what waits first
  if (choices_.oneIn(static_cast<std::uint32_t>(habits_.dieOneIn))) {
    ending_ = true;  // straight on into whatever lies ahead
    return;
  }
  const GameState& state = gameState();
  const Segment& head = segment(state, 1);
  int columnChange = 0, rowChange = 0;
  directionStep(state.direction, columnChange, rowChange);
  const bool aheadClear = clear(state, head.segmentX + columnChange, head.segmentY + rowChange);
  // The test for arrows below 100 keeps the roll's limit at 1 or more. With 60 for arrows the
  // share passed to pick is 60 to 99, which is past the arrow case.
  if (aheadClear && habits_.arrowPercent < 100 &&
      choices_.oneIn(static_cast<std::uint32_t>(habits_.otherKeyOneIn))) {
    // A key that steers nothing: the habits' keys past the arrows.
    pushKey(queue,
            pick(habits_.arrowPercent + static_cast<int>(choices_.below(static_cast<std::uint32_t>(
                                            100 - habits_.arrowPercent)))));
    return;
  }
  if (aheadClear && !choices_.oneIn(static_cast<std::uint32_t>(habits_.turnOneIn))) return;
  int choices[4] = {};
  int count = 0;
  // The present heading is among the four, so the key pressed may be the way the snake already
  // goes.
  for (int d = 0; d < 4; ++d) {
    directionStep(headings[d], columnChange, rowChange);
    if (clear(state, head.segmentX + columnChange, head.segmentY + rowChange)) choices[count++] = d;
  }
  // With no clear cell around the head nothing is pressed, and below is never asked for a number
  // out of 0.
  if (count > 0) pushKey(queue, arrows[choices[choices_.below(static_cast<std::uint32_t>(count))]]);
}

void Player::compose() {
  answerLength_ = answerNext_ = 0;
  auto add = [this](KeyPress press) {
    // Presses past the room are dropped. The longest answer is junkMax keys, Esc, four for the
    // double answer and two for the last, so a junkMax of up to 9 fits in 16; the default 5 needs
    // 12.
    if (answerLength_ < answerRoom) answer_[answerLength_++] = press;
  };
  const int junk =
      static_cast<int>(choices_.below(static_cast<std::uint32_t>(habits_.junkMax) + 1));
  for (int i = 0; i < junk; ++i) {
    if (choices_.percent(habits_.anyCodesPercent)) {
      const auto character = static_cast<std::uint8_t>(choices_.below(256));
      add(KeyPress{character, static_cast<std::uint8_t>(choices_.below(256))});
    } else {
      add(any(choices_, questionJunk));
    }
  }
  if (habits_.emptiesLine) add(pcKey::esc);  // the line emptied
  // lastGame comes first, so the quit roll is made only while games remain.
  const bool goOn = !lastGame() && !choices_.oneIn(static_cast<std::uint32_t>(habits_.quitOneIn));
  if (goOn && choices_.oneIn(static_cast<std::uint32_t>(habits_.twoAnswersOneIn))) {
    // Two answers on one line: "Redo from start", and the question again.
    for (KeyPress press : {yes, comma, yes, pcKey::enter}) add(press);
  }
  add(goOn ? yes : no);
  add(pcKey::enter);
}

void Player::type(KeyQueue& queue) {
  // Still answering with everything typed means the question was not settled by that line. It is
  // counted, and a whole new answer is composed below.
  if (answering_ && answerNext_ == answerLength_) ++answersRanOut_;
  if (!answering_ || answerNext_ == answerLength_) {
    answering_ = true;
    compose();
  }
  const int count =
      1 + static_cast<int>(choices_.below(static_cast<std::uint32_t>(habits_.typedAtOnce)));
  // Stops at the end of the answer even when more keys were rolled. An answer has at least two
  // presses, so each key wait pushes at least one.
  for (int i = 0; i < count && answerNext_ < answerLength_; ++i)
    pushKey(queue, answer_[answerNext_++]);
  // Counted when the last press is pushed, once per composed answer; a line with two answers and
  // its retry count as one. lastGame reads this for the next question.
  if (answerNext_ == answerLength_) ++answersGiven_;
}

}  // namespace snake40::player
