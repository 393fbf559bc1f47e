// The deck: properties that only a faithful copy of the 33 cards has.
#include <gtest/gtest.h>

#include <vector>

#include "game/card_table.h"

namespace dravik {
namespace {

// Each change on every card has minusSign or plusSign as its sign and an amount from 0 to 15.
TEST(CardTable, SignsAreMinusOrPlusAndAmountsAtMostFifteen) {
    for (const Card& card : cardTable) {
        for (const LineChange& change : card.line) {
            EXPECT_TRUE(change.sign == minusSign || change.sign == plusSign);
            EXPECT_GE(change.amount, 0);
            EXPECT_LE(change.amount, 15);
        }
    }
}

TEST(CardTable, CardsSixAndThirteenMakeTheSameChange) {
    for (int i = 0; i < lineCount; ++i) {
        EXPECT_EQ(cardTable[6].line[i].sign, cardTable[13].line[i].sign);
        EXPECT_EQ(cardTable[6].line[i].amount, cardTable[13].line[i].amount);
    }
}

// An amount of 0 still carries a sign, so zeros are counted by sign. The 6 plus zeros fall on 4
// cards and the 8 minus zeros on 5, so some cards hold more than one zero of one sign. No card
// appears in both lists.
TEST(CardTable, FourteenZeroAmountsKeepTheirSigns) {
    std::vector<int> plusZeroCards;
    std::vector<int> minusZeroCards;
    int plusZeros = 0;
    int minusZeros = 0;
    for (int k = 0; k < deckSize; ++k) {
        bool plusZero = false;
        bool minusZero = false;
        for (const LineChange& change : cardTable[k].line) {
            if (change.amount != 0) continue;
            (change.sign == plusSign ? plusZeros : minusZeros) += 1;
            (change.sign == plusSign ? plusZero : minusZero) = true;
        }
        if (plusZero) plusZeroCards.push_back(k);
        if (minusZero) minusZeroCards.push_back(k);
    }
    EXPECT_EQ(plusZeros, 6);
    EXPECT_EQ(minusZeros, 8);
    EXPECT_EQ(plusZeroCards, (std::vector<int>{14, 15, 20, 21}));
    EXPECT_EQ(minusZeroCards, (std::vector<int>{24, 27, 30, 31, 32}));
}

TEST(CardTable, PlusCountsAndSignedSumsPerLine) {
    const int expectedPlus[lineCount] = {21, 20, 17};
    const float expectedSum[lineCount] = {65, 4, -10};
    for (int i = 0; i < lineCount; ++i) {
        int plusCount = 0;
        float sum = 0;
        for (const Card& card : cardTable) {
            const LineChange& change = card.line[i];
            if (change.sign == plusSign) ++plusCount;
            sum += change.sign == plusSign ? change.amount : -change.amount;
        }
        EXPECT_EQ(plusCount, expectedPlus[i]) << "line " << i + 1;
        EXPECT_EQ(sum, expectedSum[i]) << "line " << i + 1;
    }
}

}  // namespace
}  // namespace dravik
