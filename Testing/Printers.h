#pragma once
// Every test program compares plain values, and a failed comparison prints
// both sides. The printer of each of these types is compiled once, in the
// test library, instead of again in every test file that compares one: the
// copies were a sizeable part of the code each test file generated. Test
// programs include this header before anything else (cmake/VekTargets.cmake).
#include <gtest/gtest-printers.h>

#include <cstddef>
#include <string>
#include <vector>

namespace testing {

extern template std::string PrintToString<int>(const int&);
extern template std::string PrintToString<unsigned>(const unsigned&);
extern template std::string PrintToString<long>(const long&);
extern template std::string PrintToString<unsigned long>(const unsigned long&);
extern template std::string PrintToString<long long>(const long long&);
extern template std::string PrintToString<unsigned char>(const unsigned char&);
extern template std::string PrintToString<unsigned short>(const unsigned short&);
extern template std::string PrintToString<bool>(const bool&);
extern template std::string PrintToString<double>(const double&);
extern template std::string PrintToString<std::nullptr_t>(const std::nullptr_t&);
extern template std::string PrintToString<const char*>(const char* const&);
extern template std::string PrintToString<std::string>(const std::string&);
extern template std::string PrintToString<std::vector<unsigned char>>(const std::vector<unsigned char>&);
extern template std::string PrintToString<std::vector<int>>(const std::vector<int>&);
extern template std::string PrintToString<std::vector<unsigned>>(const std::vector<unsigned>&);
extern template std::string PrintToString<std::vector<std::string>>(const std::vector<std::string>&);

} // namespace testing
