#include "console/host.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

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
          programFolder(std::move(parts.programFolder)),
          fileAccess(std::move(parts.fileAccess)) {}

    // Only the game's waits call this: between them the game runs on.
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

    void endAnswer() {
        editor.reset();
        screen.setCursorVisible(false);
    }

    bool isStopped() const {
        const Lock lock(mutex);
        return stopped;
    }

    void beforeFileAccess() const {
        if (fileAccess) fileAccess();
    }

    // Shows the error box for a failed file operation, a wait of its own:
    // Yes returns, No stops. Once stopping, no box is shown.
    void fail(int number, int line) {
        if (isStopped()) throw ConsoleStopped{};
        const ErrorReport report{number, line, std::string(fileErrorMessage(number))};
        if (errorBox && errorBox(report)) return;
        stop();
        throw ConsoleStopped{};
    }

    const std::function<double()> clock;
    const std::function<bool(const ErrorReport&)> errorBox;
    const std::filesystem::path programFolder;
    const std::function<void()> fileAccess;

    // Guards everything below except `file`, which only the game thread uses.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    TextScreen screen;
    Keyboard keyboard;
    RandomSource random;
    bool stopped = false;
    Waiting waiting = Waiting::None;
    // The answer being read, while readAnswer runs. A key that comes while the
    // game waits for one is edited in at once by the thread that brings it, so
    // its echo needs no hand-over to the game's thread: only the steps that
    // end the wait (Enter, the bell's pause) wake the game.
    std::optional<LineEditor> editor;
    std::optional<LineEditor::Step> handedStep;
    std::shared_ptr<const std::function<void()>> listener;

    ByteFile file;
};

Console::Console(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Console::~Console() = default;

HostConsole::HostConsole(ConsoleParts parts) : Console(std::make_unique<Impl>(std::move(parts))) {}

HostConsole::~HostConsole() = default;

void Console::printItem(std::string_view text) {
    Lock lock(impl_->mutex);
    impl_->screen.printItem(text);
    impl_->announce(lock);
}

void Console::printText(std::string_view text) {
    Lock lock(impl_->mutex);
    impl_->screen.printText(text);
    impl_->announce(lock);
}

void Console::endLine() {
    Lock lock(impl_->mutex);
    impl_->screen.endLine();
    impl_->announce(lock);
}

void Console::clearScreen() {
    Lock lock(impl_->mutex);
    impl_->screen.clear();
    impl_->announce(lock);
}

std::string Console::readAnswer() {
    auto& impl = *impl_;
    Lock lock(impl.mutex);
    impl.throwIfStopped();
    impl.screen.setCursorVisible(true);
    impl.editor.emplace(impl.screen);
    for (;;) {
        impl.announce(lock);
        while (!impl.stopped && impl.keyboard.empty() && !impl.handedStep) {
            impl.block(lock, Impl::Waiting::Answer);
        }
        impl.waiting = Impl::Waiting::None;
        if (impl.stopped) {
            impl.handedStep.reset();
            impl.endAnswer();
            throw ConsoleStopped{};
        }
        const LineEditor::Step step = impl.handedStep
                                          ? *std::exchange(impl.handedStep, std::nullopt)
                                          : impl.editor->press(*impl.keyboard.pop());
        if (step == LineEditor::Step::Done) break;
        if (step == LineEditor::Step::Pause) {
            impl.announce(lock);
            impl.changed.wait_for(lock, std::chrono::milliseconds(250),
                                  [&] { return impl.stopped; });
        }
    }
    std::string answer = impl.editor->answer();
    impl.endAnswer();
    impl.announce(lock);
    return answer;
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
    // A key that came before the stop has ended the wait: the game takes its
    // step and stops at its next wait, as with Ctrl+Break, whose Ctrl comes first.
    if (impl.keyboard.presses() == pressesBefore) throw ConsoleStopped{};
}

double Console::clockSeconds() { return impl_->clock(); }

void Console::reseedRandom(double seed) {
    const Lock lock(impl_->mutex);
    impl_->random.reseed(seed);
}

float Console::nextRandom() {
    const Lock lock(impl_->mutex);
    return impl_->random.next();
}

void Console::openFile(std::string_view name, int line) {
    std::string reason;
    const auto folder =
        impl_->programFolder.empty() ? executableFolder(reason) : impl_->programFolder;
    const int error = folder ? impl_->file.open(*folder / name) : pathNotFound;
    if (error) impl_->fail(error, line);
}

void Console::readAt(int position, float& into, int line) {
    impl_->beforeFileAccess();
    if (const int error = impl_->file.read(position, into)) impl_->fail(error, line);
}

void Console::writeAt(int position, float value, int line) {
    impl_->beforeFileAccess();
    if (const int error = impl_->file.write(position, value)) impl_->fail(error, line);
}

void Console::closeFile() { impl_->file.close(); }

void HostConsole::keyDown() {
    const Lock lock(impl_->mutex);
    impl_->keyboard.press();
    if (impl_->waiting != Impl::Waiting::Key) return;
    impl_->waiting = Impl::Waiting::None;
    impl_->changed.notify_all();
}

void HostConsole::queueKey(Key key) {
    auto& impl = *impl_;
    Lock lock(impl.mutex);
    // Waiting for an answer means the queue is empty: the key goes in at once.
    if (impl.waiting == Impl::Waiting::Answer) {
        const LineEditor::Step step = impl.editor->press(key);
        if (step != LineEditor::Step::More) {
            impl.handedStep = step;
            impl.waiting = Impl::Waiting::None;
            impl.changed.notify_all();
        }
        impl.announce(lock);
        return;
    }
    impl.keyboard.push(key);
}

void HostConsole::stop() { impl_->stop(); }

bool HostConsole::stopping() const {
    const Lock lock(impl_->mutex);
    return impl_->stopped;
}

ScreenView HostConsole::screen() const {
    const Lock lock(impl_->mutex);
    return impl_->screen.view();
}

bool HostConsole::takeScreenChanges(ScreenView& view, std::bitset<screenCells>& changed) {
    const Lock lock(impl_->mutex);
    return impl_->screen.takeChanges(view, changed);
}

void HostConsole::setScreenListener(std::function<void()> listener) {
    auto shared =
        listener ? std::make_shared<const std::function<void()>>(std::move(listener)) : nullptr;
    const Lock lock(impl_->mutex);
    impl_->listener = std::move(shared);
}

bool HostConsole::waitUntilWaitingForInput(std::chrono::milliseconds timeout) const {
    auto& impl = *impl_;
    Lock lock(impl.mutex);
    impl.changed.wait_for(lock, timeout,
                          [&] { return impl.waiting != Impl::Waiting::None || impl.stopped; });
    return impl.waiting != Impl::Waiting::None;
}

std::uint32_t HostConsole::randomState() const {
    const Lock lock(impl_->mutex);
    return impl_->random.state();
}

struct GameThread::Impl {
    explicit Impl(HostConsole& c) : console(c) {}

    HostConsole& console;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::thread thread;
};

GameThread::GameThread(HostConsole& console, std::function<void(Console&)> game)
    : impl_(std::make_unique<Impl>(console)) {
    impl_->thread = std::thread([impl = impl_.get(), game = std::move(game)] {
        try {
            game(impl->console);
        } catch (const ConsoleStopped&) {
            // The console stopped: the game thread ends quietly.
        }
        const Lock lock(impl->mutex);
        impl->finished = true;
        impl->ended.notify_all();
    });
}

GameThread::~GameThread() { join(); }

void GameThread::join() {
    impl_->console.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

bool GameThread::joinWithin(std::chrono::milliseconds limit) {
    impl_->console.stop();
    {
        Lock lock(impl_->mutex);
        if (!impl_->ended.wait_for(lock, limit, [this] { return impl_->finished; })) return false;
    }
    if (impl_->thread.joinable()) impl_->thread.join();
    return true;
}

}  // namespace dravik
