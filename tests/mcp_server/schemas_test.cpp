/*
 * Compares each argument record's JSON schema, built by `record_schema<Record>`, with a golden
 * file named after the record. Both the parsed value and the exact dumped bytes are compared.
 * Further tests check that repeated calls give the same shared schema object, and they check
 * structural facts across all records: which ones carry `$defs` or `required`, and that none has a
 * top-level `description`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mcp_server/action_points.hpp"
#include "mcp_server/imports.hpp"
#include "mcp_server/meeting_id_arg.hpp"
#include "mcp_server/reads.hpp"
#include "mcp_server/record_codec.hpp"
#include "mcp_server/writes.hpp"
#include "support/golden.hpp"
#include "support/named_case.hpp"

namespace mcp_server {
namespace {

using mcp::Json;

using test_support::read_golden;

// Named after the record, whose schema is in schemas/<name>.json.
struct SchemaCase : test_support::NamedCase {
  // This points at one `record_schema` instance. The instance returns a reference to a shared
  // pointer, which is why the tests can compare the objects it points at.
  const std::shared_ptr<const Json>& (*schema)();
};

// Each name must match both a golden file under `schemas/` and the record given beside it, since
// the name also names the test instance.
const SchemaCase schema_cases[] = {
    {"SearchTranscriptsArgs", record_schema<SearchTranscriptsArgs>},
    {"ListMeetingsArgs", record_schema<ListMeetingsArgs>},
    {"GetMeetingArgs", record_schema<GetMeetingArgs>},
    {"GetTranscriptArgs", record_schema<GetTranscriptArgs>},
    {"GetSummaryArgs", record_schema<GetSummaryArgs>},
    {"ListActionPointsArgs", record_schema<ListActionPointsArgs>},
    {"CreateActionPointArgs", record_schema<CreateActionPointArgs>},
    {"UpdateActionPointArgs", record_schema<UpdateActionPointArgs>},
    {"DeleteActionPointArgs", record_schema<DeleteActionPointArgs>},
    {"UpdateSummaryArgs", record_schema<UpdateSummaryArgs>},
    {"UpdateMeetingTitleArgs", record_schema<UpdateMeetingTitleArgs>},
    {"MeetingTagArgs", record_schema<MeetingTagArgs>},
    {"UpdateChaptersArgs", record_schema<UpdateChaptersArgs>},
    {"ImportFileArgs", record_schema<ImportFileArgs>},
    {"MeetingIdArg", record_schema<MeetingIdArg>},
};

class SchemaTest : public testing::TestWithParam<SchemaCase> {};

TEST_P(SchemaTest, MatchesTheGoldenFile) {
  const Json expected = read_golden("schemas/" + GetParam().name + ".json");
  const auto& schema = GetParam().schema();
  // A null schema would make the dereferences below undefined, so the test stops here.
  ASSERT_NE(schema, nullptr);
  EXPECT_EQ(*schema, expected);
  // The bytes the client receives, member order included.
  EXPECT_EQ(schema->dump(), expected.dump());
}

TEST_P(SchemaTest, IsBuiltOnceAndShared) {
  const auto& first = GetParam().schema();
  const auto& second = GetParam().schema();
  // Equal addresses show that the schema is built once and then reused, not rebuilt on each call.
  EXPECT_EQ(first.get(), second.get());
}

TEST_P(SchemaTest, HasDefinitionsOnlyForTheChapterList) {
  const auto& schema = *GetParam().schema();
  // Among these records, only the chapter list's schema carries `$defs`, and every record except
  // `ListMeetingsArgs` has a `required` list.
  EXPECT_EQ(schema.contains("$defs"), GetParam().name == "UpdateChaptersArgs");
  EXPECT_EQ(schema.contains("required"), GetParam().name != "ListMeetingsArgs");
  EXPECT_FALSE(schema.contains("description"));
}

INSTANTIATE_TEST_SUITE_P(Records, SchemaTest, testing::ValuesIn(schema_cases),
                         test_support::case_name);

}  // namespace
}  // namespace mcp_server
