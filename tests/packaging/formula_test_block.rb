# Runs the `test do` block of a Homebrew formula against an installed tree, the way
# `brew test` would, with the few Homebrew helpers such blocks use:
#   ruby formula_test_block.rb FORMULA PREFIX
# Written for Ruby 2.6 too, the one macOS ships.
require "json"
require "open3"
require "pathname"

# Homebrew's formula class as far as a formula file and its test block need it.
class Formula
  @formulae = []

  class << self
    attr_reader :test_block, :source_url, :formulae

    def inherited(formula)
      super
      Formula.formulae << formula
    end

    def url(address, **)
      @source_url = address
    end

    def test(&block)
      @test_block = block
    end

    # desc, homepage, sha256, depends_on and the rest only describe the package.
    def method_missing(*); end

    def respond_to_missing?(*)
      true
    end
  end

  def initialize(prefix)
    @prefix = Pathname(prefix)
  end

  def bin
    @prefix / "bin"
  end

  def version
    self.class.source_url[/v(\d+(?:\.\d+)+)\.tar\.gz\z/, 1]
  end

  def shell_output(command, expected_status = 0)
    output, status = Open3.capture2(command)
    check_status(command, status, expected_status)
    output
  end

  def pipe_output(command, input, expected_status = nil)
    output, status = Open3.capture2(command, stdin_data: input)
    check_status(command, status, expected_status) if expected_status
    output
  end

  def assert_match(pattern, text)
    pattern = Regexp.new(Regexp.escape(pattern)) if pattern.is_a?(String)
    raise "#{pattern.inspect} not found in #{text.inspect}" unless pattern.match?(text)
  end

  def assert_equal(expected, actual)
    raise "expected #{expected.inspect}, got #{actual.inspect}" unless expected == actual
  end

  def assert_includes(collection, item)
    raise "#{item.inspect} not in #{collection.inspect}" unless collection.include?(item)
  end

  private

  def check_status(command, status, expected)
    raise "#{command} exited with #{status.exitstatus}, not #{expected}" unless status.exitstatus == expected
  end
end

formula_file, prefix = ARGV
abort "usage: ruby #{$PROGRAM_NAME} FORMULA PREFIX" unless formula_file && prefix
load formula_file
formula = Formula.formulae.first
formula.new(prefix).instance_eval(&formula.test_block)
puts "#{formula.name}: the formula's test passed against #{prefix}"
