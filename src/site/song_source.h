#pragma once

#include <httplib.h>

#include <string>

namespace tunevale::site {

// Where the songs behind the services come from: the made-up catalogue or yt-dlp. The site
// routes the service requests to it; `base` is the address its answers' links begin with.
class SongSource {
 public:
  virtual ~SongSource() = default;

  // The search service: KEY=VALUE lines for the keyword's page ("" or a number from 1).
  virtual void Search(const std::string& base, const std::string& keyword, const std::string& page,
                      httplib::Response& response) = 0;
  // The redirect service: where the video's watch page is.
  virtual void Redirect(const std::string& base, const std::string& videoId,
                        httplib::Response& response) = 0;
  virtual void Watch(const std::string& videoId, httplib::Response& response) = 0;
  // The stream a watch page leads to, in ranges, with its Content-Length.
  virtual void Stream(const httplib::Request& request, httplib::Response& response) = 0;
  virtual void Picture(const std::string& videoId, httplib::Response& response) = 0;
};

}  // namespace tunevale::site
