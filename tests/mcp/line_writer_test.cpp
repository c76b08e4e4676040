/*
 * Tests LineWriter, which queues lines for a file descriptor and reports progress through a
 * callback run on the asio loop. Pipes are written from the loop itself, as in_loop() shows, while
 * regular files are written from a thread of the writer's own. Either way write() returns without
 * blocking, waiting_bytes() counts what is queued, and broken() marks a descriptor that failed,
 * after which writes are dropped.
 */
#include "mcp/line_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <asio/post.hpp>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "support/pipe.hpp"

namespace {

using test_support::Pipe;

// The loop's view of a writer: how often it heard of progress.
struct Writer {
  // The callback captures this, so a Writer must stay where it was built.
  Writer(asio::io_context& loop, int fd) : writer(loop, fd, [this] { ++progress_reports; }) {}
  int progress_reports = 0;
  mcp::LineWriter writer;
};

std::string file_text(std::FILE* file) {
  // The writer's output moved the shared file position, so reading starts over from the beginning.
  std::rewind(file);
  std::string text;
  char chunk[4096];
  while (std::size_t got = std::fread(chunk, 1, sizeof chunk, file)) {
    text.append(chunk, got);
  }
  return text;
}

TEST(LineWriter, WritesLinesInOrderToAPipeFromTheLoop) {
  Pipe pipe;
  std::string output;
  // The pipe is drained on another thread so the loop can finish writing. Closing the write end
  // after the writer is gone lets the reader finish.
  std::thread reader([&] { output = pipe.read_all(); });
  {
    asio::io_context loop(1);
    Writer out(loop, pipe.write_end);
    EXPECT_TRUE(out.writer.in_loop());
    for (int i = 0; i < 1000; ++i) {
      out.writer.write(std::to_string(i) + std::string(500, '.') + "\n");
    }
    loop.run();
    EXPECT_EQ(out.writer.waiting_bytes(), 0u);
    EXPECT_FALSE(out.writer.broken());
  }
  pipe.close_write();
  reader.join();
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    expected += std::to_string(i) + std::string(500, '.') + "\n";
  }
  EXPECT_EQ(output, expected);
}

TEST(LineWriter, WritesARegularFileFromAThreadOfItsOwn) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  asio::io_context loop(1);
  Writer out(loop, ::fileno(file));
  EXPECT_FALSE(out.writer.in_loop());
  out.writer.write("one\n");
  out.writer.write("two\n");
  // The loop keeps running until the thread has reported the bytes written.
  loop.run();
  EXPECT_EQ(out.writer.waiting_bytes(), 0u);
  EXPECT_GE(out.progress_reports, 1);
  EXPECT_EQ(file_text(file), "one\ntwo\n");
  std::fclose(file);
}

TEST(LineWriter, NeverBlocksTheLoopWhileTheClientIsNotReading) {
  Pipe pipe;
  asio::io_context loop(1);
  Writer out(loop, pipe.write_end);
  const std::string line(1000, 'x');
  for (int i = 0; i < 1000; ++i) {  // far more than a pipe holds
    out.writer.write(line + "\n");
  }
  // poll runs only the handlers that are already ready, so with nobody reading, over half a
  // megabyte stays queued instead of the loop waiting.
  loop.poll();
  EXPECT_GT(out.writer.waiting_bytes(), 500'000u);
  std::string output;
  std::thread reader([&] { output = pipe.read_all(); });
  loop.run();
  EXPECT_EQ(out.writer.waiting_bytes(), 0u);
  EXPECT_GE(out.progress_reports, 1);
  pipe.close_write();
  reader.join();
  // 1000 lines, each 1000 bytes plus a newline.
  EXPECT_EQ(output.size(), 1000u * 1001u);
}

TEST(LineWriter, BreaksWhenTheReaderIsGone) {
  // Ignoring SIGPIPE makes a write to a pipe with no reader fail with an error instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  pipe.close_read();
  asio::io_context loop(1);
  Writer out(loop, pipe.write_end);
  out.writer.write("lost\n");
  EXPECT_EQ(out.progress_reports, 0);  // reported on the loop, never inside write
  loop.run();
  EXPECT_TRUE(out.writer.broken());
  EXPECT_EQ(out.progress_reports, 1);
  // Once the writer is broken, further lines are dropped rather than queued.
  out.writer.write("also lost\n");
  EXPECT_EQ(out.writer.waiting_bytes(), 0u);
}

TEST(LineWriter, BreaksWhenAThreadWriteFails) {
  // Every write to /dev/full fails, so the first line breaks the writer and nothing stays queued.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  {
    asio::io_context loop(1);
    Writer out(loop, full);
    out.writer.write("lost\n");
    loop.run();
    EXPECT_TRUE(out.writer.broken());
    EXPECT_EQ(out.writer.waiting_bytes(), 0u);
  }
  ::close(full);
}

// The pipe starts in blocking mode. The writer switches it to non-blocking while it lives and
// restores the flag when it is destroyed.
TEST(LineWriter, RestoresTheBlockingModeItFound) {
  Pipe pipe;
  {
    asio::io_context loop(1);
    Writer out(loop, pipe.write_end);
    EXPECT_NE(::fcntl(pipe.write_end, F_GETFL) & O_NONBLOCK, 0);
  }
  EXPECT_EQ(::fcntl(pipe.write_end, F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
