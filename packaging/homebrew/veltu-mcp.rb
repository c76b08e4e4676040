# A formula for a Homebrew tap: builds veltu-mcp from the release's source with CMake.
# The release job fills in the archive's address and SHA-256 for each version.
class VeltuMcp < Formula
  desc "MCP server for the meetings recorded by the Veltu desktop app"
  homepage "https://github.com/veltu-mcp/veltu-mcp"
  url "https://github.com/veltu-mcp/veltu-mcp/archive/refs/tags/v1.15.2.tar.gz"
  sha256 "0000000000000000000000000000000000000000000000000000000000000000"
  head "https://github.com/veltu-mcp/veltu-mcp.git", branch: "main"

  # Asio, nlohmann-json, spdlog (with fmt) and tl-expected are used header-only: build time only.
  depends_on "asio" => :build
  depends_on "cmake" => :build
  depends_on "ninja" => :build
  depends_on "nlohmann-json" => :build
  depends_on "spdlog" => :build
  depends_on "tl-expected" => :build
  # Apple's libc++ has std::to_chars for floating point from macOS 13.3 on.
  depends_on macos: :ventura

  def install
    system "cmake", "-S", ".", "-B", "build", "-G", "Ninja",
           "-DVELTU_BUILD_TESTS=OFF", "-DVELTU_USE_CCACHE=OFF", *std_cmake_args
    system "cmake", "--build", "build"
    # The server, the setup check, the sample app with its library, and the manual page.
    system "cmake", "--install", "build"
  end

  def caveats
    <<~EOS
      Give your assistant's host the absolute path #{opt_bin}/veltu-mcp.
      With the Veltu app open, #{opt_bin}/veltu-mcp-check tells whether it answers and
      prints configurations to paste.
    EOS
  end

  test do
    assert_match "veltu-mcp #{version}", shell_output("#{bin}/veltu-mcp --version")
    session = <<~JSON
      {"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"brew-test","version":"1.0"}}}
      {"jsonrpc":"2.0","method":"notifications/initialized"}
      {"jsonrpc":"2.0","id":2,"method":"tools/list"}
    JSON
    answers = pipe_output("#{bin}/veltu-mcp", session, 0).lines.map { |line| JSON.parse(line) }
    tools = answers.find { |answer| answer["id"] == 2 }["result"]["tools"].map { |tool| tool["name"] }
    assert_equal 16, tools.length
    assert_includes tools, "search-transcripts"
    assert_includes tools, "delete-action-point"
  end
end
