#pragma once

#include <array>
#include <string>

namespace dravik {

inline constexpr int lineCount = 3;
inline constexpr int deckSize = 33;
inline constexpr int highScoreCount = 12;

// A line is in range from 0 to lineTop; every game starts it at lineStart,
// with deathSkipsPerGame death skips and nominalSkipsPerGame nominal skips.
inline constexpr float lineTop = 40;
inline constexpr float lineStart = 20;
inline constexpr float deathSkipsPerGame = 3;
inline constexpr float nominalSkipsPerGame = 9;

// The two values of a card's sign.
inline constexpr float minusSign = 0;
inline constexpr float plusSign = 1;

struct HighScoreEntry {
    float score = 0;
    float gameNumber = 0;
};

// Everything the game keeps. Arrays are 0-based: line i, card k and
// high-score entry i sit at index i - 1, k and i - 1.
struct GameState {
    float gameNumber = 0;
    float score = 0;
    std::array<float, lineCount> lineValue{};
    float deathSkips = 0;
    float nominalSkips = 0;
    std::array<float, deckSize> cardUsed{};
    float usedCount = 0;
    float draw = 0;
    std::array<float, lineCount> cardSign{};
    std::array<float, lineCount> cardAmount{};
    std::array<std::string, lineCount> signText{};
    std::array<float, lineCount> lineRoom{};
    std::string answer;
    std::array<HighScoreEntry, highScoreCount> highScoreTable{};
    float place = 0;
};

}  // namespace dravik
