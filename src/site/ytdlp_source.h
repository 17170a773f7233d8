#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "site_options.h"
#include "song_source.h"
#include "ytdlp_answers.h"
#include "ytdlp_program.h"

namespace tunevale::site {

// Songs found and resolved by yt-dlp, their streams passed through in ranges with the site's
// headers. A failure is answered with status 502 and yt-dlp's reason as the text.
class YtDlpSource : public SongSource {
 public:
  // token: what a stream address must bring as "t".
  YtDlpSource(const YtDlpOptions& options, std::string token);

  void Search(const std::string& base, const std::string& keyword, const std::string& page,
              httplib::Response& response) override;
  void Redirect(const std::string& base, const std::string& videoId,
                httplib::Response& response) override;
  void Watch(const std::string& videoId, httplib::Response& response) override;
  void Stream(const httplib::Request& request, httplib::Response& response) override;
  void Picture(const std::string& videoId, httplib::Response& response) override;

 private:
  using Clock = std::chrono::steady_clock;

  struct Resolved {
    Status status;
    VideoStream stream;
    std::uint64_t size = 0;
    Clock::time_point until;
  };
  struct SearchOutcome {
    int status = 200;
    std::string body;
    Clock::time_point until;
  };

  // The video's stream and its size, kept until its address expires (a failure for a short
  // while, so that the program's retries do not run yt-dlp again); made anew with fresh.
  std::shared_ptr<const Resolved> Resolve(const std::string& videoId, bool fresh);
  std::shared_ptr<const Resolved> MakeResolved(const std::string& videoId, bool fresh);
  // Answers with the failure and gives nothing, or gives the resolved video.
  std::shared_ptr<const Resolved> ResolveOrRefuse(const std::string& videoId,
                                                  httplib::Response& response);
  SearchOutcome RunSearch(const std::string& words, int page);

  YtDlpProgram program_;
  std::string onlyExt_;
  std::string token_;
  std::mutex mutex_;
  std::map<std::string, std::string> addresses_;  // of the videos listed, by id
  std::map<std::string, std::shared_ptr<const Resolved>> resolved_;
  std::map<std::string, SearchOutcome> searches_;  // by page and words
};

}  // namespace tunevale::site
