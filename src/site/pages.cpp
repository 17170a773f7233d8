/*
 * Builds every HTML page the site serves as plain strings. This includes search results in two
 * layouts, category pages, watch pages and the service's own pages with "xmd:" command links. Each
 * page starts from Head and ends with the closing tags. The result and category pages split a list
 * of hits into pages of kResultsPerPage through PageOf or their own modulo arithmetic. User text
 * goes through HtmlEscape in content and through FormUrlEncode in addresses.
 */
#include "pages.h"

#include <algorithm>
#include <cstdio>

#include "encoding.h"
#include "util/url.h"

namespace tunevale::site {

namespace {

std::string PlayTime(int seconds) {
  char text[16];
  // For example, 185 seconds gives "3:05".
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

std::string Rating(double rating) {
  char text[8];
  std::snprintf(text, sizeof text, "%.1f", rating);
  return text;
}

std::vector<const Song*> PageOf(const std::vector<const Song*>& hits, int page) {
  // Page numbers below 1 count as page 1. Page 3 covers hits 40 to 59, and a page past the end is
  // empty.
  const size_t first = static_cast<size_t>(std::max(page, 1) - 1) * kResultsPerPage;
  if (first >= hits.size()) return {};
  const size_t last = std::min(hits.size(), first + kResultsPerPage);
  return {hits.begin() + static_cast<std::ptrdiff_t>(first),
          hits.begin() + static_cast<std::ptrdiff_t>(last)};
}

int PageCount(size_t hits) {
  // Rounds up: 41 hits make 3 pages, and no hits make 0.
  return static_cast<int>((hits + kResultsPerPage - 1) / kResultsPerPage);
}

const char* kHead =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%s</title></head><body>\n";

std::string Head(const std::string& title) {
  char text[512];
  std::snprintf(text, sizeof text, kHead, HtmlEscape(title).c_str());
  return text;
}

std::string CommandLinks(const Song& song, int entry) {
  // The Play and Download links carry the same fields. The title uses the doubled escape of
  // CommandTitle, and PID is the entry's position on the page.
  const std::string common = "&ID=" + song.id + "&TITLE=" + CommandTitle(song.title) +
                             "&LONG=" + std::to_string(song.seconds) +
                             "&PID=" + std::to_string(entry);
  return "<a href=\"xmd:ACTION=Play" + common + "\">Preview</a> " +
         "<a href=\"xmd:ACTION=Download" + common + "\">Download</a> " +
         "<a href=\"xmd:ACTION=Search&KEYWORD=" + FormUrlEncode(song.artist, HexDigits::kUpper) +
         "\">More by " + HtmlEscape(song.artist) + "</a>";
}

}  // namespace

std::string ResultPage(const std::string& query, const std::vector<const Song*>& hits, int page,
                       size_t padding) {
  // Clamped here as well, so the pager's Previous, Next and window agree with what PageOf shows.
  page = std::max(page, 1);
  std::string html = Head(query + " - Video Search");
  html += "<div id=\"search-header\"><span  class=\"search-query\">&ldquo;" + HtmlEscape(query) +
          "&rdquo;</span></div>\n";
  html += "<div class=\"count\"><strong>1 - 20</strong> of about <strong>" +
          std::to_string(hits.size()) + "</strong></div>\n";
  if (padding > 0) {
    // Filler inside an HTML comment, so the page grows without adding entries.
    html += "<!-- ";
    html.append(padding, 'x');
    html += " -->\n";
  }
  for (const Song* song : PageOf(hits, page)) {
    html += "<div class=\"vEntry\">\n";
    html += "<div class=\"v120WrapperInner\"><a href=\"/watch?v=" + song->id +
            "\"><img src=\"/thumb/" + song->id + ".jpg\" width=\"120\"></a></div>\n";
    html += "<a href=\"/watch?v=" + song->id + "\" onclick=\"track('VidVert');\">" +
            HtmlEscape(song->title) + "</a>\n";
    html += "<div class=\"runtime\">" + PlayTime(song->seconds) + "</div>\n";
    html += "<img class=\"ratingVS ratingVS-" + Rating(song->rating) + "\" alt=\"" +
            Rating(song->rating) + " stars\" src=\"/img/stars.gif\">\n";
    html += "<div class=\"by\">" + HtmlEscape(song->artist) + "</div>\n</div>\n";
  }
  const int pages = PageCount(hits.size());
  // A single page of results gets no pager at all.
  if (pages > 1) {
    html += "<div class=\"pager\">\n";
    const std::string link =
        "<a href=\"/results?search_query=" + FormUrlEncode(query, HexDigits::kUpper) + "&page=";
    if (page > 1) {
      html += link + std::to_string(page - 1) + "\" class=\"pagerNotCurrent\">Previous</a>\n";
    }
    // The window runs from four pages before to five after, clipped to the range; on page 7 of 20
    // it lists 3 to 12.
    for (int n = std::max(1, page - 4); n <= std::min(pages, page + 5); ++n) {
      if (n == page) {
        html += "<span class=\"pagerCurrent\">" + std::to_string(n) + "</span>\n";
      } else {
        html += link + std::to_string(n) + "\" class=\"pagerNotCurrent\">" + std::to_string(n) +
                "</a>\n";
      }
    }
    if (page < pages) {
      html += link + std::to_string(page + 1) + "\" class=\"pagerNotCurrent\">Next</a>\n";
    }
    html += "</div>\n";
  }
  return html + "</body></html>\n";
}

std::string OtherLayoutResultPage(const std::vector<const Song*>& hits, int page) {
  std::string html = Head("Results");
  // data-total counts all hits, not just this page.
  html += "<ol class=\"hits\" data-total=\"" + std::to_string(hits.size()) + "\">\n";
  for (const Song* song : PageOf(hits, page)) {
    html += "<li data-video=\"" + song->id + "\" data-length=\"" + PlayTime(song->seconds) +
            "\" data-stars=\"" + Rating(song->rating) + "\"><span class=\"name\">" +
            HtmlEscape(song->title) + "</span></li>\n";
  }
  return html + "</ol></body></html>\n";
}

std::string CategoryPage(const std::vector<const Song*>& songs, int page) {
  std::string html = Head("Browse");
  if (!songs.empty()) {
    // Every page shows twenty entries, starting further on for later pages.
    const size_t first = static_cast<size_t>(std::max(page, 1) - 1) * kResultsPerPage;
    const size_t count = std::min<size_t>(kResultsPerPage, songs.size());
    for (size_t i = 0; i < count; ++i) {
      // The index wraps round the list, so every page is full. With 25 songs, page 2 shows songs
      // 20 to 24, then 0 to 14, and fewer than twenty songs give one entry each.
      const Song* song = songs[(first + i) % songs.size()];
      html += "<div class=\"vEntry\"><a href=\"/watch?v=" + song->id + "\"><img src=\"/thumb/" +
              song->id + ".jpg\" alt=\"" + HtmlEscape(song->title) +
              "\"></a><div id=\"quicklist-icon\"></div></div>\n";
    }
  }
  return html + "</body></html>\n";
}

std::string WatchPage(const Song& song, const std::string& token) {
  std::string html = Head(song.title);
  html += "<h1>" + HtmlEscape(song.title) + "</h1>\n<p>" + HtmlEscape(song.artist) + " &ndash; " +
          HtmlEscape(song.album) + "</p>\n";
  // The id and token are written raw, while the title is form-encoded. An empty token leaves out
  // the "&t=" part entirely.
  html += "<script>\nvar fullscreenUrl = '/watch_fullscreen?video_id=" + song.id +
          "&l=" + std::to_string(song.seconds) + (token.empty() ? std::string() : "&t=" + token) +
          "&fs=1&title=" + FormUrlEncode(song.title, HexDigits::kUpper) + "';\n</script>\n";
  return html + "</body></html>\n";
}

std::string HotSongsPage(const Catalogue& catalogue) {
  std::vector<const Song*> songs;
  for (const Song& song : catalogue.Songs()) songs.push_back(&song);
  // The stable sort keeps catalogue order among equal ratings, so the top twenty are the same on
  // every call.
  std::stable_sort(songs.begin(), songs.end(),
                   [](const Song* a, const Song* b) { return a->rating > b->rating; });
  songs.resize(std::min<size_t>(songs.size(), 20));
  std::string html = Head("Hot Songs");
  html += "<h1>Hot Songs of the Week</h1>\n<ol>\n";
  for (size_t i = 0; i < songs.size(); ++i) {
    html += "<li>" + HtmlEscape(songs[i]->title) + " &ndash; " + HtmlEscape(songs[i]->artist) +
            " (" + PlayTime(songs[i]->seconds) + ") " +
            CommandLinks(*songs[i], static_cast<int>(i)) + "</li>\n";
  }
  return html + "</ol></body></html>\n";
}

std::string InfoPage(const std::string& title) {
  return Head(title) + "<h1>" + HtmlEscape(title) + "</h1>\n" +
         "<p>Try a search for <a href=\"xmd:ACTION=Search&KEYWORD=love\">love</a> or " +
         "<a href=\"xmd:ACTION=Search&KEYWORD=midnight+owls\">The Midnight Owls</a>, or browse "
         "the " +
         "<a href=\"xmd:ACTION=Category\">categories</a>.</p>\n</body></html>\n";
}

std::string WebLinkPage(const std::string& name, const std::string& query) {
  return Head("Tunevale " + name) + "<h1>Tunevale: " + HtmlEscape(name) + "</h1>\n<p>" +
         HtmlEscape(query) + "</p>\n</body></html>\n";
}

}  // namespace tunevale::site
