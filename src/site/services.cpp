/*
 * Builds the plain-text answers of the site's services as CRLF-ended KEY=VALUE lines, all joined
 * by Line. SearchAnswer chooses among the special keywords and ordinary searches; DirectAnswer,
 * the pattern block and the banners are the pieces it puts together. The other functions each
 * build one fixed answer from the base address and, for categories and redirects, from the
 * catalogue.
 */
#include "services.h"

#include <algorithm>

#include "encoding.h"
#include "util/text.h"
#include "util/url.h"

namespace tunevale::site {

namespace {

// One answer line, "name=value\r\n"; the value is not escaped, so callers escape whatever the
// reader would take as markup.
std::string Line(const std::string& name, const std::string& value) {
  return name + "=" + value + "\r\n";
}

// Takes the vector by value, so the caller's order is kept. The stable sort puts the highest
// rating first and leaves equal ratings in catalogue order; at most count songs remain.
std::vector<const Song*> TopRated(std::vector<const Song*> songs, size_t count) {
  std::stable_sort(songs.begin(), songs.end(),
                   [](const Song* a, const Song* b) { return a->rating > b->rating; });
  songs.resize(std::min(songs.size(), count));
  return songs;
}

// The top banner counts the hits with singular or plural ("1 song", "2 songs") and escapes the
// keyword; the bottom banner is fixed text.
std::string Banners(const std::string& keyword, size_t hits) {
  return Line("TOPBANNERINFO", "<div class=\"banner\">" + std::to_string(hits) +
                                   (hits == 1 ? " song" : " songs") + " found for <b>" +
                                   HtmlEscape(keyword) + "</b></div>") +
         Line("BOTTOMBANNERINFO",
              "<div class=\"banner\">Songs are provided by the Tunevale stand-in site.</div>");
}

// Expressions for OtherLayoutResultPage; the page has no pager, echo or count.
std::string OtherLayoutPatterns() {
  // The empty pages and currentpage values match the other layout's page, which has neither.
  return Line("Pattern.list", "<li data-video=\"([^\"]*)\"") +
         Line("Pattern.title", "<span class=\"name\">(.*)</span></li>") +
         Line("Pattern.runtime", "data-length=\"([^\"]*)\"") +
         Line("Pattern.popularity", "data-stars=\"([^\"]*)\"") +
         Line("Pattern.searchcount", "data-total=\"([^\"]*)\"") +
         Line("Pattern.searchkey", "<title>(.*)</title>") + Line("Pattern.pages", "") +
         Line("Pattern.currentpage", "");
}

}  // namespace

// The keyword is unescaped and trimmed before any comparison, so each special keyword matches
// regardless of case and surrounding spaces when SameText ignores case. The redirect keyword
// returns before any search; the direct keyword answers with the twelve best-rated songs of the
// whole catalogue.
std::string SearchAnswer(const Catalogue& catalogue, const std::string& base,
                         const std::string& keyword, const std::string& page) {
  const std::string words = Trim(HtmlUnescape(keyword));
  if (SameText(words, kRedirectKeyword)) return Line("RedirectURL", base + "/info/news.html");
  const std::vector<const Song*> hits = catalogue.Search(words);
  if (SameText(words, kDirectKeyword)) {
    return DirectAnswer(kDirectKeyword, TopRated(catalogue.Search(""), 12), 1, false) +
           Banners(words, 12);
  }
  const bool otherLayout = SameText(words, kOtherLayoutKeyword);
  // With the other layout the banner counts the whole catalogue, while the suggestions below still
  // come from the keyword's own hits.
  const std::vector<const Song*> shown = otherLayout ? catalogue.Search("") : hits;
  // The search address uses the trimmed words with upper-case hex escapes; a page of "0" goes out
  // as an empty Page value.
  std::string answer =
      Line("SearchKeyURL", base + (otherLayout ? "/results2" : "/results") +
                               "?search_query=" + FormUrlEncode(words, HexDigits::kUpper)) +
      Line("Page", page == "0" ? std::string() : page);
  if (otherLayout) answer += OtherLayoutPatterns();
  // Up to three suggestions, numbered Suggest0 to Suggest2, each "id|title|seconds".
  const std::vector<const Song*> suggestions = TopRated(hits, 3);
  for (size_t i = 0; i < suggestions.size(); ++i) {
    answer +=
        Line("Suggest" + std::to_string(i), suggestions[i]->id + "|" + suggestions[i]->title + "|" +
                                                std::to_string(suggestions[i]->seconds));
  }
  return answer + Banners(words, shown.size());
}

std::string DirectAnswer(const std::string& keyword, const std::vector<const Song*>& songs,
                         int page, bool morePages) {
  std::string answer = Line("SEARCHKEY", HtmlEscape(keyword)) +
                       Line("SEARCHCOUNT", " of about <strong>" + std::to_string(songs.size()));
  for (size_t i = 0; i < songs.size(); ++i) {
    const std::string n = std::to_string(i);
    const int seconds = songs[i]->seconds;
    answer += Line("LIST" + n, songs[i]->id) + Line("TITLE" + n, HtmlEscape(songs[i]->title)) +
              Line("RUNTIME" + n,
                   std::to_string(seconds / 60) + ":" + IntToStrPadded(seconds % 60, 2, '0')) +
              Line("POP" + n, std::to_string(static_cast<int>(songs[i]->rating)) + "." +
                                  std::to_string(static_cast<int>(songs[i]->rating * 10) % 10));
  }
  // A single page (page 1 or lower, nothing more) gets no pager lines at all.
  if (page <= 1 && !morePages) return answer;
  // The pager as a result page shows it: the current page among its neighbours.
  answer += Line("CURRENT_PAGE", std::to_string(page));
  std::vector<std::string> links;
  if (page > 1) links.push_back("Previous");
  // The links run from up to four pages back to the current page, plus one more when more pages
  // follow. Page 7 with more pages gives Previous, 3, 4, 5, 6, 7, 8, Next as PAGE0 to PAGE7; page
  // 2 with none gives Previous, 1, 2.
  for (int n = std::max(1, page - 4); n <= page + (morePages ? 1 : 0); ++n) {
    links.push_back(std::to_string(n));
  }
  if (morePages) links.push_back("Next");
  for (size_t i = 0; i < links.size(); ++i) answer += Line("PAGE" + std::to_string(i), links[i]);
  return answer;
}

// Categories are numbered by their position, and that index is also the "c" parameter of each
// browse link.
std::string CategoryAnswer(const Catalogue& catalogue, const std::string& base) {
  const auto& categories = catalogue.Categories();
  std::string answer = Line("categories_count", std::to_string(categories.size()));
  for (size_t i = 0; i < categories.size(); ++i) {
    answer += Line(std::to_string(i) + "_name", categories[i].name) +
              Line(std::to_string(i) + "_url", base + "/browse?c=" + std::to_string(i));
  }
  return answer;
}

std::string RedirectAnswer(const Catalogue& catalogue, const std::string& base,
                           const std::string& videoId) {
  const Song* song = catalogue.Find(videoId);
  // An unknown id gives an Error line, not an address.
  if (!song) return Line("Error", "unknown video");
  const std::string watch = base + "/watch?v=" + song->id;
  // Some answers carry the address under the other key; the program takes either.
  const bool viaRedirect = song->id[0] < 'a';
  // Ids whose first character sorts before 'a' (digits, capitals, '-' and '_') get RedirectURL;
  // all others get DownloadURL.
  return viaRedirect ? Line("RedirectURL", watch) : Line("DownloadURL", watch);
}

std::string WatchAddressAnswer(const std::string& base, const std::string& videoId) {
  return Line("DownloadURL", base + "/watch?v=" + videoId);
}

// Only the Result value and the magic word vary; the notice text and the download page are fixed.
std::string UpdateAnswer(const std::string& base, const std::string& magicWord, int result) {
  return Line("magicword", magicWord) + Line("Result", std::to_string(result)) +
         Line("info", "Tunevale 9.0.0.0 is out, with a faster search. Download it now?") +
         Line("page", base + "/web/download");
}

// An INI-style [const] section. The %SC_KEY%, %PAGE% and %YT_…% placeholders are left as they are
// for the program to fill in, and every URL starts at base.
std::string ConstantsFile(const std::string& base) {
  return "; Constants of the stand-in site at " + base + "\r\n[const]\r\n" +
         Line("URL.SearchURL", base + "/search?SC_KEY=%SC_KEY%&PAGE=%PAGE%") +
         Line("URL.DownloadURL", base +
                                     "/client/download.php?SC_KEY=%SC_KEY%&ID=%YT_ID%"
                                     "&TITLE=%YT_TITLE%&LONG=%YT_LONG%") +
         Line("URL.HomeURL", base + "/hot") + Line("URL.InfoURL", base + "/info") +
         Line("URL.Categories", base + "/categories") + Line("URL.help", base + "/web/help") +
         Line("URL.home", base + "/web/home") + Line("URL.Redirect", base + "/web/redirect") +
         Line("URL.UpdateURL", base + "/update/?") + Line("URL.VideoSite", base) +
         Line("URL.PictureURL", base + "/vi/%YT_ID%/hqdefault.jpg");
}

}  // namespace tunevale::site
