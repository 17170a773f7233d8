/*
 * Tests TYewTpl, which replaces {NAME} variables and repeats sections marked by <!-- begin block
 * name --> and <!-- end block name -->. Each case loads template text, replays a list of Steps as
 * BeginBlock, SetVar and EndBlock calls, then calls Parse and reads Output, always in that order.
 * Table cases run through ExpectRenders and are named by their what field when they fail. Other
 * tests cover loading from files, refused templates and the nesting limit kMaxBlockDepth.
 */
#include "pages/yew_tpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tunevale {
namespace {

// One call of the filling side: BeginBlock(name), SetVar(name, value) or EndBlock().
struct Step {
  // kind picks which call Render makes. name is the block or variable name, and value is used only
  // by kSet.
  enum Kind { kBegin, kSet, kEnd } kind;
  std::string name;
  std::string value;
};
// Begin and End leave the fields they do not use empty.
Step Begin(std::string block) { return {Step::kBegin, std::move(block), ""}; }
Step Set(std::string name, std::string value) {
  return {Step::kSet, std::move(name), std::move(value)};
}
Step End() { return {Step::kEnd, "", ""}; }

struct RenderCase {
  const char* what;
  std::string templateText;
  std::vector<Step> steps;
  std::string expected;
};

// A refused load is reported but filling still goes on, so the returned output also shows what a
// refused template renders: nothing.
std::string Render(const std::string& templateText, const std::vector<Step>& steps) {
  TYewTpl tpl;
  const Status loaded = tpl.LoadTemplateText(templateText);
  EXPECT_TRUE(loaded) << loaded.error;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kBegin: tpl.BeginBlock(step.name); break;
      case Step::kSet: tpl.SetVar(step.name, step.value); break;
      case Step::kEnd: tpl.EndBlock(); break;
    }
  }
  // Parse runs only after every step, so the whole tree of instances is known before any text is
  // produced.
  tpl.Parse();
  return tpl.Output();
}

void ExpectRenders(const std::vector<RenderCase>& cases) {
  for (const RenderCase& c : cases) {
    EXPECT_EQ(Render(c.templateText, c.steps), c.expected) << c.what;
  }
}

TEST(TYewTpl, ReplacesVariableMarkers) {
  ExpectRenders({
      {"name in any case",
       "{SC_KEY}|{sc_key}|{Sc_Key}",
       {Set("SC_KEY", "rain")},
       "rain|rain|rain\r\n"},
      {"set with another case", "{Title}", {Set("TITLE", "x")}, "x\r\n"},
      {"digits and underscores after the first letter", "{a1_b2}", {Set("A1_B2", "ok")}, "ok\r\n"},
      {"braces that do not hold a name stay",
       "{1}{ a }{}{a-b}{_a}",
       {Set("a", "no")},
       "{1}{ a }{}{a-b}{_a}\r\n"},
      {"unset renders empty, also in scripts",
       "<script>var k = '{KEY}';</script>",
       {},
       "<script>var k = '';</script>\r\n"},
      {"inside attribute values",
       "<a href=\"xmd:ACTION=Download&ID={YT_ID}\">",
       {Set("YT_ID", "abc")},
       "<a href=\"xmd:ACTION=Download&ID=abc\">\r\n"},
      {"the first value set wins", "{X}", {Set("X", "first"), Set("x", "second")}, "first\r\n"},
      {"escaped apostrophe", "{T}", {Set("T", "Don\\'t \\\\'")}, "Don't \\'\r\n"},
      {"values are not interpreted",
       "{A}",
       {Set("A", "{B}<!-- begin block c -->"), Set("B", "b")},
       "{B}<!-- begin block c -->\r\n"},
      {"no HTML escaping", "{A}", {Set("A", "<b>R&B</b>")}, "<b>R&B</b>\r\n"},
      {"values may hold = and line breaks", "[{A}]", {Set("A", "x=1\ny=2")}, "[x=1\ny=2]\r\n"},
      {"a marker cannot span lines", "{A\n}", {Set("A", "no")}, "{A\r\n}\r\n"},
  });
}

TEST(TYewTpl, EndsEveryLineWithCrLf) {
  // Lone CR, lone LF and CR LF each count as one break, and each line, the last included, ends in
  // CR LF. An empty template yields empty output, not a lone CR LF.
  ExpectRenders({
      {"no final line break", "a\nb", {}, "a\r\nb\r\n"},
      {"CR, LF and CR LF", "a\rb\nc\r\nd\r\n", {}, "a\r\nb\r\nc\r\nd\r\n"},
      {"empty lines kept", "a\n\nb\n", {}, "a\r\n\r\nb\r\n"},
      {"empty template", "", {}, ""},
  });
}

TEST(TYewTpl, RepeatsBlocksOncePerInstance) {
  const std::string row = "head <!-- begin block row -->[{N}]<!-- end block row --> tail";
  // With no instance the block adds nothing, which leaves both spaces around it in "head  tail".
  // Markers need exactly one space after <!-- and one before -->, their keywords match in any
  // case, an end marker's name is not checked, and instances of blocks the template lacks are
  // dropped.
  ExpectRenders({
      {"three instances, text ahead written once",
       row,
       {Begin("row"), Set("N", "0"), End(), Begin("row"), Set("N", "1"), End(), Begin("row"),
        Set("N", "2"), End()},
       "head [0][1][2] tail\r\n"},
      {"no instance leaves the block out", row, {}, "head  tail\r\n"},
      {"lines of the body repeat with their breaks",
       "<ul>\n<!-- begin block li -->\n<li>{X}</li>\n<!-- end block li -->\n</ul>",
       {Begin("li"), Set("X", "1"), End(), Begin("li"), Set("X", "2"), End()},
       "<ul>\r\n\r\n<li>1</li>\r\n\r\n<li>2</li>\r\n\r\n</ul>\r\n"},
      {"sibling blocks with text between",
       "<!-- begin block a -->a<!-- end block a -->|<!-- begin block b -->b{V}<!-- end block b -->",
       {Begin("a"), End(), Begin("a"), End(), Begin("b"), Set("V", "1"), End()},
       "aa|b1\r\n"},
      {"markers in any case",
       "<!-- BEGIN BLOCK Row -->{n};<!-- End Block ROW -->",
       {Begin("row"), Set("N", "1"), End(), Begin("row"), Set("N", "2"), End()},
       "1;2;\r\n"},
      {"an end marker closes the innermost block whatever its name",
       "<!-- begin block a -->A<!-- begin block b -->B<!-- end block other -->a<!-- end block x "
       "-->",
       {Begin("a"), Begin("b"), End(), End(), Begin("a"), End()},
       "ABaAa\r\n"},
      {"a marker written with two spaces is text",
       "<!--  begin block x -->{V}",
       {Set("V", "v")},
       "<!--  begin block x -->v\r\n"},
      {"a marker without the blank before --> is text",
       "<!-- begin block x-->",
       {},
       "<!-- begin block x-->\r\n"},
      {"data for blocks the template lacks is ignored",
       "top",
       {Begin("ghost"), Set("V", "1"), End()},
       "top\r\n"},
  });
}

TEST(TYewTpl, LeavesOutAnEmptyBlockWithEverythingInIt) {
  // An absent block takes its nested blocks with it, while {V} outside still renders. In the
  // second case i exists only in the second o instance, giving (1)(2[w]).
  ExpectRenders({
      {"nested blocks and variables of an absent block",
       "<!-- begin block list -->L{V}<!-- begin block item -->I{V}<!-- end block item -->"
       "<!-- end block list -->after {V}",
       {Set("V", "top")},
       "after top\r\n"},
      {"an absent inner block inside present outer instances",
       "<!-- begin block o -->({V}<!-- begin block i -->[{W}]<!-- end block i -->)"
       "<!-- end block o -->",
       {Begin("o"), Set("V", "1"), End(), Begin("o"), Set("V", "2"), Begin("i"), Set("W", "w"),
        End(), End()},
       "(1)(2[w])\r\n"},
  });
}

// Inner instances belong to the outer instance they were begun in: a holds 0 and 1, b holds 2 and
// 3, and each inner instance reads O from its own parent.
TEST(TYewTpl, NumbersNestedInstancesPerParentInstance) {
  const std::string tmpl =
      "<!-- begin block outer -->{O}:<!-- begin block inner -->{O}{I},<!-- end block inner -->;"
      "<!-- end block outer -->";
  const std::vector<Step> steps = {
      Begin("outer"), Set("O", "a"), Begin("inner"), Set("I", "0"),  End(),         Begin("inner"),
      Set("I", "1"),  End(),         End(),          Begin("outer"), Set("O", "b"), Begin("inner"),
      Set("I", "2"),  End(),         Begin("inner"), Set("I", "3"),  End(),         End(),
  };
  EXPECT_EQ(Render(tmpl, steps), "a:a0,a1,;b:b2,b3,;\r\n");
}

TEST(TYewTpl, LooksVariablesUpFromTheInnermostInstanceOutwards) {
  const std::string tmpl =
      "{V}<!-- begin block b -->[{V}<!-- begin block c -->({V}{W})<!-- end block c -->]"
      "<!-- end block b -->";
  // Lookup goes from the instance outwards to the top level. The first b sets V=b0 and its c sets
  // nothing, so it renders b0 and the top-level w. The second b sets nothing, and its c sets c1
  // and x, so b shows t.
  ExpectRenders({
      {"top-level value inside blocks",
       tmpl,
       {Set("V", "t"), Begin("b"), Begin("c"), End(), End()},
       "t[t(t)]\r\n"},
      {"instance values shadow outer ones in their own instance only",
       tmpl,
       {Set("V", "t"), Set("W", "w"), Begin("b"), Set("V", "b0"), Begin("c"), End(), End(),
        Begin("b"), Begin("c"), Set("V", "c1"), Set("W", "x"), End(), End()},
       "t[b0(b0w)][t(c1x)]\r\n"},
      {"a template block name in another case finds the instances",
       "<!-- begin block YouTube -->{ID};<!-- end block YOUTUBE -->",
       {Begin("youtube"), Set("ID", "0"), End(), Begin("youtube"), Set("ID", "1"), End()},
       "0;1;\r\n"},
  });
}

TEST(TYewTpl, CountsSiblingBlocksByWholeName) {
  // "item" begun right after "items" must start its own count at 0.
  const std::string tmpl =
      "<!-- begin block items -->S{N}<!-- end block items -->|"
      "<!-- begin block item -->I{N}<!-- end block item -->";
  const std::vector<Step> steps = {Begin("items"), Set("N", "0"), End(),         Begin("items"),
                                   Set("N", "1"),  End(),         Begin("item"), Set("N", "0"),
                                   End(),          Begin("item"), Set("N", "1"), End()};
  // If the count were shared by name prefix, item would start at 2 and find no instances of its
  // own.
  EXPECT_EQ(Render(tmpl, steps), "S0S1|I0I1\r\n");
}

// The limit kMaxBlockDepth is 9, as the error text below shows.
TEST(TYewTpl, RendersNineNestedLevels) {
  std::string tmpl;
  std::vector<Step> steps;
  for (int level = 1; level <= kMaxBlockDepth; ++level) {
    tmpl += "<!-- begin block b" + std::to_string(level) + " -->" + std::to_string(level);
    steps.push_back(Begin("b" + std::to_string(level)));
  }
  tmpl += "{V}";
  steps.push_back(Set("V", "!"));
  for (int level = kMaxBlockDepth; level >= 1; --level) {
    tmpl += "<!-- end block b" + std::to_string(level) + " -->";
    steps.push_back(End());
  }
  // A second instance of the outermost block, holding nothing nested.
  steps.push_back(Begin("b1"));
  steps.push_back(End());
  // The first chain renders 1 through 9 and !, and the second b1 instance, with no b2 inside,
  // renders only 1.
  EXPECT_EQ(Render(tmpl, steps), "123456789!1\r\n");
}

TEST(TYewTpl, IgnoresEndBlocksWithoutOpenBlock) {
  const std::string tmpl = "{V}<!-- begin block b -->[{V}]<!-- end block b -->";
  // The two leading End calls find no open block and are dropped, so V still lands at the top
  // level.
  EXPECT_EQ(Render(tmpl, {End(), End(), Set("V", "t"), Begin("b"), End()}), "t[t]\r\n");
}

// Each marker sits on its own line, so begin marker n is on line n.
std::string NestedBeginMarkers(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "<!-- begin block b -->\n";
  for (int i = 0; i < count; ++i) text += "<!-- end block b -->\n";
  return text;
}

TEST(TYewTpl, RefusesBlocksThatDoNotPairUp) {
  struct Case {
    const char* what;
    std::string templateText;
    std::string error;
  };
  const Case cases[] = {
      {"end without begin", "x\n<!-- end block a -->",
       "line 2: \"end block a\" has no open block to close"},
      {"one end too many", "<!-- begin block a -->\n<!-- end block a -->\r\n<!-- END BLOCK a -->",
       "line 3: \"end block a\" has no open block to close"},
      {"begin without end", "<p>\n<!-- begin block rows -->\n{X}",
       "line 2: block \"rows\" has no end marker"},
      {"the innermost unclosed block is named",
       "<!-- begin block a -->\r<!-- begin block b -->\r<!-- end block b -->",
       "line 1: block \"a\" has no end marker"},
      {"ten levels", NestedBeginMarkers(kMaxBlockDepth + 1),
       "line 10: block \"b\" is nested deeper than 9 levels"},
  };
  for (const Case& c : cases) {
    TYewTpl tpl;
    const Status status = tpl.LoadTemplateText(c.templateText);
    EXPECT_FALSE(status) << c.what;
    EXPECT_EQ(status.error, c.error) << c.what;
    // A refused load leaves nothing to render, even after Parse.
    tpl.Parse();
    EXPECT_EQ(tpl.Output(), "") << c.what;
  }
  // Exactly kMaxBlockDepth levels still load.
  EXPECT_TRUE(TYewTpl().LoadTemplateText(NestedBeginMarkers(kMaxBlockDepth)));
}

TEST(TYewTpl, LoadsTemplateFiles) {
  test::TempDir dir;
  test::WriteFile(dir.Path("result.htm"),
                  "<p>{SC_KEY}</p>\r\n<!-- begin block youtube -->{ID}\n"
                  "<!-- end block youtube -->");
  TYewTpl tpl;
  const Status loaded = tpl.LoadTemplate(dir.Path("result.htm"));
  ASSERT_TRUE(loaded) << loaded.error;
  tpl.SetVar("SC_KEY", "rain");
  tpl.BeginBlock("youtube");
  tpl.SetVar("ID", "0");
  tpl.EndBlock();
  tpl.Parse();
  // The file's CR LF is kept and its LF converted. The block body "0\n" gives 0 and CR LF, and the
  // empty rest of the last line after the end marker adds the final CR LF.
  EXPECT_EQ(tpl.Output(), "<p>rain</p>\r\n0\r\n\r\n");
}

TEST(TYewTpl, NamesTheFileItCannotUse) {
  test::TempDir dir;
  test::WriteFile(dir.Path("broken.htm"), "<!-- begin block a -->\n");
  struct Case {
    std::string path;
    std::string error;
  };
  // A folder fails like a missing file, and a malformed file's load error gets "Template <path>, "
  // put before it.
  const Case cases[] = {
      {dir.Path("missing.htm"), "Cannot read the template file " + dir.Path("missing.htm")},
      {dir.Path(), "Cannot read the template file " + dir.Path()},
      {dir.Path("broken.htm"),
       "Template " + dir.Path("broken.htm") + ", line 1: block \"a\" has no end marker"},
  };
  for (const Case& c : cases) {
    TYewTpl tpl;
    const Status status = tpl.LoadTemplate(c.path);
    EXPECT_FALSE(status) << c.path;
    EXPECT_EQ(status.error, c.error);
  }
}

TEST(TYewTpl, ForgetsARefusedTemplate) {
  TYewTpl tpl;
  ASSERT_TRUE(tpl.LoadTemplateText("good {V}"));
  // The refused load also drops the good template loaded before it, so nothing renders.
  EXPECT_FALSE(tpl.LoadTemplateText("<!-- end block x -->"));
  tpl.SetVar("V", "v");
  tpl.Parse();
  EXPECT_EQ(tpl.Output(), "");
}

}  // namespace
}  // namespace tunevale
