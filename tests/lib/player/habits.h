// habits.h -- what the made-up player does, as one plain record
//
// Every share is out of a hundred and every "one in" is a chance per
// occasion (0: never). One player acts on these for every test, fuzzer,
// soak and benchmark; a source of choice decides each roll.
#pragma once

#include <cstdint>

namespace snake40::player {

// How the player steers in play.
enum class Course {
  keys,    // keys of play at random moments, as a restless hand gives them
  square,  // round a square, a turn every sideFrames frames, firing on the way
  clear,   // away from the edges and the bombs, looking at the field
};

struct Habits {
  // In play.
  Course course = Course::keys;
  int pollKeysPercent = 8;    // keys arrive by a frame's key poll
  int frameKeysPercent = 30;  // ... during a frame pause
  int flashKeysPercent = 3;   // ... during the game-over flash
  int burstOneIn = 25;        // the keys come as a burst of 20, past the queue's room
  int sideFrames = 5;         // square: frames to a side
  int fireFrame = 2;          // square: fires in this frame of each side (-1: never)
  int otherKeyOneIn = 12;     // clear: a key that steers nothing, when the way ahead is free
  int turnOneIn = 6;          // clear: turns although the way ahead is free
  int dieOneIn = 4000;        // clear: lets the snake run into whatever lies ahead
  long gameFrames = -1;       // a game is steered into the top edge after this many frames
  // What a key of play is: these shares, the rest function keys F1 to F10.
  int arrowPercent = 60;
  int firePercent = 15;
  int letterPercent = 10;   // typed characters, Cyrillic among them
  int namedPercent = 0;     // keys a script names that steer nothing: Enter, Esc, Ins...
  int unnamedPercent = 10;  // keys no script names, a control character, a press with no text
  int anyCodesPercent = 0;  // any pair of codes at all

  // The start pause: the whole of it, a few keys, a burst, or Shift alone (the rest).
  int startWholePercent = 40;
  int startKeysPercent = 30;
  int startBurstPercent = 15;
  bool startsRight = false;   // the first key of play is Right, not a key of play
  int startKeysMax = 3;       // 1 to this many keys
  int startKeyMs = 0;         // the key comes this long into the pause,
  int startLateMsMax = 3000;  // and up to this much later (exclusive)

  // The question.
  int games = 4;            // answered "д" this many times, then "н" (-1: always "д")
  long lastFrame = -1;      // ... or, once this many frames have run, the game is ended and "н"
  int junkMax = 5;          // up to this many keys typed and edited before the answer
  bool emptiesLine = true;  // Esc empties the line before the answer
  int twoAnswersOneIn = 4;  // "д,д" on one line first: "Redo from start"
  int quitOneIn = 0;        // "н" before the games run out
  int typedAtOnce = 3;      // 1 to this many keys at each key wait, as fast typing gives them

  // The clock.
  std::int64_t startHundredths = 12 * 360000;  // noon
  bool paced = true;                           // a wait moves the clock on by its length
  int lateMsMax = 3;                           // each frame pause ends up to this late (exclusive)
  int stallOneIn = 150;                        // a frame pause held by the Pause key for 1 to 5 s
  int jumpOneIn = 0;                           // the clock set anywhere in the day at a frame pause
  int slipOneIn = 20;                          // a reading comes 1 to 9 ms after the one before
  int answerMs = 150;         // a key at the question comes this long after the last,
  int answerLateMsMax = 800;  // and up to this much later (exclusive)
};

// A restless person on a real machine: the habits above.
inline Habits restless() {
  return Habits{};
}

// A machine that keeps exact time: 100 ms a frame, no drift, no stalls.
inline Habits steadyClock(Habits habits) {
  habits.lateMsMax = 0;
  habits.stallOneIn = 0;
  habits.jumpOneIn = 0;
  habits.slipOneIn = 0;
  return habits;
}

// A long run of games: every question answered "д", one key at a time, and
// a start pause that a key ends takes one key, Right (the first key of
// play), startKeyMs into it on the dot.
inline Habits longRun(Habits habits) {
  habits.startsRight = true;
  habits.startKeysMax = 1;
  habits.startLateMsMax = 0;
  habits.games = -1;
  habits.typedAtOnce = 1;
  return habits;
}

// A player who presses nothing but the answer: Esc, then "д" or "н" and Enter.
inline Habits noKeys(Habits habits) {
  habits.course = Course::keys;
  habits.pollKeysPercent = habits.frameKeysPercent = habits.flashKeysPercent = 0;
  habits.startWholePercent = 100;
  habits.junkMax = 0;
  habits.twoAnswersOneIn = 0;
  habits.quitOneIn = 0;
  return habits;
}

}  // namespace snake40::player
