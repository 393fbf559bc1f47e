#include "console/console.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/byte_file.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/random_source.h"
#include "console/text_screen.h"

namespace dravik {

using Lock = std::unique_lock<std::mutex>;

struct Console::Impl {
    // What the game thread is blocked in, with nothing left to act on.
    enum class Waiting { None, Answer, Key };

    explicit Impl(ConsoleParts parts)
        : clock(parts.clock ? std::move(parts.clock) : localClockSeconds),
          errorBox(std::move(parts.errorBox)),
          programFolder(std::move(parts.programFolder)) {}

    void throwIfStopped() const {
        if (stopped) throw ConsoleStopped{};
    }

    // Tells the listener about screen changes, outside the lock.
    void announce(Lock& lock) {
        if (!screen.takeNotice() || !listener) return;
        const auto call = listener;
        lock.unlock();
        (*call)();
        lock.lock();
    }

    // Blocks the game thread until something may have changed.
    void block(Lock& lock, Waiting what) {
        waiting = what;
        changed.notify_all();
        changed.wait(lock);
    }

    void stop() {
        const Lock lock(mutex);
        stopped = true;
        waiting = Waiting::None;
        changed.notify_all();
    }

    void checkNotStopped() const {
        const Lock lock(mutex);
        throwIfStopped();
    }

    // Shows the error box for a failed file operation; Yes returns, No stops.
    void fail(int number, int line) {
        const ErrorReport report{number, line, std::string(fileErrorMessage(number))};
        if (errorBox && errorBox(report)) return;
        stop();
        throw ConsoleStopped{};
    }

    const std::function<double()> clock;
    const std::function<bool(const ErrorReport&)> errorBox;
    const std::filesystem::path programFolder;

    // Guards everything below except `file`, which only the game thread uses.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    TextScreen screen;
    Keyboard keyboard;
    RandomSource random;
    bool stopped = false;
    Waiting waiting = Waiting::None;
    std::shared_ptr<const std::function<void()>> listener;

    ByteFile file;
};

Console::Console(ConsoleParts parts) : impl_(std::make_unique<Impl>(std::move(parts))) {}

Console::~Console() = default;

void Console::printItem(std::string_view text) {
    Lock lock(impl_->mutex);
    impl_->throwIfStopped();
    impl_->screen.printItem(text);
    impl_->announce(lock);
}

void Console::printText(std::string_view text) {
    Lock lock(impl_->mutex);
    impl_->throwIfStopped();
    impl_->screen.printText(text);
    impl_->announce(lock);
}

void Console::endLine() {
    Lock lock(impl_->mutex);
    impl_->throwIfStopped();
    impl_->screen.endLine();
    impl_->announce(lock);
}

void Console::clearScreen() {
    Lock lock(impl_->mutex);
    impl_->throwIfStopped();
    impl_->screen.clear();
    impl_->announce(lock);
}

std::string Console::readAnswer() {
    auto& impl = *impl_;
    Lock lock(impl.mutex);
    impl.throwIfStopped();
    impl.screen.setCursorVisible(true);
    LineEditor editor(impl.screen);
    for (;;) {
        impl.announce(lock);
        while (!impl.stopped && impl.keyboard.empty()) impl.block(lock, Impl::Waiting::Answer);
        impl.waiting = Impl::Waiting::None;
        if (impl.stopped) {
            impl.screen.setCursorVisible(false);
            throw ConsoleStopped{};
        }
        const LineEditor::Step step = editor.press(*impl.keyboard.pop());
        if (step == LineEditor::Step::Done) break;
        if (step == LineEditor::Step::Pause) {
            impl.announce(lock);
            impl.changed.wait_for(lock, std::chrono::milliseconds(250), [&] { return impl.stopped; });
        }
    }
    impl.screen.setCursorVisible(false);
    impl.announce(lock);
    return editor.answer();
}

void Console::waitKey() {
    auto& impl = *impl_;
    Lock lock(impl.mutex);
    impl.throwIfStopped();
    const auto pressesBefore = impl.keyboard.presses();
    while (!impl.stopped && impl.keyboard.presses() == pressesBefore) {
        impl.block(lock, Impl::Waiting::Key);
    }
    impl.waiting = Impl::Waiting::None;
    impl.throwIfStopped();
}

double Console::clockSeconds() {
    impl_->checkNotStopped();
    return impl_->clock();
}

void Console::reseedRandom(double seed) {
    const Lock lock(impl_->mutex);
    impl_->throwIfStopped();
    impl_->random.reseed(seed);
}

float Console::nextRandom() {
    const Lock lock(impl_->mutex);
    impl_->throwIfStopped();
    return impl_->random.next();
}

void Console::openFile(std::string_view name, int line) {
    impl_->checkNotStopped();
    std::string reason;
    const auto folder =
        impl_->programFolder.empty() ? executableFolder(reason) : impl_->programFolder;
    const int error = folder ? impl_->file.open(*folder / name) : pathNotFound;
    if (error) impl_->fail(error, line);
}

void Console::readAt(int position, float& into, int line) {
    impl_->checkNotStopped();
    if (const int error = impl_->file.read(position, into)) impl_->fail(error, line);
}

void Console::writeAt(int position, float value, int line) {
    impl_->checkNotStopped();
    if (const int error = impl_->file.write(position, value)) impl_->fail(error, line);
}

void Console::closeFile() {
    impl_->checkNotStopped();
    impl_->file.close();
}

void Console::keyDown() {
    const Lock lock(impl_->mutex);
    impl_->keyboard.press();
    if (impl_->waiting == Impl::Waiting::Key) impl_->waiting = Impl::Waiting::None;
    impl_->changed.notify_all();
}

void Console::queueKey(Key key) {
    const Lock lock(impl_->mutex);
    if (!impl_->keyboard.push(key)) return;
    if (impl_->waiting == Impl::Waiting::Answer) impl_->waiting = Impl::Waiting::None;
    impl_->changed.notify_all();
}

void Console::stop() { impl_->stop(); }

bool Console::stopping() const {
    const Lock lock(impl_->mutex);
    return impl_->stopped;
}

ScreenView Console::screen() const {
    const Lock lock(impl_->mutex);
    return impl_->screen.view();
}

bool Console::takeScreenChanges(ScreenView& view, std::bitset<screenCells>& changed) {
    const Lock lock(impl_->mutex);
    return impl_->screen.takeChanges(view, changed);
}

void Console::setScreenListener(std::function<void()> listener) {
    auto shared =
        listener ? std::make_shared<const std::function<void()>>(std::move(listener)) : nullptr;
    const Lock lock(impl_->mutex);
    impl_->listener = std::move(shared);
}

bool Console::waitUntilWaitingForInput(std::chrono::milliseconds timeout) const {
    auto& impl = *impl_;
    Lock lock(impl.mutex);
    impl.changed.wait_for(lock, timeout,
                          [&] { return impl.waiting != Impl::Waiting::None || impl.stopped; });
    return impl.waiting != Impl::Waiting::None;
}

std::uint32_t Console::randomState() const {
    const Lock lock(impl_->mutex);
    return impl_->random.state();
}

struct GameThread::Impl {
    Console& console;
    std::thread thread;
};

GameThread::GameThread(Console& console, std::function<void(Console&)> game)
    : impl_(std::make_unique<Impl>(Impl{console, {}})) {
    impl_->thread = std::thread([&console, game = std::move(game)] {
        try {
            game(console);
        } catch (const ConsoleStopped&) {
            // The console stopped: the game thread ends quietly.
        }
    });
}

GameThread::~GameThread() { join(); }

void GameThread::join() {
    impl_->console.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace dravik
