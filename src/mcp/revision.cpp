/*
 * Holds every protocol revision's rules in one table, oldest first, and answers lookups by
 * scanning it. negotiate picks both the version string and the rules an initialize request gets.
 */
#include "mcp/revision.hpp"

#include <algorithm>
#include <array>

#include "mcp/json_rpc_error.hpp"

namespace mcp {
namespace {

using enum Negotiation;
using enum ArgumentErrors;
using enum TaskMember;
using enum UnreadableId;

constexpr int resource_not_found = error_code::resource_not_found;
constexpr int invalid_params = error_code::invalid_params;

// One row per revision, oldest first. Columns: version, negotiation, non-object structured
// values, text copy, argument errors, task member, result envelope, missing resource code,
// unreadable id.
constexpr std::array<Revision, 5> table = {{
    {"2024-11-05", echoed, false, true, protocol_error, refused, false, resource_not_found, null},
    {"2025-03-26", echoed, false, true, protocol_error, refused, false, resource_not_found, null},
    {"2025-06-18", offered, false, true, protocol_error, refused, false, resource_not_found, null},
    {"2025-11-25", offered, false, true, tool_error, ignored, false, resource_not_found, omitted},
    {"2026-07-28", stateless, true, true, tool_error, ignored, true, invalid_params, omitted},
}};

// Built at compile time from the table, so the version list and the rows cannot disagree.
constexpr std::array<std::string_view, table.size()> versions = [] {
  std::array<std::string_view, table.size()> names{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    names[i] = table[i].version;
  }
  return names;
}();

}  // namespace

std::span<const Revision> revisions() {
  return table;
}

std::span<const std::string_view> supported_protocol_versions() {
  return versions;
}

// With the shown table this gives ["2026-07-28"].
Json stateless_versions() {
  Json list = Json::array();
  for (const Revision& row : table) {
    if (row.negotiation == stateless) {
      list.push_back(row.version);
    }
  }
  return list;
}

// Only stateless rows match, so "2025-06-18" gives null.
const Revision* stateless_revision(std::string_view version) {
  const auto found = std::find_if(table.begin(), table.end(), [version](const Revision& row) {
    return row.negotiation == stateless && row.version == version;
  });
  return found == table.end() ? nullptr : &*found;
}

// Scans from the newest row and dereferences the result without a check, so the table must hold an
// offered row; here the scan finds "2025-11-25".
const Revision& newest_offered_revision() {
  const auto found = std::find_if(table.rbegin(), table.rend(),
                                  [](const Revision& row) { return row.negotiation == offered; });
  return *found;
}

Negotiated negotiate(const Json& initialize_params) {
  const Json* member = nullptr;
  if (initialize_params.is_object()) {
    auto found = initialize_params.find("protocolVersion");
    member = found != initialize_params.end() && found->is_string() ? &*found : nullptr;
  }
  // A missing or non-string protocolVersion gets the newest offered revision, "2025-11-25".
  if (member == nullptr) {
    const Revision& newest = newest_offered_revision();
    return {std::string(newest.version), &newest};
  }
  std::string requested = member->get<std::string>();
  // std::string compares through char_traits<char>, which orders bytes as unsigned.
  const Revision* rules = nullptr;
  // The loop keeps the last match, which is the newest non-stateless row at or before the request.
  // Stateless rows are skipped, so "2027-01-01" gets "2025-11-25".
  for (const Revision& row : table) {
    if (row.negotiation != stateless && row.version <= std::string_view(requested)) {
      rules = &row;
    }
  }
  // "2024-01-01" matches no row and comes back as sent, with the oldest rules. "2025-04-01"
  // matches the echoed "2025-03-26" row and also comes back as sent, with that row's rules.
  if (rules == nullptr || rules->negotiation == echoed) {
    return {std::move(requested), rules != nullptr ? rules : table.data()};
  }
  // An offered row answers with its own version: "2025-07-01" gets "2025-06-18".
  return {std::string(rules->version), rules};
}

}  // namespace mcp
