#include "Testing/Registration.h"

#include "Application/IOScanner.h"
#include "Application/Registration.h"
#include "Presentation/So/Actions.h"
#include "Testing/TestSerialPortSource.h"

namespace Vek::Testing {

namespace {

// Made only when a test first asks for the host's ports: a scanner's thread
// hands its first reading to the main thread at a moment of its own, which
// tests of the layers below would see as a stray wake-up.
std::unique_ptr<TVfhCaDeviceIOSerialPortsScanner> QuietScanner;

TVfhCaDeviceIOSerialPortsScanner* MakeQuietScanner()
{
    QuietScanner = std::make_unique<TVfhCaDeviceIOSerialPortsScanner>(std::make_unique<TTestSerialPortSource>());
    return QuietScanner.get();
}

} // namespace

TRegistrationEnvironment::TRegistrationEnvironment() = default;
TRegistrationEnvironment::~TRegistrationEnvironment() = default;

void TRegistrationEnvironment::SetUp()
{
    RegisterWorkbench();
    VfhSetHostSerialPortsScannerFactory(&MakeQuietScanner);
}

void TRegistrationEnvironment::TearDown()
{
    VfhSetHostSerialPortsScannerFactory(nullptr);
    VfhSetHostSerialPortsScanner(nullptr);
    QuietScanner.reset();
}

} // namespace Vek::Testing
