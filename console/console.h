// The game's one road to the outside world: the text screen, the keyboard,
// the clock, the random source, file 1 and the error box. Every call comes
// from the game's thread; the host that runs the console (the window, or a
// test) holds it as a HostConsole (console/host.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace dravik {

// Thrown out of the game's next wait once the console is stopping (the window
// closed, Ctrl+Break, a signal, No in the error box). The waits are reading an
// answer, a key wait, the error box and the bell's pause; between them the game
// runs on, so a step under way always completes. Only the game thread's entry
// catches it.
struct ConsoleStopped {};

class Console {
public:
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The fit rule (a new row first when the item would pass column 80), then
    // the text at the cursor.
    void printItem(std::string_view text);
    // The text at the cursor, wrapping at column 80; no fit rule.
    void printText(std::string_view text);
    // The next print starts at column 1 of the next row; a line end held at
    // column 80 counts as this one.
    void endLine();
    // 25 blank rows, the cursor at row 1, column 1.
    void clearScreen();
    // Waits for the typed line, edited as typed, and returns it after Enter and
    // its line end.
    std::string readAnswer();
    // Waits for the next key press; takes nothing from the keyboard queue.
    void waitKey();

    // Seconds since local midnight, rounded to a tick of 1/18.2 s: a single
    // held in a double.
    double clockSeconds();
    // Takes the upper 32 bits of the double; keeps the state's low 8 bits.
    void reseedRandom(double seed);
    // A multiple of 2^-24 in [0, 1).
    float nextRandom();

    // File 1, named relative to the program's folder. `line` is the game's
    // statement number, shown in the error box. A failing call shows the
    // error box: Yes abandons just that call, No stops the console.
    // For reading and writing, else reading only, else writing only; created
    // empty if missing.
    void openFile(std::string_view name, int line);
    // The 4 little-endian bytes at 1-based position p; bytes past the end read
    // as zero. `into` stays as it was when the read fails.
    void readAt(int position, float& into, int line);
    // Writes the 4 bytes at once, extending the file as needed.
    void writeAt(int position, float value, int line);
    // Nothing when file 1 is not open.
    void closeFile();

protected:
    struct Impl;
    explicit Console(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The text of a number: a blank (zero or more) or a minus, then the digits,
// with no point for a whole value; exponent form from 10,000,000 on.
std::string numberText(float value);

}  // namespace dravik
