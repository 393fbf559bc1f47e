#include "console/line_editor.h"

#include <array>

#include "console/utf8.h"

namespace dravik {

namespace {

using keyCode::backspace;
using keyCode::bell;
using keyCode::enter;
using keyCode::tab;
constexpr std::size_t tabWidth = 8;

constexpr std::array<char32_t, 32> controlGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

bool dropped(char32_t code) {
    return code == 10 || code == 11 || code == 12 || (code >= 28 && code <= 31);
}

}  // namespace

char32_t echoGlyph(char32_t code) {
    if (code < controlGlyphs.size()) return controlGlyphs[code];
    if (code == 127) return U'\u2302';
    return code;
}

LineEditor::LineEditor(TextScreen& screen)
    : screen_(screen), start_(screen.position()), startScrolls_(screen.scrolls()) {
    typed_.reserve(maxLength);
}

LineEditor::Step LineEditor::press(Key key) {
    if (key.kind == Key::Kind::Extended) return Step::More;
    const char32_t code = key.code;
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
    if (code == U',' && !quoted()) return Step::More;
    if (code == tab) {
        for (auto blanks = tabWidth - typed_.size() % tabWidth; blanks > 0; --blanks) type(U' ');
        return Step::More;
    }
    type(code);
    return Step::More;
}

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
