// The one unit that compiles Asio's own functions (see Asio.h).
#include "Frameworks/Core/Rtl/Asio.h"

#include <asio/impl/src.hpp>
