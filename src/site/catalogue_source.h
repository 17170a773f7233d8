#pragma once

#include <optional>
#include <string>

#include "catalogue.h"
#include "faults.h"
#include "pictures.h"
#include "site_options.h"
#include "song_source.h"
#include "stream_cache.h"

namespace tunevale::site {

// The made-up catalogue with its FLV streams and pictures, and the faults tests set on it.
class CatalogueSource : public SongSource {
 public:
  explicit CatalogueSource(const SiteOptions& options);

  void Search(const std::string& base, const std::string& keyword, const std::string& page,
              httplib::Response& response) override;
  void Redirect(const std::string& base, const std::string& videoId,
                httplib::Response& response) override;
  void Watch(const std::string& videoId, httplib::Response& response) override;
  void Stream(const httplib::Request& request, httplib::Response& response) override;
  // The fault "picture" breaks every one ("huge": 50 MB that are none).
  void Picture(const std::string& videoId, httplib::Response& response) override;

  // What a yt-dlp extractor reads: the song's stream in a container of its own
  // ("/media/ID.EXT"; the fault "forbiddenonce" refuses the first request with 403), the
  // video's facts and formats as JSON (the faults "live", "noaudio" and "signin" change them),
  // and a page of search hits as JSON.
  void Media(const std::string& videoId, const std::string& ext, httplib::Response& response);
  void VideoInfo(const std::string& base, const std::string& videoId, httplib::Response& response);
  void ListingSearch(const std::string& words, int page, httplib::Response& response);

  const Catalogue& Songs() const { return catalogue_; }
  FaultTable& Faults() { return faults_; }
  // Sets (or with nothing clears) the target's fault; why not, or empty when done.
  std::string SetFault(const std::string& target, std::optional<Fault> fault);
  // Answers for a service whose fault says so; true when the fault took over the answer.
  bool ApplyServiceFault(const std::string& target, httplib::Response& response);

 private:
  // The faults that replace any answer: 404, 500, empty, garbage; true when it did.
  static bool AnswerFault(Fault fault, httplib::Response& response);

  Catalogue catalogue_;
  StreamCache streams_;
  PictureCache pictures_;
  FaultTable faults_;
};

}  // namespace tunevale::site
