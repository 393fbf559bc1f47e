// Tables of cases run with TEST_P: each case has a `name` that says what it
// tests, and is a test of its own in ctest under that name. Needs GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace dravik::test {

// A case's description as a test name: every character but letters and
// digits becomes '_'.
inline std::string caseName(std::string_view description) {
    std::string name;
    for (const char ch : description) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases with a `name`:
//   INSTANTIATE_TEST_SUITE_P(Suite, Test, ::testing::ValuesIn(cases), test::CaseName());
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return caseName(info.param.name);
    }
};

// Prints a case as its name, where GoogleTest shows the parameter of a test
// (its failures, the list of tests). A file of such tables takes it in with
//   using test::operator<<;
// so that GoogleTest finds it beside the cases.
template <class Case>
requires requires(const Case& c) { std::string_view{c.name}; }
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

}  // namespace dravik::test
