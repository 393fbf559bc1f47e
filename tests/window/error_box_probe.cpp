// The window program around a game that reads file 1 before every prompt
// without opening it, so each turn shows the error box ("Bad file name or
// number") before it asks.
#include "console/window/program.h"

int main() {
    return dravik::runInWindow([](dravik::Console& console) {
        for (;;) {
            float value = 0;
            console.readAt(1, value, 20);
            console.printText("accept(y/n)");
            console.printText("? ");
            console.printItem(console.readAnswer());
            console.endLine();
        }
    });
}
