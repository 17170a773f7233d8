/*
 * Answers the simulated site's HTTP endpoints from the catalogue, with faults that can be switched
 * on per target so a client can be tested against them. Each handler looks up the song, then
 * consults faults_, keyed by a service name such as "search", "watch", "picture" or "stream", or
 * by a song id. AnswerFault gives the plain error answers shared by the handlers, and each handler
 * adds its own special cases. Stream files come from the streams_ cache. Without a fault they are
 * sent from disk piece by piece; with a fault they are read whole into memory for the providers to
 * slice.
 */
#include "catalogue_source.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "util/files.h"

#include "encoding.h"
#include "open_file.h"
#include "pages.h"
#include "request_params.h"
#include "services.h"
#include "stream_maker.h"
#include "video_info.h"

namespace tunevale::site {

namespace {

// 16 bytes, ten times a second, for 60 seconds: 9600 bytes.
constexpr size_t kTrickledServiceBytes = 16 * 10 * 60;
constexpr size_t kStreamPiece = 256 << 10;
// 8 GiB, the longest stream the bytes parameter may ask for.
constexpr int64_t kMaxStreamBytes = int64_t{8} << 30;

std::string Garbage() {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
  return bytes;
}

// Straight from the file, a piece at a time: no copy of the stream in memory.
void ServeFile(std::shared_ptr<OpenFile> file, const char* type, httplib::Response& response) {
  response.set_content_provider(
      file->Size(), type, [file](size_t offset, size_t length, httplib::DataSink& sink) {
        // One buffer per server thread, allocated on first use and reused by every later response
        // that thread serves.
        thread_local std::vector<char> buffer(kStreamPiece);
        const ssize_t got = file->ReadAt(offset, buffer.data(), std::min(length, kStreamPiece));
        // A failed or empty read, or a sink that no longer accepts data, returns false and ends
        // the response early. The lambda holds the shared file, so it stays open until the
        // response is done.
        return got > 0 && sink.write(buffer.data(), static_cast<size_t>(got));
      });
}

const char* MediaType(StreamKind kind) {
  switch (kind) {
    case StreamKind::kM4a: return "audio/mp4";
    case StreamKind::kWebm: return "audio/webm";
    case StreamKind::kMp3: return "audio/mpeg";
    case StreamKind::kFlv: break;
  }
  return "video/x-flv";
}

}  // namespace

CatalogueSource::CatalogueSource(const SiteOptions& options)
    : catalogue_(options.songs),
      streams_(options.cacheDir, options.streamSeconds, int64_t{options.cacheLimitMiB} << 20),
      pictures_(options.cacheDir) {}

void CatalogueSource::Search(const std::string& base, const std::string& keyword,
                             const std::string& page, httplib::Response& response) {
  if (ApplyServiceFault("search", response)) return;
  response.set_content(SearchAnswer(catalogue_, base, keyword, page), kText);
}

void CatalogueSource::Redirect(const std::string& base, const std::string& videoId,
                               httplib::Response& response) {
  if (ApplyServiceFault("redirect", response)) return;
  response.set_content(RedirectAnswer(catalogue_, base, videoId), kText);
}

void CatalogueSource::Watch(const std::string& videoId, httplib::Response& response) {
  // The song is looked up before the service fault but used after it, so a fault on "watch"
  // answers even unknown ids.
  const Song* song = catalogue_.Find(videoId);
  if (ApplyServiceFault("watch", response)) return;
  if (!song) {
    response.status = 404;
    response.set_content("No such video", kText);
    return;
  }
  // A song's trickle is its stream's.
  if (const auto fault = faults_.For(song->id); fault && AnswerFault(*fault, response)) return;
  // The token is left out when either the song or the whole watch service is set to kNoToken.
  const bool withToken =
      faults_.For(song->id) != Fault::kNoToken && faults_.For("watch") != Fault::kNoToken;
  response.set_content(WatchPage(*song, withToken ? StreamToken(song->id) : ""), kHtml);
}

std::string CatalogueSource::SetFault(const std::string& target, std::optional<Fault> fault) {
  if (fault) {
    // A non-empty refusal says why the fault cannot apply to this target, and nothing is set.
    // Clearing a fault is never refused.
    const std::string refusal = FaultRefusal(target, catalogue_.Find(target) != nullptr, *fault);
    if (!refusal.empty()) return refusal;
  }
  faults_.Set(target, fault);
  return {};
}

bool CatalogueSource::ApplyServiceFault(const std::string& target, httplib::Response& response) {
  const auto fault = faults_.For(target);
  if (fault == Fault::kTrickle) {
    // 16 blank lines every 100 ms for a minute: never a stall, no end within a time-out.
    response.set_content_provider(
        kTrickledServiceBytes, kText, [](size_t offset, size_t, httplib::DataSink& sink) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          // The min keeps the final write within the announced 9600 bytes: 600 calls, about one
          // minute.
          const std::string lines(std::min<size_t>(16, kTrickledServiceBytes - offset), '\n');
          return sink.write(lines.data(), lines.size());
        });
    return true;
  }
  // True means the response is already answered and the caller must return; faults that
  // AnswerFault does not know give false.
  return fault && AnswerFault(*fault, response);
}

bool CatalogueSource::AnswerFault(Fault fault, httplib::Response& response) {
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
    // False lets the caller carry on or apply the fault itself.
    default: return false;
  }
}

void CatalogueSource::Media(const std::string& videoId, const std::string& ext,
                            httplib::Response& response) {
  const Song* song = catalogue_.Find(videoId);
  StreamKind kind = StreamKind::kFlv;
  if (!song || !ParseStreamExt(ext, kind)) {
    Refuse(response, 404, "No such stream");
    return;
  }
  // Only a request for which TakeFirst reports true is refused; later requests get the stream.
  if (faults_.For(song->id) == Fault::kForbiddenOnce && faults_.TakeFirst(song->id)) {
    Refuse(response, 403, "Forbidden");
    return;
  }
  std::string error;
  const auto path = streams_.Path(*song, kind, 0, error);
  std::shared_ptr<OpenFile> file = path ? OpenFile::Open(*path) : nullptr;
  if (!file) {
    // With no path, the cache's error text is sent; with a path that cannot be opened, the path is
    // named.
    Refuse(response, 500, path ? "cannot read " + *path : error);
    return;
  }
  ServeFile(file, MediaType(kind), response);
}

void CatalogueSource::VideoInfo(const std::string& base, const std::string& videoId,
                                httplib::Response& response) {
  const Song* song = catalogue_.Find(videoId);
  if (!song) {
    Refuse(response, 404, "No such video");
    return;
  }
  const std::optional<Fault> fault = faults_.For(song->id);
  if (fault == Fault::kSignIn) {
    Refuse(response, 403, "Sign in to confirm you're not a bot");
    return;
  }
  response.set_content(VideoInfoJson(*song, base, fault == Fault::kLive, fault == Fault::kNoAudio),
                       kJson);
}

void CatalogueSource::ListingSearch(const std::string& words, int page,
                                    httplib::Response& response) {
  response.set_content(ListingJson(catalogue_.Search(words), page), kJson);
}

void CatalogueSource::Picture(const std::string& id, httplib::Response& response) {
  if (ApplyServiceFault("picture", response)) return;
  constexpr const char* kJpeg = "image/jpeg";
  constexpr size_t kOversized = 50 * 1024 * 1024;
  // Checked after ApplyServiceFault, whose AnswerFault leaves kHuge unanswered.
  if (faults_.For("picture") == Fault::kHuge) {
    response.set_content(OversizedPicture(kOversized), kJpeg);
    return;
  }
  const Song* song = catalogue_.Find(id);
  std::string error;
  const auto picture = song ? pictures_.Picture(*song, error) : std::nullopt;
  if (!picture) {
    // An unknown id gets a 404; a known song whose picture could not be made gets a 500 with the
    // cache's error.
    response.status = song ? 500 : 404;
    response.set_content(song ? error : "No such video", kText);
    return;
  }
  response.set_content(*picture, kJpeg);
}

void CatalogueSource::Stream(const httplib::Request& request, httplib::Response& response) {
  const Song* song = catalogue_.Find(Param(request, "video_id"));
  // A wrong or missing token gives a 403 for a known song; an unknown id gives a 404.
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
  const auto path = longBytes <= kMaxStreamBytes
                        ? streams_.Path(*song, StreamKind::kFlv, longBytes, error)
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
    ServeFile(file, kFlv, response);
    return;
  }
  // Shared so that each provider lambda keeps the body alive for the whole transfer.
  auto body = std::make_shared<std::string>(std::move(*bytes));
  switch (*fault) {
    case Fault::kSlow:
      // 4 KB every 100 ms: slow, but never so slow that a low-speed limit should end it.
      response.set_content_provider(
          body->size(), kFlv, [body](size_t offset, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // 40 KiB per second; each call sends at most 4096 bytes from the library's offset.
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
                                      // The whole body goes out on the first call, twice the
                                      // announced length; later calls send nothing.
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
            // The first offset the library asks for is where this answer began, which is the start
            // of its range if there is one.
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
      // Chunked, with no Content-Length; sink.done() ends the body once the offset reaches its
      // end.
      response.set_chunked_content_provider(kFlv, [body](size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size()) {
          sink.done();
          return true;
        }
        return sink.write(body->data() + offset, std::min<size_t>(65536, body->size() - offset));
      });
      return;
    // Faults with no stream behaviour of their own here, such as kNoToken, send the whole body
    // from memory.
    default: response.set_content(*body, kFlv);
  }
}

}  // namespace tunevale::site
