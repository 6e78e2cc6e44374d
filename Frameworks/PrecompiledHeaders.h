#pragma once
// What nearly every library file includes, parsed once a build instead of
// once a batch (cmake/VekTargets.cmake, under clang only). Nothing here may
// depend on a macro a file defines first, nor bring Qt: the libraries that do
// not link it share this header too.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "Frameworks/Core/MetaContainers/Storage.h"
#include "Frameworks/Core/Rtl/Exceptions.h"
#include "Frameworks/Core/Rtl/LogSink.h"
#include "Frameworks/Core/Scripting/Builders.h"
#include "Frameworks/PresentationServer/Application.h"
#include "Native/Conventional/Application/PanelsImpl.h"
#include "Native/Conventional/Presentation/So/FormParts.h"
