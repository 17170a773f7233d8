/*
 * Checks the template and HTML files shipped in the data directory's res folder against the code
 * that fills them. Each file is read whole through Read. The marker test compares the names
 * FindTemplateMarkers reports with the kTemplates table, and the network test searches the raw
 * text for outside references. The result page tests render a NameValueList record through
 * GetHtmlResult and search the HTML for fixed fragments, then feed a rendered href back through
 * Link and ParsePageCommand, so rendering and command parsing must agree on escaping.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "pages/page_command.h"
#include "pages/result_page.h"
#include "pages/template_markers.h"
#include "pages/yew_tpl.h"
#include "search/result_scraping.h"
#include "support/temp_dir.h"
#include "util/files.h"
#include "util/text.h"

namespace tunevale {
namespace {

// The trailing slash lets callers join a bare file name, as in kRes + "result.tpl".
const std::string kRes = std::string(TUNEVALE_DATA_DIR) + "/res/";

// A missing or unreadable file fails the calling test with the file's name and yields an empty
// string, so the checks after it still run and fail on their own.
std::string Read(const std::string& name) {
  const auto bytes = ReadFileBytes(kRes + name);
  EXPECT_TRUE(bytes) << name;
  return bytes.value_or("");
}

// Blocks in a file must match this set exactly, while its variables need only be a subset of the
// offered ones.
struct Offered {
  std::set<std::string> variables;
  std::set<std::string> blocks;
};

// What the renderers set: a name outside these would render empty, and a brace pair in a
// script that happens to look like a variable would vanish.
const std::map<std::string, Offered> kTemplates = {
    {"result.tpl",
     {{"SC_KEY", "TOPBANNERINFO", "BOTTOMBANNERINFO", "SEARCHCOUNT", "APP_PATH", "YT_ID",
       "YT_TITLE", "YT_TITLE_URL", "RUN_TIME", "YT_LONG", "POPULARITY", "ID", "SUGGESTTAB_CLASS",
       "DOWNLOADTAB_CLASS", "PAGE", "PAGE_ID", "CURRENTPAGE", "LAST_CURRENTPAGE", "SHOWN"},
      {"suggest", "youtube", "pages", "cutshort"}}},
    {"category.tpl", {{"APP_PATH", "CATEGORY_NAME", "ID"}, {"categories"}}},
    {"keywordlist.tpl", {{"KEYWORD", "PAGE"}, {"keywords", "pages"}}},
};

TEST(ShippedPages, TemplatesUseOnlyTheNamesTheRenderersSet) {
  for (const auto& [name, offered] : kTemplates) {
    const std::string text = Read(name);
    TYewTpl tpl;
    // A file whose begin and end markers do not pair up is refused here.
    EXPECT_TRUE(tpl.LoadTemplateText(text)) << name;
    std::set<std::string> blocks;
    // Every marker that is not a variable is collected as a block, into a set, so a block used
    // twice counts once.
    for (const TemplateMarker& marker : FindTemplateMarkers(text)) {
      if (marker.kind == TemplateMarkerKind::kVariable) {
        EXPECT_TRUE(offered.variables.contains(marker.name))
            << name << ": {" << marker.name << "} on line " << marker.line;
      } else {
        blocks.insert(marker.name);
      }
    }
    EXPECT_EQ(blocks, offered.blocks) << name;
  }
}

// The search runs over raw text, so these strings are banned inside scripts and comments too, and
// any url( or <link fails even when it points at a local file.
TEST(ShippedPages, NeedNoNetworkResource) {
  for (const char* name :
       {"result.tpl", "category.tpl", "keywordlist.tpl", "loading.html", "welcome.html"}) {
    const std::string text = Read(name);
    for (const char* reference :
         {"src=\"http", "src=\"//", "href=\"http", "href=\"//", "url(", "@import", "<link"}) {
      EXPECT_EQ(text.find(reference), std::string::npos) << name << " holds " << reference;
    }
  }
}

TEST(ShippedPages, ResultPageMarksRowsByEntryNumber) {
  // Suggest0 and LIST0 carry the same id s0, so the list row for entry 1 is dropped as a repeat.
  // The suggestion stays entry0 with PID=0, and r1 becomes entry2 with PID=2.
  NameValueList record({"SEARCHKEY=love", "Suggest0=s0|Sugg|61", "LIST0=s0", "TITLE0=Sugg",
                        "RUNTIME0=1:01", "POP0=4.0", "LIST1=r1", "TITLE1=Rock &amp; Roll",
                        "RUNTIME1=3:45", "POP1=4.5", "CURRENT_PAGE=1", "PAGE0=2", "PAGE1=Next"});
  const RenderedPage page = GetHtmlResult(record, kRes + "result.tpl", "/opt/tunevale");
  ASSERT_TRUE(page.status) << page.status.error;
  const std::string& html = page.html;
  // The fragments show the derived values: RUNTIME1 3:45 gives LONG=225 (3*60+45), POP1 4.5 gives
  // data-popularity 45, and the & and ; of the title appear as %2526 and %253B, percent-encoded
  // and then with each % encoded again.
  for (const char* expected :
       {"function ShowIcon(entry)", "function ShowDIcon(entry)", "id=\"entry0\"", "id=\"entry2\"",
        "href=\"xmd:ACTION=Play&amp;ID=r1&amp;TITLE=Rock+%2526amp%253B+Roll&amp;LONG=225"
        "&amp;PID=2\"",
        "href=\"xmd:ACTION=Download&amp;ID=s0&amp;TITLE=Sugg&amp;LONG=61&amp;PID=0\"",
        "<span class=\"current\">1</span><a href=\"xmd:ACTION=FlipPage&amp;PAGE=2\">2</a>",
        "href=\"xmd:ACTION=FlipPage&amp;PAGE=2\">Next</a>", "data-popularity=\"45\"",
        "<div class=\"title\">Rock &amp; Roll</div>", "<q>love</q>"}) {
    EXPECT_NE(html.find(expected), std::string::npos) << expected;
  }
  // The repeated entry 1 has no row.
  EXPECT_EQ(html.find("id=\"entry1\""), std::string::npos);
}

// The href that begins with the text, as the browser hands it over: HTML references decoded.
std::string Link(const std::string& html, const std::string& begin) {
  // The 6 skips href=" itself. &quot; is decoded before &amp;, so a literal &amp;quot; comes out
  // as &quot; rather than a quote.
  const size_t at = html.find("href=\"" + begin);
  if (at == std::string::npos) return std::string();
  const size_t from = at + 6;
  return ReplaceAll(ReplaceAll(html.substr(from, html.find('"', from) - from), "&quot;", "\""),
                    "&amp;", "&");
}

// Values that are never markup cannot leave their attribute or add a command parameter, and
// still reach the command whole.
TEST(ShippedPages, HostileValuesStayInTheirPlace) {
  // The id carries a double quote, an apostrophe and an &ACTION= part that would add a parameter
  // if it were not encoded.
  const std::string id = "x\" onclick=\"steal()'&ACTION=Download";
  const std::string suggested = "s<0>&ID=other";
  NameValueList record({"Suggest0=" + suggested + "|Sugg|6'1\"", "LIST0=" + id, "TITLE0=T",
                        "RUNTIME0=3:45", "POP0=4\" onmouseover=\"steal()",
                        "CURRENT_PAGE=1<img src=x onerror=steal()>", "PAGE0=2' onclick='steal()",
                        "PAGE1=Next"});
  const RenderedPage page = GetHtmlResult(record, kRes + "result.tpl", "/opt/tunevale");
  ASSERT_TRUE(page.status) << page.status.error;
  for (const char* injected :
       {"onclick=\"steal", "onclick='steal", "onmouseover=\"steal", "<img src=x", "ID=other"}) {
    EXPECT_EQ(page.html.find(injected), std::string::npos) << injected;
  }
  // The first Play href in the page belongs to the suggestion, so its id must come back as the
  // whole suggested value, &ID=other included.
  const PageCommand play = ParsePageCommand(Link(page.html, "xmd:ACTION=Play"), "");
  EXPECT_EQ(play.record.Action, kActionPlay);
  EXPECT_EQ(play.record.Id, suggested);
  // This prefix picks the list row, whose id begins with x. Its Long comes from RUNTIME0, 3:45 =
  // 225.
  const PageCommand download =
      ParsePageCommand(Link(page.html, "xmd:ACTION=Download&amp;ID=x"), "");
  EXPECT_EQ(download.record.Action, kActionDownload);
  EXPECT_EQ(download.record.Id, id);
  EXPECT_EQ(download.record.Long, 225);
  // A popularity that is not a number is written through as it stands, with its quotes turned into
  // &quot;.
  EXPECT_NE(page.html.find("data-popularity=\"4&quot; onmouseover=&quot;steal()\""),
            std::string::npos);
}

TEST(ShippedPages, APageReadInPartSaysSo) {
  NameValueList whole({"LIST0=a", "TITLE0=A"});
  const RenderedPage complete = GetHtmlResult(whole, kRes + "result.tpl", "/opt/tunevale");
  EXPECT_EQ(complete.html.find("class=\"notice\""), std::string::npos);

  // Only the kCutShortName flag differs from the whole record above.
  NameValueList part({"LIST0=a", "TITLE0=A", std::string(kCutShortName) + "=1"});
  const RenderedPage cut = GetHtmlResult(part, kRes + "result.tpl", "/opt/tunevale");
  ASSERT_TRUE(cut.status) << cut.status.error;
  // The words are the language's, filled in around the count.
  EXPECT_NE(cut.html.find("only its first</span> 1 <span data-text=\"PAGE_CutShortAfter\">"),
            std::string::npos)
      << cut.html;
}

}  // namespace
}  // namespace tunevale
