#pragma once
// What nearly every test file includes, parsed once a build instead of once
// a batch (cmake/VekTargets.cmake, under clang only). Like the libraries'
// header, it brings no Qt and nothing that depends on a macro a file defines
// first.
#include "Testing/Printers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Frameworks/PrecompiledHeaders.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Frameworks/Presentation/Dialogs.h"
#include "Frameworks/PresentationServer/Forms.h"
#include "Frameworks/PresentationServer/Grids.h"
#include "Frameworks/PresentationServer/UnitLists.h"
#include "Native/Conventional/Application/Descriptors.h"
#include "Native/Conventional/Presentation/So/Forms.h"
#include "Native/Conventional/Presentation/So/Trees.h"
#include "Presentation/So/CaDevicePanes.h"
#include "Testing/MainThreadPump.h"
#include "Testing/QuietJobs.h"
#include "Testing/SimulatedPanelLine.h"
#include "Testing/TestSerialPortSource.h"
