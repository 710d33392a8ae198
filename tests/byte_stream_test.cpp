// The command line's byte streams: what reaches a descriptor, in what order,
// and what a failed write leaves.
#include "platform/byte_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

// The two ends of a pipe large enough for every test's bytes.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    read_end = ends[0];
    write_end = ends[1];
    fcntl(write_end, F_SETPIPE_SZ, 1 << 20);
  }
  ~Pipe() {
    close(read_end);
    if (write_end >= 0) close(write_end);
  }
  std::string Drain() {
    close(write_end);
    write_end = -1;
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while ((got = read(read_end, chunk, sizeof chunk)) > 0)
      bytes.append(chunk, static_cast<std::size_t>(got));
    return bytes;
  }
};

TEST(ByteStreamTest, TextsAndNumbersAreWrittenAsTheyRead) {
  StringSink sink;
  sink << "die: d" << 100 << ", " << std::uint64_t{18446744073709551615u} << ' '
       << -7 << std::string(" results") << std::string_view("\n");
  EXPECT_EQ(sink.str(), "die: d100, 18446744073709551615 -7 results\n");
}

// Standard error, tied to standard output, comes after the output written
// before it even when both share one terminal or file.
TEST(ByteStreamTest, AMessageComesAfterTheOutputBeforeIt) {
  Pipe shared;
  {
    DescriptorSink out(shared.write_end);
    DescriptorSink err(shared.write_end, false, &out);
    out << "first line\n";
    err << "dicewright: a message\n";
    out << "last line\n";
  }
  EXPECT_EQ(shared.Drain(), "first line\ndicewright: a message\nlast line\n");
}

// Pieces smaller and larger than the buffer arrive whole and in order.
TEST(ByteStreamTest, EveryPieceArrivesInOrder) {
  Pipe pipe;
  std::string expected;
  {
    DescriptorSink out(pipe.write_end);
    for (const std::size_t size : {10u, 20000u, 5u, 16384u, 70000u, 1u}) {
      const std::string piece(size, static_cast<char>('a' + size % 26));
      out.Write(piece);
      expected += piece;
    }
    EXPECT_TRUE(out.Flush());
  }
  EXPECT_EQ(pipe.Drain(), expected);
}

// A full disk fails the write; the sink tells it and sends nothing more.
TEST(ByteStreamTest, AFailedWriteIsToldAndEndsTheSending) {
  const int full = open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  DescriptorSink out(full);
  out << "a line\n";
  EXPECT_FALSE(out.failed());  // still in the buffer
  EXPECT_FALSE(out.Flush());
  EXPECT_TRUE(out.failed());
  out << "more\n";
  EXPECT_FALSE(out.Flush());
  close(full);
}

TEST(ByteStreamTest, ASourceGivesItsBytesThenTheEnd) {
  StringSource source("0123456789");
  char buffer[4];
  std::string read_back;
  long got;
  while ((got = source.Read(buffer, sizeof buffer)) > 0)
    read_back.append(buffer, static_cast<std::size_t>(got));
  EXPECT_EQ(got, 0);
  EXPECT_EQ(read_back, "0123456789");

  Pipe pipe;
  ASSERT_EQ(write(pipe.write_end, "abc", 3), 3);
  close(pipe.write_end);
  pipe.write_end = -1;
  DescriptorSource descriptor(pipe.read_end);
  EXPECT_EQ(descriptor.Read(buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(descriptor.Read(buffer, sizeof buffer), 0);
  DescriptorSource closed(-1);
  EXPECT_EQ(closed.Read(buffer, sizeof buffer), -1);
}

}  // namespace
