/*
 * Serves the site's songs through yt-dlp. Searches and video lookups run the program, and their
 * outcomes are kept in three maps under one mutex, each map emptied whole once it passes 10000
 * entries. A search records each listed video's address by id, so a later lookup of that id hands
 * yt-dlp the address instead of the bare id. A lookup also probes the stream once for its length
 * and is kept until the address's own expiry. The watch, stream and picture handlers all start
 * from that kept lookup, and the stream handler makes it anew once on a 403.
 */
#include "ytdlp_source.h"

#include "i18n/service_failure.h"
#include "util/url.h"

#include "encoding.h"
#include "pages.h"
#include "request_params.h"
#include "services.h"
#include "upstream_fetch.h"

namespace tunevale::site {

namespace {

// A failed search or lookup is kept this long, so repeated requests within it are answered from
// memory without running yt-dlp again.
constexpr auto kFailureKept = std::chrono::seconds(30);
constexpr auto kSearchKept = std::chrono::minutes(10);
// Without an expiry in the address: sites' addresses last hours; a 403 makes it again anyway.
constexpr auto kResolvedKept = std::chrono::minutes(30);
constexpr size_t kRemembered = 10000;
// Pages run from 1 to 25: a higher page asked for is clamped to this one, and no page past it is
// offered as more.
constexpr int kLastPage = 25;

// What the site's stream address says of its own end ("expire=" seconds since 1970), less a
// minute for the transfer that begins just before it.
std::chrono::steady_clock::time_point ExpiryOf(const std::string& url) {
  const auto now = std::chrono::steady_clock::now();
  const size_t at = url.find("expire=");
  // An address with no expiry is kept for the fixed half hour.
  if (at == std::string::npos) return now + kResolvedKept;
  // The digits right after the first "expire=" are read, and none there gives 0, a time long past.
  // For example, an address expiring 3600 s from now leaves 3540 s, and one already past leaves 0,
  // so the next lookup makes it anew; anything beyond six hours is cut to six.
  const long long expires = std::strtoll(url.c_str() + at + 7, nullptr, 10);
  const long long left = expires -
                         std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count() -
                         60;
  return now + std::chrono::seconds(std::clamp<long long>(left, 0, 6 * 3600));
}

// The content type sent with a stream comes from the extension yt-dlp reported; an extension not
// listed is sent as bare bytes.
const char* MimeType(const std::string& ext) {
  if (ext == "m4a" || ext == "mp4") return "audio/mp4";
  if (ext == "webm") return "audio/webm";
  if (ext == "mp3") return "audio/mpeg";
  if (ext == "flv") return "video/x-flv";
  return "application/octet-stream";
}

}  // namespace

YtDlpSource::YtDlpSource(const YtDlpOptions& options, std::string token)
    : program_(options), onlyExt_(options.streamExt), token_(std::move(token)) {}

YtDlpSource::SearchOutcome YtDlpSource::RunSearch(const std::string& words, int page) {
  const YtDlpAnswer answer = program_.Search(words, page);
  // A failed run is kept as a 502 whose body is yt-dlp's reason.
  if (!answer.status) return {502, answer.status.error, Clock::now() + kFailureKept};
  const std::vector<ListedVideo> listed = ReadListing(answer.json);
  std::vector<const Song*> songs;
  {
    std::lock_guard lock(mutex_);
    // Past the limit the whole map is dropped rather than pruned, so a later lookup of an older id
    // falls back to the bare id.
    if (addresses_.size() > kRemembered) addresses_.clear();
    for (const ListedVideo& video : listed) {
      // Entries without an address are left out, so their lookups use the id.
      if (!video.address.empty()) addresses_[video.song.id] = video.address;
    }
  }
  // The pointers point into listed, which is still alive when DirectAnswer reads them below.
  for (const ListedVideo& video : listed) songs.push_back(&video.song);
  // A full page: yt-dlp may find more.
  const bool more = listed.size() >= static_cast<size_t>(kResultsPerPage) && page < kLastPage;
  // A full page on page 3 offers more; a full page 25, or a short page anywhere, does not. The
  // outcome is kept ten minutes.
  return {200, DirectAnswer(words, songs, page, more), Clock::now() + kSearchKept};
}

void YtDlpSource::Search(const std::string&, const std::string& keyword, const std::string& page,
                         httplib::Response& response) {
  // The words are unescaped and trimmed first, so text of only spaces is refused with 400 before
  // yt-dlp runs.
  const std::string words = Trim(HtmlUnescape(keyword));
  if (words.empty()) {
    Refuse(response, 400, "no words to search for");
    return;
  }
  // The page is forced into 1..25, so "40" asks for page 25.
  const int number = std::clamp(SafeStrToInt(page, 1), 1, kLastPage);
  // The key joins page and words, as in "3 love songs", so each page of a search is kept apart.
  const std::string key = std::to_string(number) + " " + words;
  SearchOutcome outcome;
  {
    std::lock_guard lock(mutex_);
    const auto found = searches_.find(key);
    // An expired entry is passed over but stays in the map until it is overwritten or cleared.
    if (found != searches_.end() && found->second.until > Clock::now()) outcome = found->second;
  }
  // An empty body means no usable entry. yt-dlp then runs outside the lock, so other requests are
  // not held while it works, and its outcome, good or failed, replaces the entry.
  if (outcome.body.empty()) {
    outcome = RunSearch(words, number);
    std::lock_guard lock(mutex_);
    if (searches_.size() > kRemembered) searches_.clear();
    searches_[key] = outcome;
  }
  response.status = outcome.status;
  // A refusal's text gets a closing newline; a listing is sent as it is.
  response.set_content(outcome.body + (outcome.status == 200 ? "" : "\n"), kText);
}

std::shared_ptr<const YtDlpSource::Resolved> YtDlpSource::MakeResolved(const std::string& videoId,
                                                                       bool fresh) {
  auto resolved = std::make_shared<Resolved>();
  // This is set before anything can fail, so every early return below is kept for the short
  // failure time; only a probed stream gets its address's expiry.
  resolved->until = Clock::now() + kFailureKept;
  std::string address = videoId;
  {
    std::lock_guard lock(mutex_);
    // An address recorded by a search is preferred; otherwise yt-dlp is given the id itself.
    if (const auto found = addresses_.find(videoId); found != addresses_.end()) {
      address = found->second;
    }
  }
  const YtDlpAnswer answer = program_.Video(address);
  if (!answer.status) {
    resolved->status = answer.status;
    return resolved;
  }
  // ReadVideo's status decides whether to go on; a failed one is returned with the failure time.
  VideoResult video = ReadVideo(answer.json, onlyExt_);
  resolved->status = video.status;
  resolved->stream = std::move(video.stream);
  if (!resolved->status) return resolved;
  // Its size, and whether the address works: the first answer's length, its body refused.
  const HttpResult probe = FetchUpstream(resolved->stream.url, resolved->stream.headers,
                                         ByteRange{}, [](std::string_view) { return false; });
  // A 403 on the first try makes the whole lookup anew, yt-dlp included. The second call passes
  // fresh as true, so this recurses at most once.
  if (probe.status == 403 && !fresh) return MakeResolved(videoId, true);
  // A full (200) or partial (206) answer is accepted only with a length, because the stream
  // handler promises that exact size.
  if ((probe.status != 200 && probe.status != 206) || !probe.contentLength) {
    // An HTTP refusal is told as the site refusing, with the status and the song's title;
    // otherwise the reason is the transfer's own error, or a note that no length came.
    resolved->status = Status::Error(
        probe.status >= 400
            ? ServiceFailureText(ServiceFailure::kSiteRefused,
                                 "HTTP Error " + std::to_string(probe.status) +
                                     " for the stream of \"" + resolved->stream.song.title + "\"")
            : (probe.error.empty() ? "the site's stream has no length" : probe.error));
    return resolved;
  }
  resolved->size = *probe.contentLength;
  resolved->until = ExpiryOf(resolved->stream.url);
  return resolved;
}

std::shared_ptr<const YtDlpSource::Resolved> YtDlpSource::Resolve(const std::string& videoId,
                                                                  bool fresh) {
  // fresh skips the kept entry, but the new result still replaces it, so later callers see the
  // remade stream.
  if (!fresh) {
    std::lock_guard lock(mutex_);
    const auto found = resolved_.find(videoId);
    if (found != resolved_.end() && found->second->until > Clock::now()) return found->second;
  }
  // The lookup is made outside the lock, so two requests for the same id at once may both run
  // yt-dlp; the later one is stored.
  std::shared_ptr<const Resolved> resolved = MakeResolved(videoId, fresh);
  std::lock_guard lock(mutex_);
  if (resolved_.size() > kRemembered) resolved_.clear();
  resolved_[videoId] = resolved;
  return resolved;
}

std::shared_ptr<const YtDlpSource::Resolved> YtDlpSource::ResolveOrRefuse(
    const std::string& videoId, httplib::Response& response) {
  // Ids are checked before any lookup, so malformed input never reaches yt-dlp; the id echoed back
  // is cut to 80 characters.
  if (!IsVideoId(videoId)) {
    Refuse(response, 400, "not a video id: " + videoId.substr(0, 80));
    return nullptr;
  }
  std::shared_ptr<const Resolved> resolved = Resolve(videoId, false);
  // A kept failure is answered as 502 each time until it expires.
  if (resolved->status) return resolved;
  Refuse(response, 502, resolved->status.error);
  return nullptr;
}

void YtDlpSource::Redirect(const std::string& base, const std::string& videoId,
                           httplib::Response& response) {
  // Resolved here, so that a refused song fails its task with the reason at once.
  if (ResolveOrRefuse(videoId, response)) {
    response.set_content(WatchAddressAnswer(base, videoId), kText);
  }
}

void YtDlpSource::Watch(const std::string& videoId, httplib::Response& response) {
  if (const auto resolved = ResolveOrRefuse(videoId, response)) {
    // The page is built from a copy of the song carrying the requested id, together with the token
    // that stream addresses must bring back.
    Song song = resolved->stream.song;
    song.id = videoId;
    response.set_content(WatchPage(song, token_), kHtml);
  }
}

void YtDlpSource::Stream(const httplib::Request& request, httplib::Response& response) {
  // Before anything runs: only the addresses this service handed out.
  if (Param(request, "t") != token_) {
    // A wrong or missing "t" is refused before any lookup or yt-dlp run.
    Refuse(response, 403, "Forbidden");
    return;
  }
  const std::string videoId = Param(request, "video_id");
  auto resolved = ResolveOrRefuse(videoId, response);
  if (!resolved) return;
  // The length is fixed once here and promised to the client, so every chunk below must come from
  // a stream of this same size.
  const std::uint64_t size = resolved->size;
  // The site is asked for the same range (its streams answer ranges); a 403 before the first
  // byte has the address made again once.
  response.set_content_provider(
      size, MimeType(resolved->stream.ext),
      [this, videoId, size, resolved](size_t offset, size_t length,
                                      httplib::DataSink& sink) mutable {
        // Each chunk gets at most two fetches: the first one, and one after a fresh lookup.
        for (bool again : {false, true}) {
          bool wrote = false;
          const HttpResult result =
              FetchUpstream(resolved->stream.url, resolved->stream.headers,
                            ByteRange{offset, offset + length - 1}, [&](std::string_view block) {
                              wrote = true;
                              return sink.write(block.data(), block.size());
                            });
          // A finished answer under 300 succeeds only if exactly the requested number of bytes
          // came; returning false ends the response.
          if (result.Completed() && result.status < 300) return result.received == length;
          // Once bytes have gone out, a retry could not be spliced in, so only a 403 before the
          // first byte, on the first try, is retried.
          if (wrote || result.status != 403 || again) return false;
          // The remade stream is stored in the captured pointer, so later chunks of this same
          // response use it too.
          resolved = Resolve(videoId, true);
          // A changed size would not match the length already sent, so it ends the transfer.
          if (!resolved->status || resolved->size != size) return false;
        }
        return false;
      });
}

void YtDlpSource::Picture(const std::string& videoId, httplib::Response& response) {
  const auto resolved = ResolveOrRefuse(videoId, response);
  if (!resolved) return;
  if (resolved->stream.thumbnail.empty()) {
    Refuse(response, 404, "the site has no picture of this video");
    return;
  }
  // The picture is fetched whole, without a range or the stream's headers.
  const HttpResult picture = FetchUpstream(resolved->stream.thumbnail, {}, std::nullopt, nullptr);
  if (!picture.Completed() || picture.status != 200) {
    Refuse(response, 502,
           picture.error.empty()
               ? "the site answered the picture with status " + std::to_string(picture.status)
               : picture.error);
    return;
  }
  // The picture is sent as JPEG whatever type the site gave.
  response.set_content(picture.body, "image/jpeg");
}

}  // namespace tunevale::site
