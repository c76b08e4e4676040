#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json_text/json_writer.hpp"
#include "json_text/scanner.hpp"
#include "json_text/strict_reader.hpp"

// A property the fuzzed code must keep; a broken one is reported like a crash.
inline void fuzz_check(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
  }
}

// The writer stands in for the library's serializer: it must write the same text.
inline void check_writer_agrees(const nlohmann::json& value) {
  std::string written;
  json_text::JsonWriter(written, nlohmann::json::error_handler_t::replace).value(value);
  fuzz_check(written == value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
             "the writer writes what the library writes");
}

// The scanner reads in place of the library's parser: both must take the same texts and build
// the same trees, for either rule on repeated members.
inline void check_scanner_agrees(std::string_view text, std::size_t max_depth) {
  for (const auto repeated :
       {json_text::RepeatedMember::refuse, json_text::RepeatedMember::keep_last}) {
    const json_text::ReadRules rules{max_depth, repeated};
    const auto library = json_text::read_json_with_library(text, rules);
    const auto scanned = json_text::scan_json(text, rules);
    fuzz_check(scanned.has_value() == library.has_value(),
               "the scanner takes exactly the texts the library takes");
    fuzz_check(!scanned || scanned->dump() == library->dump(),
               "the scanner builds the library's tree");
    if (scanned) {
      check_writer_agrees(*scanned);
    }
    const auto members = json_text::scan_object(text, rules, json_text::MemberTrees::built);
    fuzz_check(members.has_value() == (library.has_value() && library->is_object()),
               "the scanner finds the members of exactly the objects the library takes");
    if (members) {
      nlohmann::json rebuilt = nlohmann::json::object();
      for (const json_text::ScannedMember& member : *members) {
        rebuilt[member.name] = member.tree;
      }
      fuzz_check(rebuilt.dump() == library->dump(), "the members' trees make the library's object");
    }
  }
}
