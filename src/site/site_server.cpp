#include "site_server.h"

#include <cstdio>
#include <random>

#include "pages.h"
#include "request_params.h"
#include "services.h"
#include "video_info.h"
#include "ytdlp_source.h"

namespace tunevale::site {

namespace {

// The extra size of a results page under the "huge" fault: 6 MiB.
constexpr size_t kHugePagePadding = 6 << 20;
// With 128 workers and a 2-second idle limit, a connection that stays silent ties up a worker for
// no more than about two seconds.
constexpr size_t kWorkers = 128;
constexpr time_t kIdleSeconds = 2;

// 128 bits from the system's random source, as hex: the secret in every address handed out.
std::string RandomToken() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 8; ++i) {
    char part[5];
    // Each draw is cut to 16 bits and printed as four hex digits (five bytes with the terminator);
    // eight draws make 32 hex characters.
    std::snprintf(part, sizeof part, "%04x", random() & 0xffff);
    token += part;
  }
  return token;
}

// A missing, malformed or out-of-range page number is page 1.
int PageNumber(const httplib::Request& request, const char* name) {
  return NumberParam(request, name, 1, 1, 100000);
}

}  // namespace

SiteServer::SiteServer(const SiteOptions& options) : options_(options) {
  // The token must be set before RouteServices runs, since the service paths are built from
  // prefix_.
  if (options.source == SourceKind::kYtDlp) {
    const std::string token = RandomToken();
    prefix_ = "/" + token;
    source_ = std::make_unique<YtDlpSource>(options.ytDlp, token);
  } else {
    catalogue_ = std::make_unique<CatalogueSource>(options);
  }
  // A request for part of a stream says which, so that tests can tell what was sent again.
  server_.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    const std::string range = request.get_header_value("Range");
    std::fprintf(stderr, "%s %s%s%s -> %d%s%s\n", request.method.c_str(), request.path.c_str(),
                 request.params.empty() ? "" : "?",
                 httplib::detail::params_to_query_str(request.params).c_str(), response.status,
                 range.empty() ? "" : " ", range.c_str());
  });
  // A small answer goes out at once instead of waiting for the client's acknowledgement.
  server_.set_tcp_nodelay(true);
  // Each connection holds a worker while it is open: enough workers, and a short wait for
  // a client that says nothing, so that idle or half-sent requests cannot keep others out.
  server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server_.set_read_timeout(kIdleSeconds, 0);
  server_.set_keep_alive_timeout(kIdleSeconds);
  // Services are routed in both modes; the video site's own pages only with the catalogue.
  RouteServices();
  if (catalogue_) RouteCataloguePages();
}

SiteServer::~SiteServer() = default;

// Exactly one of the two pointers is set by the constructor, and this picks whichever it is.
SongSource& SiteServer::Source() { return catalogue_ ? *catalogue_ : *source_; }

int SiteServer::Bind() {
  // With port 0 the chosen port is whatever bind_to_any_port returns; with a fixed port a failed
  // bind gives -1.
  const int port = options_.port == 0
                       ? server_.bind_to_any_port("127.0.0.1")
                       : (server_.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
  // base_ stays empty when binding fails; in yt-dlp mode it ends with the token, so links handed
  // out carry the secret.
  if (port > 0) base_ = "http://127.0.0.1:" + std::to_string(port) + prefix_;
  return port;
}

std::string SiteServer::SetFault(const std::string& target, std::optional<Fault> fault) {
  // In yt-dlp mode every fault is refused with this reason.
  if (!catalogue_) return "faults are for the catalogue";
  return catalogue_->SetFault(target, fault);
}

void SiteServer::RouteServices() {
  using httplib::Request;
  using httplib::Response;

  // The constants file points every service at base_, so the program finds the rest of the site
  // through it.
  server_.Get(prefix_ + "/const.dat", [this](const Request&, Response& response) {
    response.set_content(ConstantsFile(base_), kText);
  });
  server_.Get(prefix_ + "/search", [this](const Request& request, Response& response) {
    Source().Search(base_, Param(request, "SC_KEY"), Param(request, "PAGE"), response);
  });
  server_.Get(prefix_ + "/client/download.php", [this](const Request& request, Response& response) {
    Source().Redirect(base_, Param(request, "ID"), response);
  });
  server_.Get(prefix_ + "/watch", [this](const Request& request, Response& response) {
    Source().Watch(Param(request, "v"), response);
  });
  // The program asks for the stream on the watch page's host, without the page's path.
  server_.Get("/get_video", [this](const Request& request, Response& response) {
    Source().Stream(request, response);
  });
  // Only ids made of letters, digits, '_' and '-' reach the source; anything else gets no match on
  // this route.
  server_.Get(prefix_ + R"(/vi/([A-Za-z0-9_-]+)/hqdefault\.jpg)",
              [this](const Request& request, Response& response) {
                Source().Picture(request.matches[1], response);
              });
  server_.Get(prefix_ + "/update/", [this](const Request&, Response& response) {
    // Only the catalogue can fail this service on purpose; the answer is built only when no fault
    // handled the response.
    if (catalogue_ && catalogue_->ApplyServiceFault("update", response)) return;
    response.set_content(UpdateAnswer(base_, options_.magicWord, options_.updateResult), kText);
  });
  server_.Get(prefix_ + "/hot", [this](const Request&, Response& response) {
    // Without a catalogue there are no songs to list, so a plain info page is served instead.
    response.set_content(catalogue_ ? HotSongsPage(catalogue_->Songs()) : InfoPage("Tunevale"),
                         kHtml);
  });
  server_.Get(prefix_ + "/info", [](const Request&, Response& response) {
    response.set_content(InfoPage("What's new on Tunevale"), kHtml);
  });
  server_.Get(prefix_ + "/info/news.html", [](const Request&, Response& response) {
    response.set_content(InfoPage("Tunevale news"), kHtml);
  });
  // The page name and the request's query are both passed on to WebLinkPage.
  server_.Get(
      prefix_ + R"(/web/([A-Za-z0-9_.-]+))", [](const Request& request, Response& response) {
        response.set_content(
            WebLinkPage(request.matches[1], httplib::detail::params_to_query_str(request.params)),
            kHtml);
      });
}

void SiteServer::RouteCataloguePages() {
  using httplib::Request;
  using httplib::Response;

  // The handlers capture this reference; it stays valid while catalogue_ owns the source, which
  // lasts as long as the server.
  CatalogueSource& catalogue = *catalogue_;
  server_.Get("/", [this](const Request&, Response& response) {
    response.set_content(InfoPage("Tunevale stand-in site at " + base_), kHtml);
  });
  server_.Get("/results", [&catalogue](const Request& request, Response& response) {
    if (catalogue.ApplyServiceFault("results", response)) return;
    const std::string query = Param(request, "search_query");
    // The size of the padding depends only on whether the "results" target carries the huge fault.
    const size_t padding = catalogue.Faults().For("results") == Fault::kHuge ? kHugePagePadding : 0;
    response.set_content(
        ResultPage(query, catalogue.Songs().Search(query), PageNumber(request, "page"), padding),
        kHtml);
  });
  server_.Get("/results2", [&catalogue](const Request& request, Response& response) {
    if (catalogue.ApplyServiceFault("results", response)) return;
    response.set_content(
        OtherLayoutResultPage(catalogue.Songs().Search(""), PageNumber(request, "page")), kHtml);
  });
  server_.Get("/categories", [this](const Request&, Response& response) {
    if (catalogue_->ApplyServiceFault("categories", response)) return;
    response.set_content(CategoryAnswer(catalogue_->Songs(), base_), kText);
  });
  server_.Get("/browse", [&catalogue](const Request& request, Response& response) {
    if (catalogue.ApplyServiceFault("browse", response)) return;
    // A missing or out-of-range category becomes -1, which is passed to InCategory as it is.
    const int category = NumberParam(request, "c", -1, 0, 1000);
    response.set_content(
        CategoryPage(catalogue.Songs().InCategory(category), PageNumber(request, "p")), kHtml);
  });
  server_.Get(R"(/media/([A-Za-z0-9_-]+)\.([a-z0-9]+))",
              [&catalogue](const Request& request, Response& response) {
                catalogue.Media(request.matches[1], request.matches[2], response);
              });
  server_.Get("/api/video", [this](const Request& request, Response& response) {
    catalogue_->VideoInfo(base_, Param(request, "v"), response);
  });
  server_.Get("/api/search", [&catalogue](const Request& request, Response& response) {
    catalogue.ListingSearch(Param(request, "q"), PageNumber(request, "page"), response);
  });
  server_.Get("/embed", [&catalogue](const Request& request, Response& response) {
    const Song* song = catalogue.Songs().Find(Param(request, "v"));
    if (!song) {
      Refuse(response, 404, "No such video");
      return;
    }
    response.set_content(EmbedPage(*song), kHtml);
  });
  // Sets faults while running: kind "none" parses to no fault and so clears the target's fault. An
  // empty target or an unknown kind is answered 400 before SetFault is tried.
  server_.Get("/_fault", [this](const Request& request, Response& response) {
    const std::string target = Param(request, "target");
    const std::string kind = Param(request, "kind");
    const auto fault = ParseFault(kind);
    if (target.empty() || (!fault && kind != "none")) {
      response.status = 400;
      response.set_content("target and kind please\n", kText);
      return;
    }
    // A non-empty reason from SetFault is a refusal and is passed back to the client with status
    // 400.
    if (const std::string refusal = SetFault(target, fault); !refusal.empty()) {
      response.status = 400;
      response.set_content(refusal + "\n", kText);
      return;
    }
    response.set_content("ok\n", kText);
  });
}

}  // namespace tunevale::site
