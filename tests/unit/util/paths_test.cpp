/*
 * Checks the path helpers against fixed inputs: joining a path onto a base directory, cutting file
 * names and extensions, adding or dropping a final slash, and canonicalizing paths that exist on
 * disk. Table rows print their inputs when they fail.
 */
#include "util/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace tunevale {
namespace {

TEST(ResolvePath, PlacesRelativePathsBelowAnAbsoluteBase) {
  struct Case {
    const char* base;
    const char* path;
    const char* expected;
  };
  // Only a base starting with a single "/" is joined. A base such as "//srv/share/", a relative
  // base or an empty base returns the path unchanged. So does a path that already starts with "/",
  // a drive letter or a URL scheme. A missing final slash on the base is supplied.
  const Case cases[] = {
      {"/opt/prog/", "data/x.txt", "/opt/prog/data/x.txt"},
      {"/opt/prog", "data/x.txt", "/opt/prog/data/x.txt"},
      {"/opt/prog/", "/tmp/x", "/tmp/x"},
      {"/opt/prog/", "D:/y", "D:/y"},
      {"/opt/prog/", "http://host/page", "http://host/page"},
      {"//srv/share/", "x", "x"},
      {"relative/", "x", "x"},
      {"", "x", "x"},
      {"/opt/prog/", "/", "/opt/prog//"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(c.base, c.path), c.expected) << c.base << " + " << c.path;
  }
  // ResolvePathFrom drops the last component of its first argument, so "/opt/prog/tunevale" acts
  // as the base "/opt/prog/".
  EXPECT_EQ(ResolvePathFrom("/opt/prog/tunevale", "res/a.html"), "/opt/prog/res/a.html");
}

TEST(FileNameWithoutExt, CutsAtTheLastDot) {
  EXPECT_EQ(FileNameWithoutExt("/usr/share/skins/Blue.Night.skn"), "Blue.Night");
  EXPECT_EQ(FileNameWithoutExt("a.b.lan"), "a.b");
  EXPECT_EQ(FileNameWithoutExt(".lan"), "");
  EXPECT_EQ(FileNameWithoutExt("/x/README"), "README");
}

TEST(Paths, TrailingSlashHelpers) {
  EXPECT_EQ(IncludeTrailingSlash("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingSlash("/a/"), "/a/");
  EXPECT_EQ(IncludeTrailingSlash(""), "");
  EXPECT_EQ(ExcludeTrailingSlash("/a/"), "/a");
  EXPECT_EQ(ExcludeTrailingSlash("/"), "/");
  EXPECT_EQ(ExtractFilePath("/a/b.txt"), "/a/");
  EXPECT_EQ(ExtractFilePath("b.txt"), "");
}

TEST(GetLongPath, CanonicalFormOfExistingPathsOnly) {
  test::TempDir dir;
  ::mkdir(dir.Path("real").c_str(), 0755);
  // The expected form comes from GetLongPath itself, so however the temporary directory is spelled
  // on disk does not matter. The ".." and "." steps collapse and the final slash is kept. A path
  // that does not exist comes back unchanged.
  const std::string canonical = GetLongPath(dir.Path());
  EXPECT_EQ(GetLongPath(dir.Path("real/../real/")), canonical + "real/");
  EXPECT_EQ(GetLongPath(dir.Path("real/./")), canonical + "real/");
  EXPECT_EQ(GetLongPath(dir.Path("missing/x")), dir.Path("missing/x"));
  EXPECT_EQ(GetLongPath(""), "");
}

}  // namespace
}  // namespace tunevale
