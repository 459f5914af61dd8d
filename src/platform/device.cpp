// device.cpp -- the keyboard buffer and the attached device
#include "platform/device.h"

#include "platform/machine.h"

namespace snake40 {

// What every frame runs is marked hot, to lie with the rest of the frame (game.cpp).
[[gnu::hot]] bool pushKey(KeyQueue& queue, KeyPress press) {
  if (queue.count >= keyQueueRoom) return false;
  queue.presses[(queue.first + queue.count) % keyQueueRoom] = press;
  ++queue.count;
  return true;
}

[[gnu::hot]] bool popKey(KeyQueue& queue, KeyPress& press) {
  if (queue.count == 0) return false;
  press = queue.presses[queue.first];
  queue.first = (queue.first + 1) % keyQueueRoom;
  --queue.count;
  return true;
}

namespace {
Device* theDevice = nullptr;
KeyQueue theQueue;
}  // namespace

void attachDevice(Device& device) {
  theDevice = &device;
}

[[gnu::hot]] Device& attachedDevice() {
  if (theDevice == nullptr) throw PlatformError("no device is attached");
  return *theDevice;
}

KeyQueue& keyQueue() {
  return theQueue;
}

}  // namespace snake40
