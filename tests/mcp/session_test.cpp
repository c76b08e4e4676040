/*
 * Drives mcp::serve_session end to end over pipes with a fake handler. The tests cover the order
 * of answers, the handshake, per-request protocol revisions, oversized lines, cancellation, read
 * limits and a client that stops reading. run_session has a writer thread feed a list of input
 * lines while a reader thread drains the output, then parses every output line as JSON for the
 * assertions. Markers made by after_requests make the writer wait until the handler has started a
 * given number of requests, so the lines after a marker arrive in a read of their own. FakeHandler
 * counts initialize calls and requests, and records notifications and cancelled sleeps for the
 * tests to inspect.
 */
#include "mcp/session.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "asio_compat/asio_compat.hpp"
#include "support/pipe.hpp"

namespace {

using test_support::Pipe;

using mcp::Json;
using namespace std::chrono_literals;

// The session routes by its method table, so the fake's operations ride on completion/complete:
// params "op" names one, the rest are its arguments. "sleep" waits params.ms and answers them,
// "echo" answers its params, "fail" answers a -32602 error, "throw" throws, "who" says whom the
// request speaks for.
class FakeHandler final : public mcp::ServerHandler {
 public:
  // The stored description is what initialize answers with, as the expected result for id 7 in
  // RepeatedInitializeIsNegotiatedAgain shows.
  const mcp::ServerDescription& description() const override { return description_; }

  // Counted so tests can check how many handshakes reached the handler, including repeated
  // handshakes and none at all.
  void on_initialize(const std::optional<mcp::ClientInfo>&) override { ++initialize_calls; }

  // Counts every call before dispatching, and the writer thread polls that count for
  // after_requests markers. The op field is erased first, so echo and sleep answer with only the
  // remaining params.
  asio::awaitable<mcp::Result<Json>> complete(Json params,
                                              mcp::Requester requester) const override {
    ++requests_handled;
    const std::string op = params.value("op", "");
    params.erase("op");
    // Reports whether the request belongs to the session and the client name it speaks for, or
    // null when no client is known.
    if (op == "who") {
      co_return Json{{"of_session", requester.of_session},
                     {"client", requester.client ? Json(requester.client->name) : Json(nullptr)}};
    }
    // The timer runs on the coroutine's own executor, so cancelling the request ends the wait
    // early with an error instead of letting it run out.
    if (op == "sleep") {
      asio::steady_timer timer(co_await asio::this_coro::executor,
                               std::chrono::milliseconds(params["ms"].get<int>()));
      // as_tuple hands back the wait's error code instead of throwing, so a cancelled wait can be
      // recorded.
      auto [error] = co_await timer.async_wait(asio_compat::as_tuple(asio::use_awaitable));
      if (error) {
        // Shares the mutex with notifications, since the handler runs on the session's loop while
        // tests read these vectors from another thread.
        std::lock_guard lock(mutex);
        stopped_early.push_back(params["ms"].get<int>());
      }
      co_return params;
    }
    if (op == "echo") {
      co_return params;
    }
    if (op == "fail") {
      co_return mcp::rpc_error(-32602, "bad params");
    }
    // Lets the session turn an escaped exception into an answer;
    // AnswersEachRequestWithItsResultOrError expects -32603 with "Internal error: boom".
    if (op == "throw") {
      throw std::runtime_error("boom");
    }
    // An op outside the five named ones gets a -32601 error whose message is the op name.
    co_return mcp::rpc_error(-32601, op);
  }

  // Keeps only the method name, in the order notifications arrive.
  void on_notification(std::string_view method, const Json&) override {
    std::lock_guard lock(mutex);
    notifications.emplace_back(method);
  }

  std::atomic<int> initialize_calls{0};
  // Mutable because complete is const, and atomic because the writer thread reads it while the
  // loop updates it.
  mutable std::atomic<int> requests_handled{0};
  // Guards notifications and stopped_early.
  mutable std::mutex mutex;
  std::vector<std::string> notifications;
  mutable std::vector<int> stopped_early;  // the ms of sleeps that were cancelled

 private:
  // Server info named fake, with an empty capabilities object and empty instructions; all three
  // reappear verbatim in initialize results.
  mcp::ServerDescription description_{{{"name", "fake"}}, Json::object(), ""};
};

// failure is set only when serve_session returned an error. answers and raw_lines run in parallel:
// index i of each is the same output line.
struct Outcome {
  std::optional<std::string> failure;
  std::vector<Json> answers;  // in output order
  std::vector<std::string> raw_lines;
};

// The handshake request always uses id 0, which is why most expected id lists start with 0.
const std::string initialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2024-11-05","clientInfo":{"name":"t","version":"1"}}})";
const std::string initialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";

// These names go through completion/complete; any other name is sent as a method of its own.
bool is_fake_op(const std::string& name) {
  for (const char* op : {"sleep", "echo", "fail", "throw", "who"}) {
    if (name == op) {
      return true;
    }
  }
  return false;
}

// A request of `method`, or of one of the fake's operations.
std::string request(int id, const std::string& method, Json params = Json::object()) {
  if (!is_fake_op(method)) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump();
  }
  // For example, request(2, "echo", {{"v","x"}}) sends completion/complete with params
  // {"op":"echo","v":"x"}, and the echo answers {"v":"x"}.
  params["op"] = method;
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "completion/complete"}, {"params", params}}
      .dump();
}

// In the input of run_session: the lines after it are written once the handler has started
// `count` requests, so that they come in a read of their own.
std::string after_requests(int count) {
  // run_session recognises the marker by its "(after " prefix and reads the count that follows it.
  return "(after " + std::to_string(count) + ")";
}

// Runs one session over pipes with the whole input written and closed up front, each line in a
// write of its own.
Outcome run_session(FakeHandler& handler, const std::vector<std::string>& lines,
                    mcp::SessionLimits limits = {}) {
  Pipe in;
  Pipe out;
  std::string output;
  // Output is drained while the session runs, so answers never wait on a full pipe.
  std::thread reader([&] { output = out.read_all(); });
  std::thread writer([&] {
    for (const auto& line : lines) {
      if (line.starts_with("(after ")) {
        // substr(7) skips the seven-character prefix, and stoi stops at the closing parenthesis.
        const int count = std::stoi(line.substr(7));
        // After 30 seconds the rest is written anyway, so a handler that never starts shows as a
        // failed expectation rather than a hung test.
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (handler.requests_handled < count && std::chrono::steady_clock::now() < give_up) {
          std::this_thread::sleep_for(1ms);
        }
      } else {
        in.write_all(line + "\n");
      }
    }
    // Closing the input is how serve_session sees the end of input, which tests rely on for the
    // session to end.
    in.close_write();
  });

  Outcome outcome;
  {
    // The block destroys the loop as soon as serve_session returns, before the threads are joined.
    asio::io_context loop(1);
    if (auto ended = mcp::serve_session(handler, loop, in.read_end, out.write_end, limits);
        !ended) {
      outcome.failure = mcp::render(ended.error());
    }
  }
  writer.join();
  // read_all sees end of file only once this write end is closed, so the reader can be joined only
  // after this.
  out.close_write();
  reader.join();

  std::istringstream stream(output);
  std::string line;
  while (std::getline(stream, line)) {
    outcome.raw_lines.push_back(line);
    // Json::parse throws on a line that is not JSON, so every output line must be one complete
    // JSON text.
    outcome.answers.push_back(Json::parse(line));
  }
  return outcome;
}

// Reads until `count` lines have come.
std::string read_lines(const Pipe& pipe, long count) {
  std::string bytes;
  char chunk[65536];
  while (std::count(bytes.begin(), bytes.end(), '\n') < count) {
    const ssize_t got = ::read(pipe.read_end, chunk, sizeof chunk);
    if (got <= 0) {
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// Takes each answer's id in output order, for comparing orders without the rest of each answer.
std::vector<Json> ids(const std::vector<Json>& answers) {
  std::vector<Json> seen;
  seen.reserve(answers.size());
  for (const auto& answer : answers) {
    seen.push_back(answer["id"]);
  }
  return seen;
}

// The 300 ms sleep is read first, but the echo is answered before it, so answers are written as
// each one finishes.
TEST(Session, AnswersWhenReadyNotInRequestOrder) {
  FakeHandler handler;
  auto outcome = run_session(handler, {initialize, initialized, request(1, "sleep", {{"ms", 300}}),
                                       request(2, "echo", {{"v", "x"}})});
  ASSERT_FALSE(outcome.failure);
  ASSERT_FALSE(outcome.failure);
  EXPECT_EQ(ids(outcome.answers), (std::vector<Json>{0, 2, 1}));
  // Raw lines also pin the serialised form: compact, with keys sorted.
  EXPECT_EQ(outcome.raw_lines[1], R"({"id":2,"jsonrpc":"2.0","result":{"v":"x"}})");
  EXPECT_EQ(outcome.raw_lines[2], R"({"id":1,"jsonrpc":"2.0","result":{"ms":300}})");
}

TEST(Session, FinishesRunningRequestsAfterInputEnds) {
  FakeHandler handler;
  std::vector<std::string> lines = {initialize, initialized};
  for (int id = 1; id <= 20; ++id) {
    // Sleep lengths cycle between 20 and 100 ms: id 1 gets 40, id 4 gets 100 and id 5 gets 20.
    // Input closes while they still run, yet all of them must be answered.
    lines.push_back(request(id, "sleep", {{"ms", 20 + (id % 5) * 20}}));
  }
  auto outcome = run_session(handler, lines);
  ASSERT_FALSE(outcome.failure);
  std::vector<Json> answered = ids(outcome.answers);
  // Sorted because finishing order depends on timing; the test checks only that ids 0 to 20 each
  // appear once.
  std::sort(answered.begin(), answered.end());
  std::vector<Json> expected;
  for (int id = 0; id <= 20; ++id) {
    expected.push_back(id);
  }
  EXPECT_EQ(answered, expected);
}

TEST(Session, AnswersEachRequestWithItsResultOrError) {
  FakeHandler handler;
  // One input mixes a handler error, a throw, an unknown method, a string id, a stray response, a
  // non-JSON line, an empty line and a cancel of an id never sent. Only the lines counted below
  // are answered.
  auto outcome = run_session(
      handler,
      {initialize, initialized, request(1, "fail"), request(2, "throw"), request(3, "nope"),
       R"({"jsonrpc":"2.0","id":"s","method":"completion/complete","params":{"op":"echo"}})",
       R"({"jsonrpc":"2.0","id":4,"result":{}})", "not json", "",
       R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":9}})",
       request(5, "echo", {{"last", true}})});
  ASSERT_FALSE(outcome.failure);
  std::map<std::string, std::string> by_id;
  for (std::size_t i = 0; i < outcome.answers.size(); ++i) {
    // Keyed by the dumped id, so the string id becomes "\"s\"" and the parse error's null id
    // becomes "null".
    by_id[outcome.answers[i]["id"].dump()] = outcome.raw_lines[i];
  }
  EXPECT_EQ(by_id.size(), 7u);  // initialize, 1, 2, 3, "s", 5 and the parse error; no response
  EXPECT_EQ(by_id["1"],
            R"({"error":{"code":-32602,"message":"bad params"},"id":1,"jsonrpc":"2.0"})");
  EXPECT_EQ(by_id["2"],
            R"({"error":{"code":-32603,"message":"Internal error: boom"},"id":2,"jsonrpc":"2.0"})");
  EXPECT_EQ(by_id["3"], R"({"error":{"code":-32601,"message":"nope"},"id":3,"jsonrpc":"2.0"})");
  EXPECT_EQ(by_id["\"s\""], R"({"id":"s","jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(by_id["5"], R"({"id":5,"jsonrpc":"2.0","result":{"last":true}})");
  EXPECT_EQ(
      by_id["null"],
      R"({"error":{"code":-32700,"message":"Parse error: parse error at line 1, column 2: syntax error while parsing value - invalid literal; last read: 'no'"},"id":null,"jsonrpc":"2.0"})");
  // The cancel of an unknown id still reaches the handler as a notification.
  EXPECT_EQ(handler.notifications, (std::vector<std::string>{"notifications/cancelled"}));
}

// Each later initialize reaches the handler again, giving three calls in all. Each is negotiated
// on its own: a supported version is answered as asked, and an unknown one is answered with a
// different version.
TEST(Session, RepeatedInitializeIsNegotiatedAgain) {
  FakeHandler handler;
  auto outcome =
      run_session(handler, {initialize, initialized,
                            request(7, "initialize", {{"protocolVersion", "2025-03-26"}}),
                            request(8, "initialize", {{"protocolVersion", "2030-01-01"}})});
  ASSERT_FALSE(outcome.failure);
  EXPECT_EQ(handler.initialize_calls, 3);
  std::map<int, Json> results;
  for (const auto& answer : outcome.answers) {
    results[answer["id"].get<int>()] = answer["result"];
  }
  EXPECT_EQ(results[0]["protocolVersion"], "2024-11-05");
  EXPECT_EQ(results[7], (Json{{"capabilities", Json::object()},
                              {"instructions", ""},
                              {"protocolVersion", "2025-03-26"},
                              {"serverInfo", {{"name", "fake"}}}}));
  EXPECT_EQ(results[8]["protocolVersion"], "2025-11-25");
}

// Each case ends serve with the failure given, or with none, and produces the count of answers
// given.
TEST(Session, HandshakeFailuresEndServe) {
  struct Case {
    std::vector<std::string> lines;
    std::optional<std::string> failure;
    std::size_t answers;
  };
  const Case cases[] = {
      {{}, R"(ConnectionClosed("initialize request"))", 0},
      {{"", "{"}, R"(ConnectionClosed("initialize request"))", 1},
      {{request(1, "echo")}, R"(ConnectionClosed("initialize request"))", 1},
      {{initialize}, R"(ConnectionClosed("initialized notification"))", 1},
      // A request served after the initialize answer makes the session a normal one.
      {{initialize, request(1, "echo")}, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    // A fresh handler for each case, so no counts carry over between cases.
    FakeHandler handler;
    auto outcome = run_session(handler, c.lines);
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(outcome.answers.size(), c.answers) << c.failure.value_or("no failure");
  }
}

// A request names its own revision in _meta, and optionally its client info; a null client leaves
// clientInfo out.
Json modern_params(const char* version, Json client = Json{{"name", "m"}, {"version", "2"}}) {
  Json meta = {{"io.modelcontextprotocol/protocolVersion", version}};
  if (!client.is_null()) {
    meta["io.modelcontextprotocol/clientInfo"] = std::move(client);
  }
  return Json{{"_meta", std::move(meta)}};
}

// A stateless request's result carries its revision's envelope.
Json stateless_result(Json client) {
  return Json{{"of_session", false},
              {"client", std::move(client)},
              {"resultType", "complete"},
              {"_meta", {{"io.modelcontextprotocol/serverInfo", {{"name", "fake"}}}}}};
}

// Requests that carry their own revision need no handshake: serve ends without failure and
// initialize never reaches the handler.
TEST(Session, StatelessRequestsAloneEndNormally) {
  FakeHandler handler;
  auto outcome = run_session(handler, {request(1, "who", modern_params("2026-07-28")),
                                       request(2, "who", modern_params("2026-07-28", nullptr))});
  EXPECT_FALSE(outcome.failure);
  std::map<int, Json> results;
  for (const auto& answer : outcome.answers) {
    results[answer["id"].get<int>()] = answer["result"];
  }
  EXPECT_EQ(results[1], stateless_result("m"));
  EXPECT_EQ(results[2], stateless_result(nullptr));
  EXPECT_EQ(handler.initialize_calls, 0);
}

TEST(Session, EachRequestIsServedByItsOwnRevision) {
  FakeHandler handler;
  // A plain request before the handshake (id 2) is refused with -32600. Requests that carry their
  // own revision are served statelessly before, during and after the handshake, while the plain
  // request after it belongs to the session and has no client name.
  auto outcome = run_session(
      handler, {request(1, "who", modern_params("2026-07-28")), request(2, "who"), initialize,
                request(3, "who", modern_params("2026-07-28", Json{{"name", "other"}})),
                initialized, request(4, "who"), request(5, "who", modern_params("2026-07-28"))});
  ASSERT_FALSE(outcome.failure);
  std::map<int, Json> answers;
  for (const auto& answer : outcome.answers) {
    answers[answer["id"].get<int>()] = answer;
  }
  EXPECT_EQ(answers[1]["result"], stateless_result("m"));
  EXPECT_EQ(answers[2]["error"]["code"], -32600);
  EXPECT_EQ(answers[0]["result"]["protocolVersion"], "2024-11-05");
  EXPECT_EQ(answers[3]["result"], stateless_result("other"));
  EXPECT_EQ(answers[4]["result"], (Json{{"of_session", true}, {"client", nullptr}}));
  EXPECT_EQ(answers[5]["result"], stateless_result("m"));
}

TEST(Session, OversizedLinesAreAnsweredAndSkipped) {
  FakeHandler handler;
  // With a 200-character pad the line is longer than the 200-byte limit, so each copy is refused.
  const std::string too_long = request(9, "echo", {{"pad", std::string(200, 'p')}});
  auto outcome = run_session(
      handler,
      {too_long, initialize, too_long, initialized, too_long, request(1, "echo", {{"ok", 1}})},
      mcp::SessionLimits{.max_line_bytes = 200});
  ASSERT_FALSE(outcome.failure);
  // Before initialize the id is left out; the 2024-11-05 session has it null.
  const std::string refused =
      R"({"error":{"code":-32700,"message":"Parse error: line longer than 200 bytes"},"id":null,"jsonrpc":"2.0"})";
  // Five lines: three refusals, the initialize answer and the echo. The refusal between initialize
  // and initialized already carries a null id.
  ASSERT_EQ(outcome.raw_lines.size(), 5u);
  EXPECT_EQ(
      outcome.raw_lines[0],
      R"({"error":{"code":-32700,"message":"Parse error: line longer than 200 bytes"},"jsonrpc":"2.0"})");
  EXPECT_EQ(outcome.answers[1]["id"], 0);
  EXPECT_EQ(outcome.raw_lines[2], refused);
  EXPECT_EQ(outcome.raw_lines[3], refused);
  EXPECT_EQ(outcome.raw_lines[4], R"({"id":1,"jsonrpc":"2.0","result":{"ok":1}})");
}

TEST(Session, UnreadableInputIsATransportError) {
  FakeHandler handler;
  asio::io_context loop(1);
  // A directory opens but fails to read with EISDIR, so serve_session ends with a transport error;
  // output is -1 since no answer is expected.
  const int directory = ::open("/", O_RDONLY);
  ASSERT_GE(directory, 0);
  auto ended = mcp::serve_session(handler, loop, directory, -1);
  ::close(directory);
  ASSERT_FALSE(ended.has_value());
  // The expected message is built from the system's own text for EISDIR, so it matches on any
  // platform.
  EXPECT_EQ(mcp::render(ended.error()), "TransportError(error: \"" +
                                            std::generic_category().message(EISDIR) +
                                            "\", context: \"reading standard input\")");
}

TEST(Session, ReadsARegularFileToo) {
  FakeHandler handler;
  // A regular file is served through its descriptor like a pipe; after rewind the session sees
  // three lines and then end of file.
  std::FILE* input = std::tmpfile();
  ASSERT_NE(input, nullptr);
  const std::string lines = initialize + "\n" + initialized + "\n" + request(1, "echo") + "\n";
  std::fwrite(lines.data(), 1, lines.size(), input);
  std::rewind(input);
  Pipe out;
  std::string output;
  std::thread reader([&] { output = out.read_all(); });
  {
    asio::io_context loop(1);
    EXPECT_TRUE(mcp::serve_session(handler, loop, ::fileno(input), out.write_end).has_value());
  }
  out.close_write();
  reader.join();
  std::fclose(input);
  // Searched rather than compared, since the initialize answer is in the output too.
  EXPECT_NE(output.find(R"({"id":1,"jsonrpc":"2.0","result":{}})"), std::string::npos) << output;
}

// ---------------------------------------------------------------------------------------------
// Cancellation

std::string cancelled(const Json& id) {
  // Builds a cancellation notification naming the given request id, which may be a number or a
  // string.
  return Json{{"jsonrpc", "2.0"},
              {"method", "notifications/cancelled"},
              {"params", {{"requestId", id}, {"reason", "test"}}}}
      .dump();
}

TEST(Session, CancelledRequestsStopAndGoUnanswered) {
  FakeHandler handler;
  const auto started = std::chrono::steady_clock::now();
  // Each cancel follows an after_requests marker, so it arrives only after its request has
  // started. Request 3 and the string-id request "s" are cancelled together.
  auto outcome = run_session(
      handler, {initialize, initialized, request(1, "sleep", {{"ms", 60'000}}), request(2, "echo"),
                after_requests(2), cancelled(1), request(3, "sleep", {{"ms", 60'000}}),
                Json{{"jsonrpc", "2.0"},
                     {"id", "s"},
                     {"method", "completion/complete"},
                     {"params", {{"op", "sleep"}, {"ms", 50'000}}}}
                    .dump(),
                after_requests(4), cancelled(3), cancelled("s")});
  ASSERT_FALSE(outcome.failure);
  // Input ended long before the sleeps would have: they were stopped where they waited.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  // Only the initialize and the echo are answered; the three cancelled sleeps go unanswered.
  EXPECT_EQ(ids(outcome.answers), (std::vector<Json>{0, 2}));
  std::sort(handler.stopped_early.begin(), handler.stopped_early.end());
  // Every cancelled sleep ended its wait early and recorded its length.
  EXPECT_EQ(handler.stopped_early, (std::vector<int>{50'000, 60'000, 60'000}));
}

TEST(Session, ARequestCancelledInTheSameReadNeverStarts) {
  FakeHandler handler;
  auto outcome =
      run_session(handler, {initialize, initialized,
                            // One write: the session reads both lines at once.
                            request(1, "sleep", {{"ms", 60'000}}) + "\n" + cancelled(1)});
  ASSERT_FALSE(outcome.failure);
  EXPECT_EQ(ids(outcome.answers), (std::vector<Json>{0}));
  EXPECT_EQ(handler.requests_handled, 0);
}

TEST(Session, ModernRequestsAreCancelledBeforeAnyHandshake) {
  FakeHandler handler;
  Json params = modern_params("2026-07-28");
  params["ms"] = 60'000;
  // No handshake at all: a request that carries its own revision can still be cancelled, stopped
  // and left unanswered.
  auto outcome =
      run_session(handler, {request(1, "sleep", params), after_requests(1), cancelled(1)});
  ASSERT_FALSE(outcome.failure);
  EXPECT_TRUE(outcome.answers.empty());
  EXPECT_EQ(handler.stopped_early, std::vector<int>{60'000});
}

TEST(Session, CancellingWhatIsNotInProgressChangesNothing) {
  FakeHandler handler;
  // The cancels name an id never sent, an already answered id, the string "1" for the number 1, a
  // missing requestId, an object requestId and an initialize request. None of them suppresses an
  // answer, and the final cancel of 1 leaves the running sleep 2 untouched.
  auto outcome = run_session(
      handler, {initialize, initialized, cancelled(0), request(1, "echo"), after_requests(1),
                cancelled(1), cancelled(99), cancelled("1"),
                R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{}})",
                R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":{}}})",
                request(7, "initialize", {{"protocolVersion", "2025-03-26"}}), cancelled(7),
                request(2, "sleep", {{"ms", 50}}), after_requests(2), cancelled(1)});
  ASSERT_FALSE(outcome.failure);
  std::vector<Json> answered = ids(outcome.answers);
  std::sort(answered.begin(), answered.end());
  EXPECT_EQ(answered, (std::vector<Json>{0, 1, 2, 7}));
  EXPECT_TRUE(handler.stopped_early.empty());
}

// ---------------------------------------------------------------------------------------------
// Bounds

TEST(Session, StopsReadingWhileTooManyRequestsAreInProgress) {
  FakeHandler handler;
  // The 2000 ms sleep holds one slot for the whole test, so the order of answers shows exactly
  // when the echo was read.
  auto outcome = run_session(handler,
                             {initialize, initialized, request(1, "sleep", {{"ms", 200}}),
                              request(2, "sleep", {{"ms", 2000}}), request(3, "echo")},
                             mcp::SessionLimits{.max_requests_in_progress = 2});
  ASSERT_FALSE(outcome.failure);
  // Read at once, the echo would overtake both sleeps; it is read once the first has ended.
  EXPECT_EQ(ids(outcome.answers), (std::vector<Json>{0, 1, 3, 2}));
}

TEST(Session, StopsReadingWhileTooManyRequestLinesAreHeld) {
  FakeHandler handler;
  // The padded request alone is over the 400-byte limit and is still served. The echo is read only
  // after that request ends, giving 0, 1, 2 instead of 0, 2, 1.
  const std::string padded = request(1, "sleep", {{"ms", 300}, {"pad", std::string(500, 'p')}});
  auto outcome = run_session(handler, {initialize, initialized, padded, request(2, "echo")},
                             mcp::SessionLimits{.max_request_bytes_in_progress = 400});
  ASSERT_FALSE(outcome.failure);
  EXPECT_EQ(ids(outcome.answers), (std::vector<Json>{0, 1, 2}));
}

TEST(Session, StopsReadingWhileTheClientIsNotReadingAndCatchesUpAfter) {
  FakeHandler handler;
  constexpr int requests = 20'000;
  Pipe in;
  Pipe out;
  // Input is written from its own thread, because the session stops reading and the input pipe
  // then fills.
  std::thread writer([&] {
    in.write_all(initialize + "\n" + initialized + "\n");
    for (int id = 1; id <= requests; ++id) {
      in.write_all(request(id, "echo", {{"pad", std::string(200, 'p')}}) + "\n");
    }
    in.close_write();
  });
  std::optional<bool> served;
  // The session runs on its own thread so this thread can first stall and then drain the output.
  std::thread session([&] {
    asio::io_context loop(1);
    served =
        mcp::serve_session(handler, loop, in.read_end, out.write_end,
                           mcp::SessionLimits{.max_waiting_answer_bytes = std::size_t{16} * 1024})
            .has_value();
  });
  // Nothing reads the output for a while: the session stops taking requests once the pipe and
  // its own queue are full, instead of piling up answers.
  std::this_thread::sleep_for(500ms);
  const int handled_while_stalled = handler.requests_handled;
  // In 500 ms of stall, far fewer than 2,000 requests may be handled.
  EXPECT_LT(handled_while_stalled, 2'000);
  // Asks for one line per request plus the initialize answer.
  const std::string output = read_lines(out, requests + 1);
  session.join();
  writer.join();
  EXPECT_EQ(served, true);
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), requests + 1);
}

// ---------------------------------------------------------------------------------------------
// A departed client

TEST(Session, EndsPromptlyWhenTheClientStopsTakingOutput) {
  // SIGPIPE is ignored so that writing to the closed output returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  FakeHandler handler;
  Pipe in;
  Pipe out;
  in.write_all(initialize + "\n" + initialized + "\n" + request(1, "sleep", {{"ms", 60'000}}) +
               "\n");
  std::optional<std::string> failure;
  std::thread session([&] {
    asio::io_context loop(1);
    if (auto ended = mcp::serve_session(handler, loop, in.read_end, out.write_end); !ended) {
      failure = mcp::render(ended.error());
    }
  });
  // Gives the session time to start the 60-second sleep before the client goes away.
  std::this_thread::sleep_for(100ms);
  out.close_read();
  // Input stays open; the answer to this echo finds no reader.
  in.write_all(request(2, "echo") + "\n");
  session.join();
  // A departed client ends the session without a failure, and the long sleep is cancelled rather
  // than waited out.
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(handler.stopped_early, std::vector<int>{60'000});
}

}  // namespace
