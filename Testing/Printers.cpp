/*
 * Holds the explicit instantiations behind the extern template declarations in Testing/Printers.h.
 * Those declarations stop including files from instantiating these printers implicitly, so the two
 * lists must match: a type declared there but dropped here can leave test programs with an
 * undefined symbol at link time.
 */
#include "Testing/Printers.h"

// The one copy of each printer the test programs share.
namespace testing {

template std::string PrintToString<int>(const int&);
template std::string PrintToString<unsigned>(const unsigned&);
template std::string PrintToString<long>(const long&);
template std::string PrintToString<unsigned long>(const unsigned long&);
template std::string PrintToString<long long>(const long long&);
template std::string PrintToString<unsigned char>(const unsigned char&);
template std::string PrintToString<unsigned short>(const unsigned short&);
template std::string PrintToString<bool>(const bool&);
template std::string PrintToString<double>(const double&);
template std::string PrintToString<std::nullptr_t>(const std::nullptr_t&);
// T is const char* itself, so the parameter is a reference to a constant pointer, not to constant
// characters.
template std::string PrintToString<const char*>(const char* const&);
template std::string PrintToString<std::string>(const std::string&);
template std::string PrintToString<std::vector<unsigned char>>(const std::vector<unsigned char>&);
template std::string PrintToString<std::vector<int>>(const std::vector<int>&);
template std::string PrintToString<std::vector<unsigned>>(const std::vector<unsigned>&);
template std::string PrintToString<std::vector<std::string>>(const std::vector<std::string>&);

} // namespace testing
