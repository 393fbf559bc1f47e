/*
 * Drives one game step from the test thread. The step runs on a GameThread while the test answers
 * each input wait in turn, then blocks on a promise that the step's lambda fulfils once step
 * returns.
 */
#include "tests/support/run_step.h"

#include <future>
#include <stdexcept>
#include <string>

#include "tests/support/deadline.h"

namespace dravik::test {

void runStep(HostConsole& console, const std::function<void(Console&)>& step,
             const std::vector<AtWait>& atWaits) {
    std::promise<void> returned;
    auto done = returned.get_future();
    GameThread thread(console, [&](Console& c) {
        step(c);
        // This is skipped when step throws, so the wait below then reports that the step did not
        // return.
        returned.set_value();
    });
    for (std::size_t wait = 0; wait < atWaits.size(); ++wait) {
        if (!console.waitUntilWaitingForInput(deadline)) {
            throw std::runtime_error("the game did not come to wait " + std::to_string(wait + 1));
        }
        atWaits[wait](console);
    }
    if (done.wait_for(deadline) != std::future_status::ready) {
        throw std::runtime_error("the step did not return");
    }
}

}  // namespace dravik::test
