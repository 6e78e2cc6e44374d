#include "Testing/Registration.h"

#include "Application/IOScanner.h"
#include "Application/Registration.h"
#include "Presentation/So/Actions.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {

TRegistrationEnvironment::TRegistrationEnvironment() = default;
TRegistrationEnvironment::~TRegistrationEnvironment() = default;

void TRegistrationEnvironment::SetUp()
{
    RegisterWorkbench();
    FScanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::make_unique<TTestSerialPortSource>());
    VfhSetHostSerialPortsScanner(FScanner.get());
}

void TRegistrationEnvironment::TearDown()
{
    VfhSetHostSerialPortsScanner(nullptr);
    FScanner.reset();
}

} // namespace Vek::Testing
