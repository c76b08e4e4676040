#pragma once

// The one place where the supported Asio releases differ in spelling. Debian 12 ships 1.22,
// where `as_tuple` lives under experimental/; later releases moved it to asio/ and 1.33 removed
// the experimental alias. The awaitable operators are still experimental in every release.

#include <asio/experimental/awaitable_operators.hpp>

#if __has_include(<asio/as_tuple.hpp>)
#include <asio/as_tuple.hpp>
#else
#include <asio/experimental/as_tuple.hpp>
#endif

namespace asio_compat {

#if __has_include(<asio/as_tuple.hpp>)
using asio::as_tuple;
#else
using asio::experimental::as_tuple;
#endif

namespace awaitable_operators = asio::experimental::awaitable_operators;

}  // namespace asio_compat
