#pragma once
// A diagnostic writer for the jobs a test makes fail on purpose: their
// refusals would otherwise fill the test log with expected noise.

#include <string_view>

namespace Vek::Testing {

inline void IgnoreDiagnostic(int, std::string_view) {}

} // namespace Vek::Testing
