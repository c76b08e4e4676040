#include "mcp_bridge/client.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <asio/local/stream_protocol.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <filesystem>
#include <future>
#include <ostream>
#include <string>

#include "asio_compat/asio_compat.hpp"
#include "exchange_helpers.hpp"
#include "mcp_bridge/wire_codec.hpp"
#include "record_printers.hpp"
#include "support/busy_app.hpp"
#include "support/named_case.hpp"
#include "support/stand_in_app.hpp"
#include "support/temp_dir.hpp"

namespace mcp_bridge {
namespace {

using namespace std::chrono_literals;
using bridge_test::Clock;
using bridge_test::elapsed_since;
using bridge_test::run_on_strand;
using test_support::Behaviour;
using test_support::lateness;
using test_support::patience;

// Any well-formed answer will do for the framing and timing tests; this one decodes to ok_reply,
// and its length of 31 bytes fixes the byte offsets in the UTF-8 cases below.
const std::string ok_line = R"({"kind":"failed","message":"a"})";
const McpReply ok_reply = reply::Failed{"a"};
const BridgeRequest get_meeting{std::nullopt, McpTool{"get-meeting", Json{{"meeting_id", "m1"}}}};
// The line the app should record for get_meeting when no identity is attached: it has no "client"
// member.
const std::string get_meeting_line =
    R"({"kind":"mcpTool","name":"get-meeting","args":{"meeting_id":"m1"}})";
// What the decoder says about an empty line.
const std::string empty_line_error = decode_reply("").error();

// One row of the socket-path table: a data directory and the path the client must derive from it.
struct SocketPathCase {
  std::string data_dir;
  std::string path;
};

// The rows show the joining rule: an empty directory yields the bare file name, "/" yields a path
// directly under the root, and a directory with or without its trailing slash gives the same path.
TEST(SocketPath, JoinsDataDirAndFileName) {
  const SocketPathCase cases[] = {
      {"", "mcp-bridge.sock"},
      {"/", "/mcp-bridge.sock"},
      {"/Users/a/Library/Veltu", "/Users/a/Library/Veltu/mcp-bridge.sock"},
      {"/Users/a/Library/Veltu/", "/Users/a/Library/Veltu/mcp-bridge.sock"},
      {"data", "data/mcp-bridge.sock"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(socket_path_in(c.data_dir), c.path) << c.data_dir;
    // The client must keep the directory exactly as given and report the same path as the free
    // function socket_path_in.
    const BridgeClient client(c.data_dir);
    EXPECT_EQ(client.data_dir(), c.data_dir);
    EXPECT_EQ(client.socket_path(), c.path);
  }
}

// Members are declared so that the app exists before the client built from its directory, and the
// pool, declared last, is destroyed first, before the client and the app.
class Exchange : public ::testing::Test {
 protected:
  // Runs one call to completion on a strand of pool_ and returns its result; the default caller is
  // SessionClient, which the identity tests show reads the client's identity cell.
  tl::expected<McpReply, BridgeError> call(
      BridgeRequest request, std::chrono::milliseconds limit = patience,
      mcp_bridge::Caller caller = mcp_bridge::SessionClient{}) {
    return run_on_strand(pool_, client_.call(std::move(request), limit, std::move(caller)));
  }
  // Same as call, but for start_import, whose parameters put the caller before the limit.
  tl::expected<StartImportReply, BridgeError> start_import(
      std::string path, std::optional<std::string> title, std::chrono::milliseconds limit,
      mcp_bridge::Caller caller = mcp_bridge::SessionClient{}) {
    return run_on_strand(
        pool_, client_.start_import(std::move(path), std::move(title), std::move(caller), limit));
  }

  test_support::StandInApp app_;
  BridgeClient client_{app_.dir()};
  asio::thread_pool pool_{2};
};

// A text answer decodes along with its isError flag, and exactly one request line, the encoded
// get_meeting, reaches the app.
TEST_F(Exchange, SendsOneLineAndDecodesTheAnswer) {
  app_.always(Behaviour::reply(R"({"kind":"text","message":"3 meetings","isError":false})"));
  const auto result = call(get_meeting);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(*result, (McpReply{reply::Text{"3 meetings", false}}));
  EXPECT_EQ(app_.requests(), std::vector<std::string>{get_meeting_line});
}

// The cell takes only the first offer: the first call goes out bare, the first offer succeeds, the
// second is refused, and both later requests, tool and resource list alike, start with the first
// identity.
TEST_F(Exchange, CarriesTheIdentityOnceOffered) {
  ASSERT_TRUE(call(get_meeting).has_value());
  EXPECT_TRUE(client_.client_identity().offer({"desk-client", "2.0"}));
  EXPECT_FALSE(client_.client_identity().offer({"later-client", std::nullopt}));
  ASSERT_TRUE(call(get_meeting).has_value());
  ASSERT_TRUE(call({std::nullopt, McpResourceList{}}).has_value());

  const std::string with_identity = R"({"client":{"name":"desk-client","version":"2.0"},)";
  EXPECT_EQ(
      app_.requests(),
      (std::vector<std::string>{
          get_meeting_line,
          with_identity + R"("kind":"mcpTool","name":"get-meeting","args":{"meeting_id":"m1"}})",
          with_identity + R"("kind":"mcpResourceList"})"}));
}

// A request that names its own client, or none, carries exactly that and leaves the cell alone.
TEST_F(Exchange, ARequestsOwnClientNeitherReadsNorFillsTheCell) {
  using mcp_bridge::RequestClient;
  // An explicit identity is sent as given and leaves the cell empty, as the null get() below
  // shows.
  ASSERT_TRUE(call(get_meeting, patience, RequestClient{mcp_bridge::ClientIdentity{"modern", "3"}})
                  .has_value());
  EXPECT_EQ(client_.client_identity().get(), nullptr);
  ASSERT_TRUE(client_.client_identity().offer({"desk-client", "2.0"}));
  // With the cell now filled, RequestClient{nullopt} still sends no client member, so the second
  // recorded line is the bare get_meeting line.
  ASSERT_TRUE(call(get_meeting, patience, RequestClient{std::nullopt}).has_value());
  (void)start_import("/a.wav", std::nullopt, patience,
                     RequestClient{mcp_bridge::ClientIdentity{"m", {}}});
  // The import's result is ignored because only its request line matters here; that identity has
  // no version, and the line shows the version member left out rather than sent as null.
  EXPECT_EQ(
      app_.requests(),
      (std::vector<std::string>{
          R"({"client":{"name":"modern","version":"3"},"kind":"mcpTool","name":"get-meeting","args":{"meeting_id":"m1"}})",
          get_meeting_line,
          R"({"client":{"name":"m"},"kind":"startImport","filePath":"/a.wav"})"}));
}

// The identity is read when the exchange starts, not when the operation was created.
TEST_F(Exchange, RequestWaitingToStartCarriesIdentityOfferedMeanwhile) {
  // call only builds the operation and nothing is sent until run_on_strand starts it, so the
  // identity offered in between is the one that goes out.
  auto pending = client_.call(get_meeting, patience);
  ASSERT_TRUE(client_.client_identity().offer({"desk-client", std::nullopt}));
  ASSERT_TRUE(run_on_strand(pool_, std::move(pending)).has_value());
  EXPECT_EQ(app_.requests(),
            std::vector<std::string>{R"({"client":{"name":"desk-client"},"kind":"mcpTool",)"
                                     R"("name":"get-meeting","args":{"meeting_id":"m1"}})"});
}

// Expected outcome for an answer that must fail decoding: the exact message the error has to
// carry.
struct InvalidData {
  std::string message;
};

struct AnswerCase : test_support::NamedCase {
  Behaviour behaviour;
  std::variant<McpReply, InvalidData> expected;
};

// Reuses the Exchange fixture, with one instantiation per answer shape.
class ExchangeAnswer : public Exchange, public ::testing::WithParamInterface<AnswerCase> {};

// Every answer shape ends the exchange with the first line: a client that waited for more
// would run into the limit and fail with a time-out instead.
TEST_P(ExchangeAnswer, EndsWithTheFirstLine) {
  app_.always(GetParam().behaviour);
  const auto result = call(get_meeting);
  // Successful cases compare the decoded reply; failing ones must be invalid_data with the
  // decoder's exact message and no system error code.
  if (const auto* reply = std::get_if<McpReply>(&GetParam().expected)) {
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(*result, *reply);
  } else {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, BridgeErrorKind::invalid_data);
    EXPECT_EQ(result.error().message, std::get<InvalidData>(GetParam().expected).message);
    EXPECT_FALSE(result.error().system);
  }
}

// The client reads only up to the first line feed and trims white space around that line before
// decoding. A leading line feed, an immediate close and a line of only white space therefore all
// reach the decoder as an empty line. In the UTF-8 cases the reported byte is a zero-based offset:
// 28 is the first byte after the opening quote of the message value, and 32 follows the 31-byte
// ok_line and its space.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ExchangeAnswer,
    ::testing::Values(
        AnswerCase{"TwoLinesFirstDecoded",
                   Behaviour::raw(ok_line + "\n" + R"({"kind":"failed","message":"b"})" + "\n"),
                   ok_reply},
        AnswerCase{"NoFinalLineFeedThenClose", Behaviour::raw(ok_line), ok_reply},
        AnswerCase{"BlanksTabsAndCarriageReturn", Behaviour::raw(" \t " + ok_line + "\t \r\n"),
                   ok_reply},
        AnswerCase{"UnicodeSpaces",
                   Behaviour::raw("\xe3\x80\x80" + ok_line + "\xc2\xa0\xe2\x80\xa8\n"), ok_reply},
        AnswerCase{"BytesAfterFirstLineNeverUsed", Behaviour::raw(ok_line + "\n\xff\xfe garbage"),
                   ok_reply},
        AnswerCase{"KeptOpenAfterTheLine", Behaviour::reply_and_keep_open(ok_line), ok_reply},
        AnswerCase{"LeadingLineFeedIsEmptyLine", Behaviour::raw("\n" + ok_line + "\n"),
                   InvalidData{empty_line_error}},
        AnswerCase{"ClosedWithoutWriting", Behaviour::close_at_once(),
                   InvalidData{empty_line_error}},
        AnswerCase{"OnlyWhiteSpace", Behaviour::raw(" \t\r\n"), InvalidData{empty_line_error}},
        AnswerCase{"NotUtf8", Behaviour::raw("{\"kind\":\"failed\",\"message\":\"\xff\"}\n"),
                   InvalidData{"the answer is not valid UTF-8 (byte 28)"}},
        AnswerCase{"NotUtf8InTrailingSpace", Behaviour::raw(ok_line + " \xa0\n"),
                   InvalidData{"the answer is not valid UTF-8 (byte 32)"}},
        AnswerCase{"ByteOrderMarkFirst", Behaviour::raw("\xEF\xBB\xBF" + ok_line + "\n"),
                   InvalidData{"invalid JSON: a byte order mark before the value"}},
        AnswerCase{"DoesNotDecode", Behaviour::raw(R"({"kind":"Failed","message":"a"})"),
                   InvalidData{R"(unknown kind "Failed")"}}),
    test_support::case_name);

TEST_F(Exchange, NeverAnsweredTimesOutAtTheLimitAndCloses) {
  ASSERT_TRUE(call(get_meeting).has_value());  // the pool's reactor now exists
  // Taken after a completed exchange, so the count already includes whatever the pool keeps open,
  // and only the timed-out connection can make a difference.
  const auto baseline = bridge_test::settled_descriptor_count();
  app_.always(Behaviour::never_answer());

  const auto start = Clock::now();
  // With a 200 ms limit the call must fail no earlier than the limit and within lateness after it,
  // with no system error attached.
  const auto result = call(get_meeting, 200ms);
  const auto took = elapsed_since(start);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, BridgeErrorKind::timed_out);
  EXPECT_EQ(result.error().message, "app did not reply");
  EXPECT_FALSE(result.error().system);
  EXPECT_GE(took, 200ms);
  EXPECT_LT(took, 200ms + lateness);
  ASSERT_TRUE(app_.wait_for_requests(2));
  // The stand-in lets go of its end only once the client closed the connection.
  EXPECT_EQ(bridge_test::descriptor_count_settled_to(baseline, patience), baseline);
}

// One timing case: the app's reply delay, the client's limit, and whether the reply should arrive
// in time.
struct DelayCase : test_support::NamedCase {
  std::chrono::milliseconds delay;
  std::chrono::milliseconds limit;
  bool answered;
};

class ExchangeDelay : public Exchange, public ::testing::WithParamInterface<DelayCase> {};

// Only the total is bounded: 80 ms of delay under patience is answered after at least 80 ms, while
// 900 ms of delay under a 150 ms limit times out no earlier than 150 ms.
TEST_P(ExchangeDelay, OneDeadlineCoversTheExchange) {
  app_.always(Behaviour::reply(ok_line).after(GetParam().delay));
  const auto start = Clock::now();
  const auto result = call(get_meeting, GetParam().limit);
  const auto took = elapsed_since(start);
  if (GetParam().answered) {
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(*result, ok_reply);
    EXPECT_GE(took, GetParam().delay);
  } else {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, BridgeErrorKind::timed_out);
    EXPECT_GE(took, GetParam().limit);
  }
}

INSTANTIATE_TEST_SUITE_P(Delays, ExchangeDelay,
                         ::testing::Values(DelayCase{"ShorterThanLimit", 80ms, patience, true},
                                           DelayCase{"LongerThanLimit", 900ms, 150ms, false}),
                         test_support::case_name);

// Abandoning the awaited operation closes its connection.
TEST_F(Exchange, DroppedOperationClosesTheConnection) {
  using namespace asio_compat::awaitable_operators;
  ASSERT_TRUE(call(get_meeting).has_value());
  const auto baseline = bridge_test::settled_descriptor_count();
  app_.always(Behaviour::never_answer());

  // Races the call against a 100 ms timer with the || operator, whose result's index names the
  // winner; index 1 means the timer finished first and the call was abandoned mid-exchange.
  auto race = [this]() -> asio::awaitable<std::size_t> {
    asio::steady_timer give_up(co_await asio::this_coro::executor, 100ms);
    const auto first =
        co_await (client_.call(get_meeting, patience) || give_up.async_wait(asio::use_awaitable));
    co_return first.index();
  };
  EXPECT_EQ(run_on_strand(pool_, race()), 1u);
  ASSERT_TRUE(app_.wait_for_requests(2));
  EXPECT_EQ(bridge_test::descriptor_count_settled_to(baseline, patience), baseline);
}

// Megabytes each way: the request is written whole and the answer read through many buffers.
TEST_F(Exchange, LongLinesTravelWhole) {
  // The script echoes the request's args back as a structured value, so the round trip is checked
  // by comparing the reply with what was sent.
  app_.set_script([](const std::string& line) {
    return Behaviour::reply(R"({"kind":"structured","value":)" + Json::parse(line)["args"].dump() +
                            "}");
  });
  // Three million ASCII bytes followed by a two-byte UTF-8 character, so the multi-byte character
  // sits at the very end of the long line.
  const Json args{{"blob", std::string(3'000'000, 'x') + "é"}, {"n", 1}};
  // What is measured is the content, not the time: the limit leaves room for a loaded machine.
  const auto result = call({std::nullopt, McpTool{"echo", args}}, 60s);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(*result, McpReply{reply::Structured{args}});
  ASSERT_EQ(app_.requests().size(), 1u);
  // The recorded line is one byte shorter than the encoded request, so equal lengths here show
  // that nothing of the request was cut off.
  EXPECT_EQ(app_.requests()[0].size(),
            encode_request({std::nullopt, McpTool{"echo", args}})->size() - 1);
}

TEST_F(Exchange, RequestThatCannotBeEncodedFailsBeforeConnecting) {
  const auto result = call({std::nullopt, McpResourceRead{"meeting://\xff"}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, BridgeErrorKind::invalid_data);
  EXPECT_EQ(result.error().message,
            "cannot encode the request: invalid UTF-8 byte at index 10: 0xFF");
  // No request may reach the app within 100 ms, which shows the client failed before connecting.
  EXPECT_FALSE(app_.wait_for_requests(1, 100ms));
}

// The script tells the two imports apart by whether the line contains a title member: with a title
// the app admits the import with a meeting id, without one it answers badFile with no message.
TEST_F(Exchange, StartImportWritesItsRequestAndDecodesTheAnswer) {
  ASSERT_TRUE(client_.client_identity().offer({"desk-client", "2.0"}));
  app_.set_script([](const std::string& line) {
    return line.find("\"title\"") == std::string::npos
               ? Behaviour::reply(R"({"rejection":{"reason":"badFile"}})")
               : Behaviour::reply(R"({"meetingId":"m-7","rejection":null})");
  });

  const auto admitted = start_import("/Users/a/rec.m4a", "Standup", patience);
  ASSERT_TRUE(admitted.has_value()) << admitted.error().message;
  EXPECT_EQ(*admitted, (StartImportReply{"m-7", std::nullopt}));

  // A badFile rejection without its message does not decode, so the client reports invalid_data
  // instead of a rejection.
  const auto refused = start_import("/Users/a/rec.m4a", std::nullopt, patience);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, BridgeErrorKind::invalid_data);
  EXPECT_EQ(refused.error().message, R"(rejection: member "message" is missing)");

  // Both import lines carry the offered identity, and the title member is left out when none is
  // given.
  const std::string prefix = R"({"client":{"name":"desk-client","version":"2.0"},)";
  EXPECT_EQ(app_.requests(),
            (std::vector<std::string>{
                prefix + R"("kind":"startImport","filePath":"/Users/a/rec.m4a","title":"Standup"})",
                prefix + R"("kind":"startImport","filePath":"/Users/a/rec.m4a"})"}));
}

// start_import keeps the same deadline as call: a silent app fails with timed_out between 200 ms
// and 200 ms plus lateness.
TEST_F(Exchange, StartImportTimesOutAtItsLimit) {
  app_.always(Behaviour::never_answer());
  const auto start = Clock::now();
  const auto result = start_import("/a.wav", std::nullopt, 200ms);
  const auto took = elapsed_since(start);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, BridgeErrorKind::timed_out);
  EXPECT_EQ(result.error().message, "app did not reply");
  EXPECT_GE(took, 200ms);
  EXPECT_LT(took, 200ms + lateness);
}

using test_support::TempDir;

// Each case sets up one way of having no app and names the error code the connection attempt must
// report.
struct NoAppCase : test_support::NamedCase {
  std::errc error;
};

class ExchangeWithoutApp : public ::testing::TestWithParam<NoAppCase> {};

// Each way of there being no app fails with the system's error, not by running into the limit.
TEST_P(ExchangeWithoutApp, FailsAtOnce) {
  // A fresh temporary directory holds no socket file, which on its own is already the NoSocketFile
  // case.
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string data_dir = dir.path();
  if (GetParam().error == std::errc::connection_refused) {
    // A socket file that nobody listens on: bound, never listening, then closed.
    asio::io_context io;
    // Binding creates the socket file, but the acceptor never listens and is closed when the block
    // ends, leaving a file that refuses connections.
    asio::local::stream_protocol::acceptor bound(io);
    const asio::local::stream_protocol::endpoint endpoint(socket_path_in(data_dir));
    bound.open(endpoint.protocol());
    bound.bind(endpoint);
  } else if (GetParam().error == std::errc::filename_too_long) {
    // Two hundred more characters make the socket path longer than a Unix socket address can hold,
    // so connecting fails on the name itself.
    data_dir += "/" + std::string(200, 'd');
  }
  const BridgeClient client(data_dir);
  asio::thread_pool pool(1);

  const auto result = run_on_strand(pool, client.call(get_meeting, patience));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, BridgeErrorKind::io);
  // The failure must be an io error carrying the system code and that code's message text.
  EXPECT_EQ(result.error().system.value(), static_cast<int>(GetParam().error));
  EXPECT_EQ(result.error().message, std::make_error_code(GetParam().error).message());
}

INSTANTIATE_TEST_SUITE_P(
    Sockets, ExchangeWithoutApp,
    ::testing::Values(NoAppCase{"NoSocketFile", std::errc::no_such_file_or_directory},
                      NoAppCase{"NobodyListening", std::errc::connection_refused},
                      NoAppCase{"PathTooLong", std::errc::filename_too_long}),
    test_support::case_name);

// A BusyApp keeps connections pending without accepting them; on systems that refuse a connection
// to a full backlog this setup cannot be built, so the tests are skipped.
class ExchangeWithBusyApp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!app_.keeps_connections_pending()) {
      GTEST_SKIP() << "this system refuses a connection to a full backlog";
    }
  }

  TempDir dir_;
  test_support::BusyApp app_{dir_.path()};
  const BridgeClient client_{dir_.path()};
  asio::thread_pool pool_{1};
};

// A connection the system keeps pending is waited for, not taken for an absent app.
TEST_F(ExchangeWithBusyApp, WaitsUntilTheAppAccepts) {
  // Started with use_future so the test can watch it: after 300 ms the call must still be waiting
  // rather than failed, and it completes only once the app accepts, reads and answers.
  auto answer = asio::co_spawn(asio::make_strand(pool_), client_.call(get_meeting, patience),
                               asio::use_future);
  EXPECT_EQ(answer.wait_for(300ms), std::future_status::timeout);
  // accept_and_answer returns the line it read, which must be the plain get_meeting request.
  EXPECT_EQ(app_.accept_and_answer(ok_line, patience), get_meeting_line);
  const auto result = answer.get();
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(*result, ok_reply);
}

// While no accept comes, the pending connection counts against the limit: the call fails as
// timed_out within lateness after 300 ms.
TEST_F(ExchangeWithBusyApp, TimesOutWhenTheAppNeverAccepts) {
  const auto start = Clock::now();
  const auto result = run_on_strand(pool_, client_.call(get_meeting, 300ms));
  const auto took = elapsed_since(start);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, BridgeErrorKind::timed_out);
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 300ms + lateness);
}

}  // namespace
}  // namespace mcp_bridge
