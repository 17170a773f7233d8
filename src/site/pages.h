#pragma once

#include <string>
#include <vector>

#include "catalogue.h"

namespace tunevale::site {

inline constexpr int kResultsPerPage = 20;

// The video site's result page in the markup the program's built-in expressions were written
// for: one entry per line (id, title, play time and rating each on a line of its own), the
// echoed query, the hit count and the pager. `padding` adds that many bytes of filler.
std::string ResultPage(const std::string& query, const std::vector<const Song*>& hits, int page,
                       size_t padding);
// The same results in another markup, for the expressions a search answer can bring along.
std::string OtherLayoutResultPage(const std::vector<const Song*>& hits, int page);
// A category page: one entry per line with the title in the thumbnail's "alt".
std::string CategoryPage(const std::vector<const Song*>& songs, int page);
// The watch page with its fullscreen address, holding "video_id" and the stream's token as "t"
// (none when it is empty).
std::string WatchPage(const Song& song, const std::string& token);
// The service's own pages, with page-command links.
std::string HotSongsPage(const Catalogue& catalogue);
std::string InfoPage(const std::string& title);
std::string WebLinkPage(const std::string& name, const std::string& query);

}  // namespace tunevale::site
