#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sample_app {

using Clock = std::chrono::system_clock;
using TimePoint = std::chrono::time_point<Clock, std::chrono::milliseconds>;
using Offset = std::chrono::seconds;  // from the start of a meeting, as "HH:MM:SS"

struct Speaker {
  std::string id;
  std::string label;
};

enum class Source { microphone, system };

struct Segment {
  Offset at{};
  std::string speaker_id;
  Source source = Source::microphone;
  std::string text;
};

struct ActionPoint {
  std::string id;
  std::string description;
  std::string status;  // "suggested", "open" or "done"
  std::optional<std::string> assignee_speaker_id;
  TimePoint created_at{};
};

struct Chapter {
  std::string timestamp;  // "HH:MM:SS"
  std::string title;
};

struct Meeting {
  std::string id;
  std::string title;
  std::string state;  // "recording", "processing" or "ended"
  TimePoint started_at{};
  std::optional<TimePoint> ended_at;
  std::vector<Speaker> speakers;
  // In the order they were saved; a live meeting shows only those recorded so far.
  std::vector<Segment> segments;
  std::optional<std::string> summary;
  std::vector<ActionPoint> action_points;
  std::vector<std::string> tags;
  std::vector<Chapter> chapters;
  // An admitted import that the sample app "transcribes" until then.
  std::optional<TimePoint> processing_until;

  const Speaker* speaker(const std::string& speaker_id) const;
};

// Whatever the desktop app would otherwise know about itself.
struct AppSettings {
  std::optional<std::string> open_meeting_id;
  bool models_ready = true;
  bool imports_available = true;
};

// The whole library as the sample app holds it in memory for one run.
struct Library {
  AppSettings app;
  std::vector<Meeting> meetings;

  Meeting* find(const std::string& meeting_id);
  const Meeting* find(const std::string& meeting_id) const;
};

}  // namespace sample_app
