#pragma once

#include <httplib.h>

#include <string>

#include "catalogue.h"
#include "faults.h"
#include "pictures.h"
#include "site_options.h"
#include "stream_cache.h"

namespace tunevale::site {

// The routes of the stand-in site on a cpp-httplib server.
class SiteServer {
 public:
  explicit SiteServer(const SiteOptions& options);

  // Binds to 127.0.0.1; the port, or -1.
  int Bind();
  void Listen() { server_.listen_after_bind(); }
  void Stop() { server_.stop(); }
  // Sets (or with nothing clears) the target's fault; why not, or empty when done.
  std::string SetFault(const std::string& target, std::optional<Fault> fault);

 private:
  void Route();
  void ServeStream(const httplib::Request& request, httplib::Response& response);
  // The video's picture; the fault "picture" breaks every one ("huge": 50 MB that are none).
  void ServePicture(const std::string& id, httplib::Response& response);
  // Answers for a service whose fault says so; true when the fault took over the answer.
  bool ApplyServiceFault(const std::string& target, httplib::Response& response);
  // The faults that replace any answer: 404, 500, empty, garbage; true when it did.
  static bool AnswerFault(Fault fault, httplib::Response& response);

  SiteOptions options_;
  Catalogue catalogue_;
  StreamCache streams_;
  PictureCache pictures_;
  FaultTable faults_;
  std::string base_;
  httplib::Server server_;
};

}  // namespace tunevale::site
