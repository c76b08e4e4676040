#include "transcripts/session_transcript.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "support/stand_in_app.hpp"
#include "support/temp_dir.hpp"
#include "support/veltu_process.hpp"
#include "transcripts/app_script.hpp"

namespace transcripts {
namespace {

using test_support::Json;

// Searching resumes after the inserted text, so a replacement that itself holds `from` is not
// replaced again.
void replace_all(std::string& text, const std::string& from, std::string_view to) {
  if (from.empty()) {
    return;
  }
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The id whose answer the client waits for: a request's, when it is a string or a number.
std::optional<Json> awaited_id(const std::string& line) {
  const Json message = Json::parse(line, nullptr, false);
  // Notifications lack an id and answers lack a method, so only requests are awaited; a null or
  // object id is not awaited either.
  if (!message.is_object() || !message.contains("method")) {
    return std::nullopt;
  }
  const auto id = message.find("id");
  if (id == message.end() || !(id->is_string() || id->is_number())) {
    return std::nullopt;
  }
  return *id;
}

// The final "Error: " line of standard error, if there is one.
std::optional<std::string> error_line(const std::string& stderr_text) {
  const auto at = stderr_text.rfind("Error: ");
  // Only the last occurrence is checked, and it must start a line; e.g. "x\nError: bad\n" gives
  // "Error: bad", while a last occurrence inside a line gives nothing.
  if (at == std::string::npos || (at > 0 && stderr_text[at - 1] != '\n')) {
    return std::nullopt;
  }
  const auto end = stderr_text.find('\n', at);
  return stderr_text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

class Recording {
 public:
  Recording(std::string_view input_name, Mode mode) {
    copy("# `make goldens` writes this file from " + std::string(input_name) +
         ": \"> \" a client line, \"< \" a");
    copy("# server line, \"app> \" what the server asked the stand-in app, \"app< \" its answer.");
    std::vector<std::string> args;
    if (mode == Mode::app_down) {
      args = {"--db", home_.path() + "/veltu.sqlite"};
    } else {
      // The recorded "app< " line is computed again by the same function, so it matches what the
      // app actually answered.
      app_ = std::make_unique<test_support::StandInApp>([](const std::string& request) {
        return test_support::Behaviour::reply(app_reply_line(request));
      });
      args = {"--db", app_->db_path()};
    }
    if (mode == Mode::read_only) {
      args.emplace_back("--read-only");
    }
    std::string command = "veltu-mcp";
    for (const auto& arg : args) {
      command += " " + arg;
    }
    // The command goes through write, so the temporary paths in it already show as placeholders.
    write("# ", command);
    veltu_ = std::make_unique<test_support::VeltuProcess>(
        args, std::map<std::string, std::string>{{"HOME", home_.path()}});
  }

  // Sends a line; for a request, waits for its answer and writes everything seen meanwhile.
  // False when the answer did not come.
  bool play(const std::string& line) {
    write("> ", line);
    veltu_->send_line(line);
    const auto id = awaited_id(line);
    if (!id) {
      return true;
    }
    std::vector<std::string> seen;
    for (;;) {
      // Lines that come before the answer, such as notifications, are kept and written with it.
      auto server_line = veltu_->next_line();
      if (!server_line) {
        write_exchange(seen);
        ADD_FAILURE() << "no answer to " << line << "\nstderr:\n" << veltu_->stderr_text();
        text_ += "# no answer\n";
        return false;
      }
      seen.push_back(std::move(*server_line));
      // A line that does not parse becomes a discarded value, which is no object, so it is only
      // kept.
      if (test_support::is_answer_to(Json::parse(seen.back(), nullptr, false), *id)) {
        write_exchange(seen);
        return true;
      }
    }
  }

  // Closes the input and writes what came until the exit, and the exit status.
  std::string finish() {
    // wait_exit closes stdin and joins the readers, so the remaining lines and standard error are
    // complete here.
    const int status = veltu_->wait_exit();
    write_exchange(veltu_->remaining_stdout_lines());
    if (auto error = error_line(veltu_->stderr_text())) {
      write("stderr: ", *error);
    }
    text_ += "exit " + std::to_string(status) + "\n";
    return std::move(text_);
  }

  void copy(std::string_view line) { text_.append(line).append("\n"); }

 private:
  // What the app was asked since the last exchange, and what it answered; then the server's
  // lines.
  void write_exchange(const std::vector<std::string>& server_lines) {
    if (app_) {
      const auto requests = app_->requests();
      // The counter carries over between exchanges, so each app request is written only once.
      for (; app_requests_written_ < requests.size(); ++app_requests_written_) {
        const std::string& request = requests[app_requests_written_];
        write("app> ", request);
        write("app< ", app_reply_line(request));
      }
    }
    for (const auto& line : server_lines) {
      write("< ", line);
    }
  }

  void write(std::string_view prefix, std::string line) {
    if (app_) {
      // Both temporary folders become placeholders, so the same session gives the same text on
      // every run.
      replace_all(line, app_->dir(), "$APP_DIR");
    }
    replace_all(line, home_.path(), "$HOME");
    text_.append(prefix).append(line).append("\n");
  }

  test_support::TempDir home_;
  std::unique_ptr<test_support::StandInApp> app_;
  std::unique_ptr<test_support::VeltuProcess> veltu_;
  std::size_t app_requests_written_ = 0;
  std::string text_;
};

}  // namespace

std::string_view mode_name(Mode mode) {
  switch (mode) {
    case Mode::normal:
      return "normal";
    case Mode::read_only:
      return "read-only";
    case Mode::app_down:
      return "app-down";
  }
  // Reached only for a value that is none of the enumerators.
  return "unknown";
}

std::string record_transcript(std::string_view input_name, std::string_view input, Mode mode) {
  Recording recording(input_name, mode);
  // e.g. "# a\n{...}" copies "# a" and plays the request; a last line without a line feed is still
  // read.
  for (std::size_t start = 0; start < input.size();) {
    const auto feed = input.find('\n', start);
    const std::string_view line =
        input.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    start = feed == std::string_view::npos ? input.size() : feed + 1;
    if (line.empty() || line.front() == '#') {
      recording.copy(line);
    } else if (!recording.play(std::string(line))) {
      break;  // the session is out of step; what follows would only wait in vain
    }
  }
  return recording.finish();
}

}  // namespace transcripts
