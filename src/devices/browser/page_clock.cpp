// page_clock.cpp -- the page's clock as players get it: the browser's local time
#include "devices/browser/page_clock.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "devices/browser/page_time.h"
#include "platform/clock.h"

namespace snake40 {

namespace {

// clang-format off
EM_JS(double, localOffsetMsAt, (double utcMs), {
  return -new Date(utcMs).getTimezoneOffset() * 60000;
});
// clang-format on

class LocalClock final : public PageClock {
 public:
  TimeOfDay timeOfDay() override {
    const auto utcMs = static_cast<std::int64_t>(std::floor(emscripten_date_now()));
    return timeOfDayAt(localHundredths(zone_, utcMs, [](std::int64_t ms) {
      return static_cast<std::int64_t>(localOffsetMsAt(static_cast<double>(ms)));
    }));
  }

 private:
  ZoneOffset zone_;
};

}  // namespace

std::unique_ptr<PageClock> openPageClock() {
  return std::make_unique<LocalClock>();
}

}  // namespace snake40
