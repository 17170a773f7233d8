/*
 * Checks FlvIsWhole on one 2 s FLV, made by the ffmpeg program once for the suite, and on copies
 * cut or damaged at known places. A file counts as whole only when it ends right after the header
 * or after a tag with its matching size field.
 */
#include "pipeline/flv_layout.h"

#include <gtest/gtest.h>

#include "support/media_tools.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using test::TempDir;

class FlvLayoutTest : public testing::Test {
 protected:
  // The folder is made on the heap here and deleted in TearDownTestSuite, so every test of the
  // suite shares one file.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    ASSERT_EQ(test::MakeFlv(dir_->Path("whole.flv"), 2, {"-c:a", "libmp3lame"}), "");
    whole_ = test::ReadFile(dir_->Path("whole.flv"));
  }
  static void TearDownTestSuite() { delete dir_; }

  // The size of the file's first tag with its size field, read from its header.
  static size_t FirstTagEnd() {
    const auto byte = [](size_t i) { return static_cast<unsigned char>(whole_[i]); };
    // 13 bytes of file header and first size field, then 11 bytes of tag header, then the 24-bit
    // big-endian data size read from bytes 14 to 16, then the tag's 4-byte size field.
    return 13 + 11 + (byte(14) << 16 | byte(15) << 8 | byte(16)) + 4;
  }

  static TempDir* dir_;
  static std::string whole_;
};

TempDir* FlvLayoutTest::dir_ = nullptr;
std::string FlvLayoutTest::whole_;

TEST_F(FlvLayoutTest, OnlyAFileThatEndsWithAWholeTagIsComplete) {
  ASSERT_GT(whole_.size(), 1000u);
  std::string broken = whole_;
  // Flipping one bit in the last byte of the final size field keeps the file's length but breaks
  // the match.
  broken[broken.size() - 1] ^= 0x40;  // the last tag's size no longer fits
  const struct {
    const char* name;
    std::string bytes;
    bool complete;
  } cases[] = {
      {"whole", whole_, true},
      {"header and no tags", whole_.substr(0, 13), true},
      {"cut after the first tag", whole_.substr(0, FirstTagEnd()), true},
      {"empty", "", false},
      {"header cut short", whole_.substr(0, 9), false},
      {"cut inside the first tag", whole_.substr(0, 20), false},
      {"cut in the middle", whole_.substr(0, whole_.size() / 2), false},
      {"last size field cut", whole_.substr(0, whole_.size() - 2), false},
      {"last byte missing", whole_.substr(0, whole_.size() - 1), false},
      {"last size wrong", broken, false},
  };
  for (const auto& c : cases) {
    const std::string path = dir_->Path(std::string(c.name) + ".flv");
    test::WriteFile(path, c.bytes);
    FileBytes file(path);
    EXPECT_EQ(FlvIsWhole(file), c.complete) << c.name;
  }
  FileBytes absent(dir_->Path("absent.flv"));
  EXPECT_FALSE(FlvIsWhole(absent));
}

}  // namespace
}  // namespace tunevale
