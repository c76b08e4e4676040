// The one-line loop shared by the sample app and the tests' stand-in: one request line in, the
// conversation's answer out, a line over the limit reported as such, and the connection closed.
#include "bin/veltu_sample_app/one_line_server.hpp"

#include <gtest/gtest.h>

#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <mutex>
#include <thread>

#include "support/temp_dir.hpp"

namespace {

using asio::local::stream_protocol;

class OneLineServerTest : public ::testing::Test {
 protected:
  OneLineServerTest()
      : server_(
            io_, socket_path_,
            [this](one_line_server::Connection& c,
                   std::optional<std::string> line) -> asio::awaitable<void> {
              {
                std::lock_guard lock(seen_mutex_);
                seen_.push_back(line.value_or("(too long)"));
              }
              const std::string answer = line ? "got:" + *line + "\n" : "too long\n";
              co_await asio::async_write(c.socket, asio::buffer(answer), asio::use_awaitable);
            },
            16),
        thread_([this] { io_.run(); }) {}

  ~OneLineServerTest() override {
    asio::post(io_, [this] { server_.stop(); });
    thread_.join();
  }

  // Everything the server sends back for `bytes`, up to its closing the connection.
  std::string exchange(const std::string& bytes, bool half_close = false, bool may_reset = false) {
    asio::io_context client_io;
    stream_protocol::socket socket(client_io);
    socket.connect(stream_protocol::endpoint(socket_path_));
    asio::write(socket, asio::buffer(bytes));
    if (half_close) {
      socket.shutdown(stream_protocol::socket::shutdown_send);
    }
    std::string answer;
    asio::error_code ec;
    asio::read(socket, asio::dynamic_buffer(answer), ec);
    // Closing with part of an overlong request unread resets the connection.
    if (!(may_reset && ec == asio::error::connection_reset)) {
      EXPECT_EQ(ec, asio::error::eof);
    }
    return answer;
  }

  std::vector<std::string> seen() {
    std::lock_guard lock(seen_mutex_);
    return seen_;
  }

  std::mutex seen_mutex_;
  std::vector<std::string> seen_;
  test_support::TempDir dir_;
  std::string socket_path_ = dir_.path() + "/mcp-bridge.sock";
  asio::io_context io_;
  one_line_server::OneLineServer server_;
  std::thread thread_;
};

TEST_F(OneLineServerTest, AnswersTheFirstLineAndCloses) {
  EXPECT_EQ(exchange("hello\nignored\n"), "got:hello\n");
  EXPECT_EQ(exchange("again\n"), "got:again\n");  // one connection per request
}

TEST_F(OneLineServerTest, ReportsALineOverTheLimitInsteadOfReadingOn) {
  exchange(std::string(40, 'x') + "\n", false, true);
  EXPECT_EQ(exchange("short\n"), "got:short\n");
  EXPECT_EQ(seen(), (std::vector<std::string>{"(too long)", "short"}));
}

TEST_F(OneLineServerTest, ClosesWithoutAnswerWhenTheLineNeverEnds) {
  EXPECT_EQ(exchange("no line feed", true), "");
}

TEST(OneLineServer, RefusesAPathItCannotBind) {
  asio::io_context io;
  EXPECT_THROW(one_line_server::OneLineServer(
                   io, "/nonexistent-dir/mcp-bridge.sock",
                   [](one_line_server::Connection&,
                      std::optional<std::string>) -> asio::awaitable<void> { co_return; },
                   16),
               std::system_error);
}

}  // namespace
