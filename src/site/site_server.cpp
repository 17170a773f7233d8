#include "site_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "util/files.h"

#include "encoding.h"
#include "open_file.h"
#include "pages.h"
#include "services.h"

namespace tunevale::site {

namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr size_t kTrickledServiceBytes = 16 * 10 * 60;
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr size_t kHugePagePadding = 6 << 20;
constexpr size_t kStreamPiece = 256 << 10;
constexpr int64_t kMaxStreamBytes = int64_t{8} << 30;
constexpr size_t kWorkers = 128;
constexpr time_t kIdleSeconds = 2;

// A query parameter as a form sends it. cpp-httplib keeps "+" as it is, which would make
// "a+b" and "a%2Bb" the same, so the raw query is read here.
std::string Param(const httplib::Request& request, std::string_view name) {
  const std::string_view target = request.target;
  const size_t question = target.find('?');
  if (question == std::string_view::npos) return std::string();
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    const size_t eq = item.find('=');
    if (item.substr(0, eq) == name) {
      return eq == std::string_view::npos ? std::string() : FormDecode(item.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::string();
}

// A whole number from low to high, else the fallback.
int NumberParam(const httplib::Request& request, const char* name, int fallback, int low,
                int high) {
  const std::string text = Param(request, name);
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  return text.empty() || *end || number < low || number > high ? fallback
                                                               : static_cast<int>(number);
}

int PageNumber(const httplib::Request& request, const char* name) {
  return NumberParam(request, name, 1, 1, 100000);
}

std::string Garbage() {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
  return bytes;
}

}  // namespace

SiteServer::SiteServer(const SiteOptions& options)
    : options_(options),
      catalogue_(options.songs),
      streams_(options.cacheDir, options.streamSeconds, int64_t{options.cacheLimitMiB} << 20),
      pictures_(options.cacheDir) {
  server_.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    std::fprintf(stderr, "%s %s%s%s -> %d\n", request.method.c_str(), request.path.c_str(),
                 request.params.empty() ? "" : "?",
                 httplib::detail::params_to_query_str(request.params).c_str(), response.status);
  });
  // A small answer goes out at once instead of waiting for the client's acknowledgement.
  server_.set_tcp_nodelay(true);
  // Each connection holds a worker while it is open: enough workers, and a short wait for
  // a client that says nothing, so that idle or half-sent requests cannot keep others out.
  server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server_.set_read_timeout(kIdleSeconds, 0);
  server_.set_keep_alive_timeout(kIdleSeconds);
  Route();
}

int SiteServer::Bind() {
  const int port = options_.port == 0
                       ? server_.bind_to_any_port("127.0.0.1")
                       : (server_.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
  if (port > 0) base_ = "http://127.0.0.1:" + std::to_string(port);
  return port;
}

bool SiteServer::ApplyServiceFault(const std::string& target, httplib::Response& response) {
  const auto fault = faults_.For(target);
  if (fault == Fault::kTrickle) {
    // 16 blank lines every 100 ms for a minute: never a stall, no end within a time-out.
    response.set_content_provider(
        kTrickledServiceBytes, kText, [](size_t offset, size_t, httplib::DataSink& sink) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          const std::string lines(std::min<size_t>(16, kTrickledServiceBytes - offset), '\n');
          return sink.write(lines.data(), lines.size());
        });
    return true;
  }
  return fault && AnswerFault(*fault, response);
}

bool SiteServer::AnswerFault(Fault fault, httplib::Response& response) {
  switch (fault) {
    case Fault::kNotFound:
      response.status = 404;
      response.set_content("Not Found", kText);
      return true;
    case Fault::kServerError:
      response.status = 500;
      response.set_content("Internal Server Error", kText);
      return true;
    case Fault::kEmpty: response.set_content("", kText); return true;
    case Fault::kGarbage: response.set_content(Garbage(), "application/octet-stream"); return true;
    default: return false;
  }
}

std::string SiteServer::SetFault(const std::string& target, std::optional<Fault> fault) {
  if (fault) {
    const std::string refusal = FaultRefusal(target, catalogue_.Find(target) != nullptr, *fault);
    if (!refusal.empty()) return refusal;
  }
  faults_.Set(target, fault);
  return {};
}

void SiteServer::Route() {
  using httplib::Request;
  using httplib::Response;

  server_.Get("/", [this](const Request&, Response& response) {
    response.set_content(InfoPage("Tunevale stand-in site at " + base_), kHtml);
  });
  server_.Get("/const.dat", [this](const Request&, Response& response) {
    response.set_content(ConstantsFile(base_), kText);
  });
  server_.Get("/search", [this](const Request& request, Response& response) {
    if (ApplyServiceFault("search", response)) return;
    response.set_content(
        SearchAnswer(catalogue_, base_, Param(request, "SC_KEY"), Param(request, "PAGE")), kText);
  });
  server_.Get("/results", [this](const Request& request, Response& response) {
    if (ApplyServiceFault("results", response)) return;
    const std::string query = Param(request, "search_query");
    const size_t padding = faults_.For("results") == Fault::kHuge ? kHugePagePadding : 0;
    response.set_content(
        ResultPage(query, catalogue_.Search(query), PageNumber(request, "page"), padding), kHtml);
  });
  server_.Get("/results2", [this](const Request& request, Response& response) {
    if (ApplyServiceFault("results", response)) return;
    response.set_content(OtherLayoutResultPage(catalogue_.Search(""), PageNumber(request, "page")),
                         kHtml);
  });
  server_.Get("/categories", [this](const Request&, Response& response) {
    if (ApplyServiceFault("categories", response)) return;
    response.set_content(CategoryAnswer(catalogue_, base_), kText);
  });
  server_.Get("/browse", [this](const Request& request, Response& response) {
    if (ApplyServiceFault("browse", response)) return;
    const int category = NumberParam(request, "c", -1, 0, 1000);
    response.set_content(CategoryPage(catalogue_.InCategory(category), PageNumber(request, "p")),
                         kHtml);
  });
  server_.Get("/watch", [this](const Request& request, Response& response) {
    const Song* song = catalogue_.Find(Param(request, "v"));
    if (ApplyServiceFault("watch", response)) return;
    if (!song) {
      response.status = 404;
      response.set_content("No such video", kText);
      return;
    }
    // A song's trickle is its stream's.
    if (const auto fault = faults_.For(song->id); fault && AnswerFault(*fault, response)) return;
    const bool withToken =
        faults_.For(song->id) != Fault::kNoToken && faults_.For("watch") != Fault::kNoToken;
    response.set_content(WatchPage(*song, withToken), kHtml);
  });
  server_.Get("/get_video", [this](const Request& request, Response& response) {
    ServeStream(request, response);
  });
  server_.Get(R"(/vi/([A-Za-z0-9_-]+)/hqdefault\.jpg)",
              [this](const Request& request, Response& response) {
                ServePicture(request.matches[1], response);
              });
  server_.Get("/client/download.php", [this](const Request& request, Response& response) {
    if (ApplyServiceFault("redirect", response)) return;
    response.set_content(RedirectAnswer(catalogue_, base_, Param(request, "ID")), kText);
  });
  server_.Get("/update/", [this](const Request&, Response& response) {
    if (ApplyServiceFault("update", response)) return;
    response.set_content(UpdateAnswer(base_, options_.magicWord, options_.updateResult), kText);
  });
  server_.Get("/hot", [this](const Request&, Response& response) {
    response.set_content(HotSongsPage(catalogue_), kHtml);
  });
  server_.Get("/info", [](const Request&, Response& response) {
    response.set_content(InfoPage("What's new on Tunevale"), kHtml);
  });
  server_.Get("/info/news.html", [](const Request&, Response& response) {
    response.set_content(InfoPage("Tunevale news"), kHtml);
  });
  server_.Get(R"(/web/([A-Za-z0-9_.-]+))", [](const Request& request, Response& response) {
    response.set_content(
        WebLinkPage(request.matches[1], httplib::detail::params_to_query_str(request.params)),
        kHtml);
  });
  server_.Get("/_fault", [this](const Request& request, Response& response) {
    const std::string target = Param(request, "target");
    const std::string kind = Param(request, "kind");
    const auto fault = ParseFault(kind);
    if (target.empty() || (!fault && kind != "none")) {
      response.status = 400;
      response.set_content("target and kind please\n", kText);
      return;
    }
    if (const std::string refusal = SetFault(target, fault); !refusal.empty()) {
      response.status = 400;
      response.set_content(refusal + "\n", kText);
      return;
    }
    response.set_content("ok\n", kText);
  });
}

void SiteServer::ServePicture(const std::string& id, httplib::Response& response) {
  if (ApplyServiceFault("picture", response)) return;
  constexpr const char* kJpeg = "image/jpeg";
  constexpr size_t kOversized = 50 * 1024 * 1024;
  if (faults_.For("picture") == Fault::kHuge) {
    response.set_content(OversizedPicture(kOversized), kJpeg);
    return;
  }
  const Song* song = catalogue_.Find(id);
  std::string error;
  const auto picture = song ? pictures_.Picture(*song, error) : std::nullopt;
  if (!picture) {
    response.status = song ? 500 : 404;
    response.set_content(song ? error : "No such video", kText);
    return;
  }
  response.set_content(*picture, kJpeg);
}

void SiteServer::ServeStream(const httplib::Request& request, httplib::Response& response) {
  const Song* song = catalogue_.Find(Param(request, "video_id"));
  if (!song || Param(request, "t") != StreamToken(song->id)) {
    response.status = song ? 403 : 404;
    response.set_content(song ? "Forbidden" : "No such video", kText);
    return;
  }
  // A song's own fault wins over the one for every stream.
  std::optional<Fault> fault = faults_.For(song->id);
  if (!fault) fault = faults_.For("stream");
  if (fault && AnswerFault(*fault, response)) return;
  // A long stream of about that many bytes, the song repeated: for measuring transfers.
  const int64_t longBytes =
      Param(request, "bytes").empty()
          ? 0
          : std::max<int64_t>(1, std::strtoll(Param(request, "bytes").c_str(), nullptr, 10));
  std::string error;
  const auto path = longBytes <= kMaxStreamBytes ? streams_.Path(*song, longBytes, error)
                                                 : (error = "too long", std::nullopt);
  constexpr const char* kFlv = "video/x-flv";
  std::shared_ptr<OpenFile> file = path && !fault ? OpenFile::Open(*path) : nullptr;
  std::optional<std::string> bytes =
      path && fault ? ReadFileBytes(*path) : std::optional<std::string>();
  if (!file && !bytes) {
    response.status = 500;
    response.set_content(path ? "cannot read " + *path : error, kText);
    return;
  }
  if (file) {
    // Straight from the file, a piece at a time: no copy of the stream in memory.
    response.set_content_provider(
        file->Size(), kFlv, [file](size_t offset, size_t length, httplib::DataSink& sink) {
          thread_local std::vector<char> buffer(kStreamPiece);
          const ssize_t got = file->ReadAt(offset, buffer.data(), std::min(length, kStreamPiece));
          return got > 0 && sink.write(buffer.data(), static_cast<size_t>(got));
        });
    return;
  }
  auto body = std::make_shared<std::string>(std::move(*bytes));
  switch (*fault) {
    case Fault::kSlow:
      // 4 KB every 100 ms: slow, but never so slow that a low-speed limit should end it.
      response.set_content_provider(
          body->size(), kFlv, [body](size_t offset, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const size_t chunk = std::min<size_t>(4096, body->size() - offset);
            return sink.write(body->data() + offset, chunk);
          });
      return;
    case Fault::kDrop:
    case Fault::kShortBody: {
      // Drop the line halfway; "short" also promises more than there is.
      const size_t promised = *fault == Fault::kShortBody ? body->size() * 2 : body->size();
      response.set_content_provider(promised, kFlv,
                                    [body](size_t offset, size_t, httplib::DataSink& sink) {
                                      const size_t half = body->size() / 2;
                                      if (offset >= half) return false;
                                      return sink.write(body->data() + offset, half - offset);
                                    });
      return;
    }
    case Fault::kLongBody:
      response.set_content_provider(body->size() / 2, kFlv,
                                    [body](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset > 0) return true;
                                      return sink.write(body->data(), body->size());
                                    });
      return;
    case Fault::kBadRange:
    case Fault::kRangeRefused:
      if (request.has_header("Range")) {
        if (*fault == Fault::kRangeRefused) {
          response.status = 416;
          response.set_content("Range Not Satisfiable", kText);
          return;
        }
        // The library would cut the body to the asked range and say so; this answer lies.
        const_cast<httplib::Request&>(request).ranges.clear();
        response.status = 206;
        response.set_header("Content-Range", "bytes 0-" + std::to_string(body->size() - 1) + "/" +
                                                 std::to_string(body->size()));
        response.set_content(*body, kFlv);
        return;
      }
      // The first whole answer breaks off after a third, so that a resume follows; the
      // start over after it comes whole.
      if (!faults_.TakeFirst(song->id)) {
        response.set_content(*body, kFlv);
        return;
      }
      [[fallthrough]];
    case Fault::kCut: {
      // Each answer, a range too, breaks off a third of the stream after where it began.
      const size_t third = body->size() / 3 + 1;
      auto began = std::make_shared<std::optional<size_t>>();
      response.set_content_provider(
          body->size(), kFlv,
          [body, third, began](size_t offset, size_t length, httplib::DataSink& sink) {
            if (!*began) *began = offset;
            const size_t sent = offset - **began;
            if (sent >= third) return false;
            return sink.write(body->data() + offset,
                              std::min({length, third - sent, size_t{65536}}));
          });
      return;
    }
    case Fault::kTrickle:
      // 16 bytes every 100 ms: never a stall, never a finish.
      response.set_content_provider(
          body->size(), kFlv, [body](size_t offset, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return sink.write(body->data() + offset, std::min<size_t>(16, body->size() - offset));
          });
      return;
    case Fault::kNoLength:
      response.set_chunked_content_provider(kFlv, [body](size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size()) {
          sink.done();
          return true;
        }
        return sink.write(body->data() + offset, std::min<size_t>(65536, body->size() - offset));
      });
      return;
    default: response.set_content(*body, kFlv);
  }
}

}  // namespace tunevale::site
