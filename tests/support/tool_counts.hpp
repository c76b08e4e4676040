#pragma once

// How many tools the server offers, counted from its catalogue, so that a new tool changes no
// test. Header only: for the test folders that link the server's library.

#include <cstddef>

#include "mcp_server/catalogue.hpp"

namespace test_support {

inline std::size_t catalogue_tool_count() {
  return mcp_server::build_catalogue().size();
}

// The tools annotated read-only: what library mode offers.
inline std::size_t read_only_tool_count() {
  const mcp_server::ToolCatalogue catalogue = mcp_server::build_catalogue();
  std::size_t count = 0;
  for (const auto& [name, entry] : catalogue.entries()) {
    count += entry.descriptor.annotations.read_only == true ? 1 : 0;
  }
  return count;
}

}  // namespace test_support
