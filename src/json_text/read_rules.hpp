#pragma once

#include <cstddef>

namespace json_text {

// What a member named twice within one object does.
enum class RepeatedMember {
  refuse,     // the text fails to read
  keep_last,  // the later value replaces the earlier one
};

// The rules one reader applies beyond the JSON grammar; both readers (the scanner and the
// library's parser behind strict_reader) take them, so they belong to neither.
struct ReadRules {
  // Arrays and objects may nest this deep, the outermost value counting as the first level.
  std::size_t max_depth;
  RepeatedMember repeated_member;
};

}  // namespace json_text
