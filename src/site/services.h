#pragma once

#include <string>
#include <vector>

#include "catalogue.h"

namespace tunevale::site {

// Keywords with answers of their own, so that every kind of search answer can be asked for.
inline constexpr const char* kRedirectKeyword = "news";           // answers with "RedirectURL"
inline constexpr const char* kDirectKeyword = "direct hits";      // the answer is the result
inline constexpr const char* kOtherLayoutKeyword = "new layout";  // "Pattern." lines, other markup

// The search service: KEY=VALUE lines. `base` is this site's own address ("http://host:port").
std::string SearchAnswer(const Catalogue& catalogue, const std::string& base,
                         const std::string& keyword, const std::string& page);
std::string CategoryAnswer(const Catalogue& catalogue, const std::string& base);
// The answer that is the result itself: the songs of the page, and a pager when there is more
// than one page.
std::string DirectAnswer(const std::string& keyword, const std::vector<const Song*>& songs,
                         int page, bool morePages);
// The redirect service: where the video's watch page is.
std::string RedirectAnswer(const Catalogue& catalogue, const std::string& base,
                           const std::string& videoId);
std::string WatchAddressAnswer(const std::string& base, const std::string& videoId);
std::string UpdateAnswer(const std::string& base, const std::string& magicWord, int result);
// Constants that point the program's services at this site.
std::string ConstantsFile(const std::string& base);

}  // namespace tunevale::site
