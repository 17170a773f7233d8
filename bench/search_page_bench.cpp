// Time to scrape a result page of 1,000 entries and render it with the shipped template: the
// median of many rounds, in wall time and in processor time (which waiting for a processor on a
// busy machine does not count).
// Usage: search_page_bench [entries] [rounds]

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "config/settings.h"
#include "pages/result_page.h"
#include "platform/program_files.h"
#include "search/result_scraping.h"
#include "util/text.h"

namespace {

using namespace tunevale;
using Clock = std::chrono::steady_clock;

// The video site's markup, one entry per few lines, titles with the characters that matter.
std::string ResultPage(int entries) {
  // The header's count gives the entry total, so the "of about" figure matches the entries that
  // follow.
  std::string page =
      "<!DOCTYPE html>\n<html><head><title>love</title></head><body>\n"
      "<div id=\"search-header\"><span  class=\"search-query\">&ldquo;love&rdquo;</span></div>\n"
      "<div class=\"count\"><strong>1 - 20</strong> of about <strong>" +
      std::to_string(entries) + "</strong></div>\n";
  // Each entry carries a thumbnail link, a title link, a runtime, a rating image and an artist.
  // The title holds entities, an ampersand and a percent sign.
  for (int i = 0; i < entries; ++i) {
    char id[16];
    // The id is "vid" and eight zero-padded digits, so i = 3 gives "vid00000003", the id that
    // Suggest0 in the answer below names.
    std::snprintf(id, sizeof id, "vid%08d", i);
    // The runtime cycles through minutes 0 to 8 and two-digit seconds 00 to 59: i = 65 gives
    // "2:05".
    page += "<div class=\"vEntry\">\n<div class=\"v120WrapperInner\"><a href=\"/watch?v=" +
            std::string(id) + "\"><img src=\"/thumb/" + id + ".jpg\" width=\"120\"></a></div>\n" +
            "<a href=\"/watch?v=" + id + "\" onclick=\"track('VidVert');\">Song " +
            std::to_string(i) + " &amp; the &quot;Band&quot; - 100% Live</a>\n" +
            "<div class=\"runtime\">" + std::to_string(i % 9) + ":" +
            IntToStrPadded(i % 60, 2, '0') + "</div>\n" +
            "<img class=\"ratingVS ratingVS-4.5\" alt=\"4.5 stars\" src=\"/img/stars.gif\">\n" +
            "<div class=\"by\">Artist</div>\n</div>\n";
  }
  // The pager marks page 1 as current, links pages 2 to 6 and adds a Next link to page 2.
  page += "<div class=\"pager\">\n<span class=\"pagerCurrent\">1</span>\n";
  for (int n = 2; n <= 6; ++n) {
    page += "<a href=\"/results?page=" + std::to_string(n) + "\" class=\"pagerNotCurrent\">" +
            std::to_string(n) + "</a>\n";
  }
  return page + "<a href=\"/results?page=2\" class=\"pagerNotCurrent\">Next</a>\n</div>\n" +
         "</body></html>\n";
}

// Both figures, the processor median and the wall median, must fall below this bound.
constexpr double kGoalMs = 10.0;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The second argument of SafeStrToInt is what comes back when the text is no number, so a bad
  // argument falls back to 1000 entries or 50 rounds.
  const int entries = argc > 1 ? SafeStrToInt(argv[1], 1000) : 1000;
  const int rounds = argc > 2 ? SafeStrToInt(argv[2], 50) : 50;
  bench::PrintLoad("search page");
  const std::string folder = GetProgramDataFolder();
  // The user and common folders point at paths that do not exist, so only the program data folder
  // is meant to be read.
  const TSettings settings({folder, "/nonexistent/user", "/nonexistent/common"});
  const std::string page = ResultPage(entries);
  // The answer stands for the record a search leaves before scraping: its search address, two
  // suggestions and the two banners.
  const NameValueList answer({"SearchKeyURL=http://127.0.0.1/results?search_query=love",
                              "Suggest0=vid00000003|Song 3|185", "Suggest1=other000001|Other|200",
                              "TOPBANNERINFO=<b>top</b>", "BOTTOMBANNERINFO=bottom"});

  std::vector<double> scrape, render, total, scrapeCpu, renderCpu, totalCpu;
  size_t htmlSize = 0;
  for (int round = 0; round < rounds; ++round) {
    // Scraping writes into the record, so each round starts from a fresh copy of the same answer.
    NameValueList record = answer;
    const Clock::time_point start = Clock::now();
    // Thread processor time leaves out time spent waiting for a processor, so a busy machine
    // affects it less than wall time.
    const double cpuStart = bench::ThreadCpuSeconds();
    const Status scraped = ScrapeResultPage(page, ReadResultPatterns(record, settings), record);
    const Clock::time_point scrapedAt = Clock::now();
    const double cpuScraped = bench::ThreadCpuSeconds();
    const RenderedPage html = GetHtmlResult(record, folder + "res/result.tpl", folder);
    const Clock::time_point end = Clock::now();
    const double cpuEnd = bench::ThreadCpuSeconds();
    // A failure in any round ends the run with exit code 1 and no figures. The two error texts are
    // printed side by side.
    if (!scraped || !html.status) {
      std::fprintf(stderr, "failed: %s%s\n", scraped.error.c_str(), html.status.error.c_str());
      return 1;
    }
    // Every round renders the same input, so the last round's size stands for all of them.
    htmlSize = html.html.size();
    scrape.push_back(Milliseconds(scrapedAt - start));
    render.push_back(Milliseconds(end - scrapedAt));
    total.push_back(Milliseconds(end - start));
    scrapeCpu.push_back((cpuScraped - cpuStart) * 1000);
    renderCpu.push_back((cpuEnd - cpuScraped) * 1000);
    totalCpu.push_back((cpuEnd - cpuStart) * 1000);
  }
  using bench::Median;
  std::printf("result page of %d entries (%zu bytes), %d rounds, median times (processor):\n",
              entries, page.size(), rounds);
  std::printf(
      "  scrape  %7.2f ms (%.2f ms)\n  render  %7.2f ms (%.2f ms; %zu bytes of HTML)\n"
      "  total   %7.2f ms (%.2f ms)\n",
      Median(scrape), Median(scrapeCpu), Median(render), Median(renderCpu), htmlSize, Median(total),
      Median(totalCpu));
  const std::string name = "scrape+render " + std::to_string(entries) + " entries";
  const std::string goal = "< " + bench::FormatNumber(kGoalMs, "ms", 0);
  // The processor figure and the wall figure are printed separately, and each passes on its own
  // median.
  bench::PrintFigure({name + ", processor", bench::FormatNumber(Median(totalCpu), "ms"), "",
                      std::nullopt, goal, Median(totalCpu) < kGoalMs});
  bench::PrintFigure({name + ", wall", bench::FormatNumber(Median(total), "ms"), "", std::nullopt,
                      goal, Median(total) < kGoalMs});
  return 0;
}
