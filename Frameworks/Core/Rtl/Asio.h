#pragma once
// Standalone Asio (no Boost). Include this rather than <asio.hpp> so every unit
// that builds I/O objects on an APC queue's context is configured alike. Only
// sources include it: it is large.
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
// Asio's own functions (the scheduler, the reactor, the error categories) are
// compiled once, in Asio.cpp, rather than inline in every unit that uses a
// socket: each such unit compiled for half a minute.
#ifndef ASIO_SEPARATE_COMPILATION
#define ASIO_SEPARATE_COMPILATION
#endif
// Asio picks its allocation functions from the standard library's own
// configuration: read first, so that every unit picks alike (a unit that
// chose otherwise would free with one what another allocated with the other).
#include <cstddef>

#include <asio.hpp>
