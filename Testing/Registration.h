#pragma once
#include <gtest/gtest.h>

#include <memory>

namespace Vek {
class TVfhCaDeviceIOSerialPortsScanner;
}

namespace Vek::Testing {

// Makes the program's start-up registrations (RegisterWorkbench: every layer
// below it too), so that every test program runs registered the same way.
// TestMain installs it; a test program with a main of its own adds it with
// ::testing::AddGlobalTestEnvironment.
//
// The workbench's port choices follow a scanner over lines the test program
// plugs itself (none unless a test does), never the machine's own serial
// ports: a test neither probes real lines nor leaves probes behind on the
// hardware manager it frees.
class TRegistrationEnvironment : public ::testing::Environment {
public:
    TRegistrationEnvironment();
    ~TRegistrationEnvironment() override;
    void SetUp() override;
    void TearDown() override;
};

} // namespace Vek::Testing
