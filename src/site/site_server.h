#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "catalogue_source.h"
#include "site_options.h"
#include "song_source.h"

namespace tunevale::site {

// The routes of the stand-in site on a cpp-httplib server: the services, backed by the
// catalogue or by yt-dlp, and with the catalogue the video site's own pages too.
class SiteServer {
 public:
  explicit SiteServer(const SiteOptions& options);
  ~SiteServer();

  // Binds to 127.0.0.1; the port, or -1.
  int Bind();
  // Where every address the site hands out begins: "http://127.0.0.1:PORT" and the token.
  const std::string& Base() const { return base_; }
  void Listen() { server_.listen_after_bind(); }
  void Stop() { server_.stop(); }
  // Sets (or with nothing clears) the target's fault; why not, or empty when done.
  std::string SetFault(const std::string& target, std::optional<Fault> fault);

 private:
  SongSource& Source();
  void RouteServices();
  void RouteCataloguePages();

  SiteOptions options_;
  std::unique_ptr<CatalogueSource> catalogue_;  // none with yt-dlp
  std::unique_ptr<SongSource> source_;
  std::string prefix_;  // "/" and the token, or empty
  std::string base_;
  httplib::Server server_;
};

}  // namespace tunevale::site
