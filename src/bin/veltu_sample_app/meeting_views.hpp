#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bin/veltu_sample_app/library.hpp"

namespace sample_app {

using Json = nlohmann::json;

// The segments saved by `now`: all of them, except for a meeting still recording.
std::vector<const Segment*> saved_segments(const Meeting& meeting, TimePoint now);
TimePoint saved_at(const Meeting& meeting, const Segment& segment);

// A row of list-meetings.
Json meeting_row(const Meeting& meeting, TimePoint now);
// get-meeting's detail, also the open meeting and the metadata resource.
Json meeting_detail(const Meeting& meeting, TimePoint now);
Json action_point_json(const Meeting& meeting, const ActionPoint& point);
Json chapter_json(const Chapter& chapter);

enum class TranscriptFormat { markdown, plain };
// One line per segment, each ending in a line feed; markdown separates them by a blank line.
std::string render_transcript(const Meeting& meeting, const std::vector<const Segment*>& segments,
                              TranscriptFormat format, bool timestamps);

// Lower-case ASCII words; bytes beyond ASCII count as letters.
std::vector<std::string> words_of(std::string_view text);
std::string lower_ascii(std::string_view text);
std::string trimmed(std::string_view text);

}  // namespace sample_app
