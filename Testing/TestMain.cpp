// The main of every test program: the process-wide registrations are made
// once, as the program's start-up makes them, before the first test runs.
#include <gtest/gtest.h>

#include "Testing/Registration.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Vek::Testing::TRegistrationEnvironment);
    return RUN_ALL_TESTS();
}
