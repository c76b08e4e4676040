// The arguments of a tools/call request, decoded into every argument record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "json_text/strict_reader.hpp"
#include "mcp/incoming_message.hpp"
#include "mcp_server/action_points.hpp"
#include "mcp_server/imports.hpp"
#include "mcp_server/reads.hpp"
#include "mcp_server/record_codec.hpp"
#include "mcp_server/writes.hpp"

namespace {

template <class Record>
void decode_as(const mcp::Json& arguments) {
  const auto record = mcp_server::decode_record<Record>(arguments);
  if (!record) {
    fuzz_check(!record.error().empty(), "a refused record says why");
    return;
  }
  // What is sent to the app decodes to the same record.
  const mcp::Json encoded = mcp_server::encode_record(*record);
  const auto again = mcp_server::decode_record<Record>(encoded);
  fuzz_check(again && mcp_server::encode_record(*again) == encoded, "records round-trip");
}

template <class... Records>
void decode_as_each(const mcp::Json& arguments) {
  (decode_as<Records>(arguments), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Read by the rules of a request line, which the arguments come in.
  const auto arguments = json_text::read_json(
      text,
      {static_cast<std::size_t>(mcp::max_nesting_depth), json_text::RepeatedMember::keep_last});
  if (!arguments) {
    return 0;
  }
  using namespace mcp_server;
  decode_as_each<SearchTranscriptsArgs, ListMeetingsArgs, GetMeetingArgs, GetTranscriptArgs,
                 GetSummaryArgs, ListActionPointsArgs, CreateActionPointArgs, UpdateActionPointArgs,
                 DeleteActionPointArgs, UpdateSummaryArgs, UpdateMeetingTitleArgs, MeetingTagArgs,
                 UpdateChaptersArgs, ImportFileArgs>(*arguments);
  return 0;
}
