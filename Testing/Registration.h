#pragma once
#include <gtest/gtest.h>

namespace Vek::Testing {

// Makes the program's start-up registrations (RegisterWorkbench: every layer
// below it too), so that every test program runs registered the same way.
// TestMain installs it; a test program with a main of its own adds it with
// ::testing::AddGlobalTestEnvironment.
class TRegistrationEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
};

} // namespace Vek::Testing
