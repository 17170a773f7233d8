#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace tunevale::site {

// What can go wrong on purpose, for tests: per song (its id: its watch page and stream) or per
// service ("search", "results", "categories", "browse", "redirect", "watch", "update", and
// "stream" for every song's stream but not its watch page).
enum class Fault {
  kSlow,          // the stream trickles
  kDrop,          // the line is dropped halfway through the stream
  kShortBody,     // fewer bytes than the Content-Length says, then the line is dropped
  kLongBody,      // more bytes than the Content-Length says
  kNoLength,      // no Content-Length (chunked)
  kNotFound,      // 404
  kServerError,   // 500
  kEmpty,         // 200 with an empty body
  kGarbage,       // 200 with binary junk
  kNoToken,       // a watch page without "t"
  kHuge,          // a result page of several MB
  kCut,           // every answer of the stream breaks off after a third of it; ranges are served
  kTrickle,       // the stream, or a service's answer, comes at a few bytes a second
  kBadRange,      // the first whole answer breaks off after a third, later ones come whole; a
                  // range is answered with the whole stream as a 206 from byte 0
  kRangeRefused,  // the same, but a range is answered 416
  // For yt-dlp, on a song:
  kForbiddenOnce,  // its stream of its own container is refused with 403 once, then served
  kNoAudio,        // its formats hold no audio
  kLive,           // it is a live stream of ten hours
  kSignIn,         // its facts are refused: sign in to prove you are no bot
};

std::optional<Fault> ParseFault(const std::string& name);
const char* FaultName(Fault fault);

// Why the fault cannot be set on the target (a song's id when isSong), or empty when it can:
// an unknown target, or a kind that would do nothing there.
std::string FaultRefusal(const std::string& target, bool isSong, Fault fault);

class FaultTable {
 public:
  void Set(const std::string& target, std::optional<Fault> fault);
  std::optional<Fault> For(const std::string& target) const;
  // True the first time it is asked for the key since a fault was last set.
  bool TakeFirst(const std::string& key);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Fault> faults_;
  std::set<std::string> taken_;
};

}  // namespace tunevale::site
