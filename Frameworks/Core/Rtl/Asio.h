#pragma once
// Standalone Asio (no Boost). Include this rather than <asio.hpp> so every unit
// that builds I/O objects on an APC queue's context is configured alike. Only
// sources include it: it is large.
#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#include <asio.hpp>
