/*
 * Declares the argument record of import_file and its field table. The record codec builds the
 * decoder, the encoder and the JSON Schema from that table.
 */
#pragma once

#include <asio/awaitable.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "mcp_server/handler_signatures.hpp"
#include "mcp_server/record_fields.hpp"

namespace mcp_server {

struct ImportFileArgs {
  std::string file_path;
  // Optional, so decoding does not require it, and encoding writes null when it is absent.
  std::optional<std::string> title;

  // Becomes the schema's title and appears in type errors as "struct ImportFileArgs".
  static constexpr std::string_view record_name = "ImportFileArgs";
  // The tuple's order is the order of schema properties and of encoded members.
  static constexpr auto fields() {
    using R = ImportFileArgs;
    return std::make_tuple(
        field("file_path", &R::file_path, "Absolute path to the audio/video file to transcribe."),
        field("title", &R::title,
              "Optional meeting title. When set, it's used as the meeting title\n"
              "(and suppresses automatic titling); when omitted, the title is\n"
              "derived from the file name."));
  }
};

// Hands a local file to the app for transcription.
asio::awaitable<ToolOutcome> import_file(CallContext context, ImportFileArgs args);

}  // namespace mcp_server
