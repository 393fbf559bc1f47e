/*
 * Edits one answer: press applies each key to the typed text and its echo on the screen, and tells
 * the reader to go on, pause or finish, after which answer gives the value. A value that begins
 * with a quote may hold commas and takes no more keys after its closing quote.
 */
#include "console/line_editor.h"

#include "console/control_glyphs.h"
#include "console/utf8.h"

namespace dravik {

namespace {

using keyCode::backspace;
using keyCode::bell;
using keyCode::enter;
using keyCode::tab;
constexpr std::size_t tabWidth = 8;

// Line feed, vertical tab, form feed and codes 28 to 31 are ignored and not echoed.
bool dropped(char32_t code) {
    return code == 10 || code == 11 || code == 12 || (code >= 28 && code <= 31);
}

}  // namespace

// The start position and scroll count are kept so that eraseLast can find the answer's first cell
// after the screen scrolled.
LineEditor::LineEditor(TextScreen& screen)
    : screen_(screen), start_(screen.position()), startScrolls_(screen.scrolls()) {
    typed_.reserve(maxLength);
}

LineEditor::Step LineEditor::press(Key key) {
    if (key.kind == Key::Kind::Extended) return Step::More;
    const char32_t code = key.code;
    // Enter is checked before the closed test, so a closed quoted value can still be finished.
    if (code == enter) {
        screen_.endLine();
        return Step::Done;
    }
    // After the closing quote every key but Enter is refused, Backspace too.
    if (closed()) return Step::More;
    if (code == backspace) {
        if (!typed_.empty()) eraseLast();
        return Step::More;
    }
    if (code == bell) return Step::Pause;
    if (dropped(code)) return Step::More;
    // An unquoted value never takes a comma; it is refused without echo.
    if (code == U',' && !quoted()) return Step::More;
    if (code == tab) {
        // Pads to the next multiple of 8: with 3 typed, 5 blanks; with 8 typed, a full 8. Each
        // blank goes through type, so the 255 limit still holds.
        for (auto blanks = tabWidth - typed_.size() % tabWidth; blanks > 0; --blanks) type(U' ');
        return Step::More;
    }
    type(code);
    return Step::More;
}

// For "ab"c the value is ab; with no closing quote, find gives npos and substr keeps the rest.
std::string LineEditor::answer() const {
    std::u32string_view value = typed_;
    if (quoted()) {
        value.remove_prefix(1);
        value = value.substr(0, value.find(U'"'));
    }
    return utf8::encode(value);
}

bool LineEditor::quoted() const { return !typed_.empty() && typed_.front() == U'"'; }

bool LineEditor::closed() const {
    return quoted() && typed_.find(U'"', 1) != std::u32string::npos;
}

void LineEditor::type(char32_t code) {
    // At 255 characters further keys are dropped silently, with no echo.
    if (typed_.size() == maxLength) return;
    typed_ += code;
    screen_.put(echoGlyph(code));
}

// Blanks the whole answer and prints it again from where it began; that place
// has moved up by every row the screen scrolled since.
void LineEditor::eraseLast() {
    TextScreen::Position from = start_;
    from.row -= static_cast<int>(screen_.scrolls() - startScrolls_);
    screen_.setPosition(from);
    for (std::size_t i = 0; i < typed_.size(); ++i) screen_.put(U' ');
    typed_.pop_back();
    screen_.setPosition(from);
    for (char32_t code : typed_) screen_.put(echoGlyph(code));
}

}  // namespace dravik
