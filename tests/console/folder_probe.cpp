// A stand-in for the program, run from a copy whose folder a test moves. It
// prints the executable's folder; then for each line on its input it opens
// "hiscore.dat" through a console left to find that folder, writes 1 at
// position 4, closes it, and prints the error boxes shown and the folder again.
#include <unistd.h>

#include <iostream>
#include <string>

#include "console/host.h"

int main() {
    using namespace dravik;
    // Whatever folder it works in, the executable's folder must come out the same.
    if (chdir("/") != 0) return 1;
    std::string boxes;
    HostConsole console{ConsoleParts{.errorBox = [&](const ErrorReport& report) {
        boxes += ' ' + std::to_string(report.number);
        return true;
    }}};
    const auto printFolder = [] {
        std::string error;
        const auto folder = executableFolder(error);
        std::cout << (folder ? folder->string() : "not found: " + error) << std::endl;
    };
    printFolder();
    for (std::string command; std::getline(std::cin, command);) {
        boxes = "boxes:";
        console.openFile("hiscore.dat", 10);
        console.writeAt(4, 1.0f, 11);
        console.closeFile();
        std::cout << boxes << '\n';
        printFolder();
    }
}
