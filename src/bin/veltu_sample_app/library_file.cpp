/*
 * Turns the text of a library file into a Library and reports the first problem found as a single
 * message that names its place. Node wraps each JSON value together with a dotted path such as
 * "meetings[2].segments[0]", and every typed read on it throws a Misfit carrying that path. The
 * read_* functions build each record field by field. check_references then tests ids and
 * references that span several records. parse_library catches Misfit at the top and formats it, so
 * no Misfit leaves this file.
 */
#include "bin/veltu_sample_app/library_file.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "bin/veltu_sample_app/time_text.hpp"

namespace sample_app {
namespace {

using Json = nlohmann::json;

// A problem at one place of the file; thrown inside this file only, and caught below.
struct Misfit {
  // Dotted path such as "app.openMeetingId", or empty for the document root.
  std::string place;
  std::string problem;
};

// One JSON value and where it stands in the file, for the messages.
class Node {
 public:
  // Only a reference to the value is kept, so a Node must not outlive the Json it was made from.
  Node(const Json& value, std::string place) : value_(value), place_(std::move(place)) {}

  [[noreturn]] void fail(const std::string& problem) const { throw Misfit{place_, problem}; }

  const Json& json() const { return value_; }

  // A missing member fails at the member's own place, so the message reads "meetings[0].title:
  // missing" rather than naming the parent.
  Node member(const char* name) const {
    expect_object();
    auto it = value_.find(name);
    if (it == value_.end()) {
      Node(value_, child_place(name)).fail("missing");
    }
    return Node(*it, child_place(name));
  }

  // Unlike member, an absent member and an explicit null are treated alike here, and neither one
  // throws.
  bool has(const char* name) const {
    expect_object();
    auto it = value_.find(name);
    return it != value_.end() && !it->is_null();
  }

  std::string text() const {
    if (!value_.is_string()) {
      fail("expected a string");
    }
    return value_.get<std::string>();
  }

  bool flag() const {
    if (!value_.is_boolean()) {
      fail("expected true or false");
    }
    return value_.get<bool>();
  }

  // The member itself must still be present: member() fails first on a missing key, so only an
  // explicit null gives nullopt.
  std::optional<std::string> optional_text() const {
    if (value_.is_null()) {
      return std::nullopt;
    }
    return text();
  }

  // The list of allowed values is built as the loop goes, so when nothing matches it holds every
  // option; for example "paused" against {"microphone", "system"} gives "\"paused\" is not one of
  // microphone, system".
  std::string one_of(std::initializer_list<const char*> allowed) const {
    std::string value = text();
    std::string listing;
    for (const char* option : allowed) {
      if (value == option) {
        return value;
      }
      listing += listing.empty() ? "" : ", ";
      listing += option;
    }
    fail("\"" + value + "\" is not one of " + listing);
  }

  TimePoint time() const {
    auto parsed = parse_iso_time(text());
    if (!parsed) {
      fail("expected an ISO 8601 time such as 2026-11-02T09:30:00.000Z");
    }
    return *parsed;
  }

  Offset offset() const {
    auto parsed = parse_offset(text());
    if (!parsed) {
      fail("expected an offset HH:MM:SS");
    }
    return *parsed;
  }

  // Each element is read with its index added to the place, so a failure inside names the element,
  // as in "meetings[1].tags[3]".
  template <class Element>
  std::vector<Element> each(Element (*read)(const Node&)) const {
    if (!value_.is_array()) {
      fail("expected an array");
    }
    std::vector<Element> elements;
    for (std::size_t i = 0; i < value_.size(); ++i) {
      elements.push_back(read(Node(value_[i], place_ + "[" + std::to_string(i) + "]")));
    }
    return elements;
  }

 private:
  void expect_object() const {
    if (!value_.is_object()) {
      fail("expected an object");
    }
  }
  // The root has an empty place, so its children become "app" and not ".app".
  std::string child_place(const char* name) const {
    return place_.empty() ? name : place_ + "." + name;
  }

  const Json& value_;
  std::string place_;
};

Speaker read_speaker(const Node& node) {
  return Speaker{node.member("id").text(), node.member("label").text()};
}

Segment read_segment(const Node& node) {
  return Segment{node.member("at").offset(), node.member("speaker").text(),
                 node.member("source").one_of({"microphone", "system"}) == "system"
                     ? Source::system
                     : Source::microphone,
                 node.member("text").text()};
}

ActionPoint read_action_point(const Node& node) {
  return ActionPoint{node.member("id").text(), node.member("description").text(),
                     node.member("status").one_of({"suggested", "open", "done"}),
                     node.member("assigneeSpeakerId").optional_text(),
                     node.member("createdAt").time()};
}

Chapter read_chapter(const Node& node) {
  // The timestamp is kept as written but must parse as an offset; otherwise it is rejected at the
  // timestamp's own place.
  Chapter chapter{node.member("timestamp").text(), node.member("title").text()};
  if (!parse_offset(chapter.timestamp)) {
    node.member("timestamp").fail("expected an offset HH:MM:SS");
  }
  return chapter;
}

std::string read_tag(const Node& node) {
  return node.text();
}

Meeting read_meeting(const Node& node) {
  Meeting meeting;
  meeting.id = node.member("id").text();
  meeting.title = node.member("title").text();
  meeting.state = node.member("state").one_of({"recording", "processing", "ended"});
  // Only recording meetings read recordedSoFar instead of startedAt. Here the start is stored as
  // that offset before the zero time point, because `now` is applied only after all checks have
  // passed.
  if (meeting.state == "recording") {
    // Rebased at the end of loading, once `now` is known.
    meeting.started_at = TimePoint{} - node.member("recordedSoFar").offset();
  } else {
    meeting.started_at = node.member("startedAt").time();
  }
  // Only ended meetings need an endedAt, and it may equal the start but not come before it.
  if (meeting.state == "ended") {
    meeting.ended_at = node.member("endedAt").time();
    if (*meeting.ended_at < meeting.started_at) {
      node.member("endedAt").fail("before startedAt");
    }
  }
  meeting.speakers = node.member("speakers").each(read_speaker);
  meeting.segments = node.member("segments").each(read_segment);
  meeting.summary = node.member("summary").optional_text();
  meeting.action_points = node.member("actionPoints").each(read_action_point);
  meeting.tags = node.member("tags").each(read_tag);
  meeting.chapters = node.member("chapters").each(read_chapter);
  return meeting;
}

// Facts that span several places: references and unique ids.
void check_references(const Library& library, const Node& root) {
  // Meeting ids must be unique across the library, and so must action-point ids, not only within
  // one meeting.
  std::set<std::string> meeting_ids;
  std::set<std::string> action_point_ids;
  for (std::size_t m = 0; m < library.meetings.size(); ++m) {
    const Meeting& meeting = library.meetings[m];
    const std::string place = "meetings[" + std::to_string(m) + "]";
    if (!meeting_ids.insert(meeting.id).second) {
      throw Misfit{place + ".id", "\"" + meeting.id + "\" is used by an earlier meeting"};
    }
    for (std::size_t s = 0; s < meeting.segments.size(); ++s) {
      const std::string& speaker = meeting.segments[s].speaker_id;
      if (!meeting.speaker(speaker)) {
        throw Misfit{place + ".segments[" + std::to_string(s) + "].speaker",
                     "no speaker \"" + speaker + "\" in this meeting"};
      }
    }
    for (std::size_t a = 0; a < meeting.action_points.size(); ++a) {
      const ActionPoint& point = meeting.action_points[a];
      const std::string point_place = place + ".actionPoints[" + std::to_string(a) + "]";
      if (!action_point_ids.insert(point.id).second) {
        throw Misfit{point_place + ".id",
                     "\"" + point.id + "\" is used by an earlier action point"};
      }
      if (point.assignee_speaker_id && !meeting.speaker(*point.assignee_speaker_id)) {
        throw Misfit{point_place + ".assigneeSpeakerId",
                     "no speaker \"" + *point.assignee_speaker_id + "\" in this meeting"};
      }
    }
  }
  // The open meeting is checked once every meeting id has been collected, so it may name any
  // meeting in the file.
  if (library.app.open_meeting_id && !meeting_ids.contains(*library.app.open_meeting_id)) {
    root.member("app").member("openMeetingId").fail("no meeting with this id");
  }
}

Library read_library(const Node& root, TimePoint now) {
  Library library;
  const Node app = root.member("app");
  library.app.open_meeting_id = app.member("openMeetingId").optional_text();
  library.app.models_ready = app.member("modelsReady").flag();
  library.app.imports_available = app.member("importsAvailable").flag();
  library.meetings = root.member("meetings").each(read_meeting);
  // References are checked before recording starts are rebased, and a failed check throws, so a
  // rejected file never gets rebased values.
  check_references(library, root);
  for (Meeting& meeting : library.meetings) {
    if (meeting.state == "recording") {
      // For example, recordedSoFar "00:05:00" first gave the zero time point minus 300 s, so this
      // sets started_at to now minus 300 s.
      meeting.started_at = now + (meeting.started_at - TimePoint{});
    }
  }
  return library;
}

}  // namespace

// Parses in two stages: malformed JSON becomes "not JSON: …", and JSON with the wrong shape
// becomes "<place>: <problem>".
tl::expected<Library, std::string> parse_library(std::string_view text, TimePoint now) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::parse_error& error) {
    // The reader's message names the line and column; its "[json.exception...] " tag goes.
    std::string_view message = error.what();
    // Everything up to and including the first "] " is cut off. A message without that tag is kept
    // whole.
    if (auto tag_end = message.find("] "); tag_end != std::string_view::npos) {
      message.remove_prefix(tag_end + 2);
    }
    return tl::unexpected("not JSON: " + std::string(message));
  }
  try {
    return read_library(Node(root, ""), now);
  } catch (const Misfit& misfit) {
    // An empty place means the root itself was the wrong kind of value, for example an array given
    // where an object was expected.
    return tl::unexpected((misfit.place.empty() ? "the top level" : misfit.place) + ": " +
                          misfit.problem);
  }
}

tl::expected<Library, std::string> load_library(const std::string& path, TimePoint now) {
  // Binary mode hands the bytes to the JSON reader unchanged.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return tl::unexpected(path + ": cannot be read");
  }
  std::ostringstream text;
  text << file.rdbuf();
  // Only a failure gets the path prefix; a successful Library passes through untouched.
  return parse_library(text.str(), now).map_error([&](const std::string& message) {
    return path + ": " + message;
  });
}

}  // namespace sample_app
