// window_pads.cpp -- the game controllers plugged in, through SDL's standard layouts
#include "devices/window/window_pads.h"

namespace snake40 {

GamePads::GamePads(const Sdl& sdl) : sdl_(sdl) {
  sdl_.SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  // Without pads the game plays on: a keyboard is all it needs.
  started_ = sdl_.SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

GamePads::~GamePads() {
  if (!started_) return;
  for (Pad& pad : pads_)
    if (pad.controller != nullptr) sdl_.SDL_GameControllerClose(pad.controller);
  sdl_.SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamePads::update() {
  if (started_) sdl_.SDL_GameControllerUpdate();
}

GamePads::Pad* GamePads::find(SDL_JoystickID id) {
  for (Pad& pad : pads_)
    if (pad.controller != nullptr && pad.id == id) return &pad;
  return nullptr;
}

bool GamePads::take(const SDL_Event& event, std::int64_t nowMs, PadDoings& out) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // which: the pad's index among the joysticks, to open it by
      for (Pad& pad : pads_) {
        if (pad.controller != nullptr) continue;
        SDL_GameController* controller = sdl_.SDL_GameControllerOpen(event.cdevice.which);
        if (controller == nullptr) break;
        const SDL_JoystickID id =
            sdl_.SDL_JoystickInstanceID(sdl_.SDL_GameControllerGetJoystick(controller));
        if (find(id) != nullptr) {  // told twice of one pad: it is open already
          sdl_.SDL_GameControllerClose(controller);
          break;
        }
        pad = Pad{controller, id, PadState{}};
        break;
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      // which: the pad's instance id; what it held is let go with it
      if (Pad* pad = find(event.cdevice.which)) {
        sdl_.SDL_GameControllerClose(pad->controller);
        *pad = Pad{};
      }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = find(event.cbutton.which))
        padButton(pad->state, static_cast<SDL_GameControllerButton>(event.cbutton.button),
                  event.type == SDL_CONTROLLERBUTTONDOWN, nowMs, out);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = find(event.caxis.which))
        padAxis(pad->state, static_cast<SDL_GameControllerAxis>(event.caxis.axis),
                event.caxis.value, out);
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_JOYBATTERYUPDATED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
      return true;  // the same pads as the joysticks SDL reads them from
    default:
      return false;
  }
}

void GamePads::repeats(std::int64_t nowMs, PadDoings& out) {
  for (Pad& pad : pads_)
    if (pad.controller != nullptr) padRepeats(pad.state, nowMs, out);
}

void GamePads::stopRepeats() {
  for (Pad& pad : pads_) padStopRepeat(pad.state);
}

int GamePads::open() const {
  int count = 0;
  for (const Pad& pad : pads_)
    if (pad.controller != nullptr) ++count;
  return count;
}

}  // namespace snake40
