/*
 * Runs one HTTP request on a libcurl easy handle and collects the answer into a file, a caller's
 * sink or memory. The constructor sets every option, and setupResult_ keeps the first one that
 * fails. While libcurl runs, OnData takes each block and pauses when the rate budget is spent.
 * Receive has BeginBody check the first block's status, length and range before it stores
 * anything. Finish closes the file and builds the HttpResult, where a failure the transfer
 * recorded itself wins over libcurl's code.
 */
#include "net/curl_transfer.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "util/url.h"

namespace tunevale {

namespace {

// Used both for the first address and for redirects, so a hop to any other scheme ends in
// CURLE_UNSUPPORTED_PROTOCOL.
constexpr const char* kAllowedSchemes = "http,https";
// Large reads keep the per-block work of the network thread small for fast streams.
constexpr long kReadBlockSize = 128 * 1024;
constexpr long kLimitedReadBlockSize = 16 * 1024;

// Gives the text before "://" in lower case; an address without "://" gives an empty scheme.
std::string SchemeOf(const std::string& url) {
  const auto end = url.find("://");
  if (end == std::string::npos) return {};
  std::string scheme = url.substr(0, end);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

// The first byte of a "Content-Range: bytes FIRST-LAST/TOTAL" value.
std::optional<std::uint64_t> RangeStart(std::string_view value) {
  constexpr std::string_view kUnit = "bytes ";
  if (!value.starts_with(kUnit)) return std::nullopt;
  value.remove_prefix(kUnit.size());
  std::uint64_t first = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), first);
  if (error != std::errc() || end == value.data() + value.size() || *end != '-') {
    return std::nullopt;
  }
  return first;
}

// Rounds down to whole MiB: 5242880 gives "5 MiB", and 1.5 MiB gives "1 MiB".
std::string MiB(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

template <typename Value>
void CurlTransfer::Set(CURLoption option, Value value) {
  // Once an option fails, later calls do nothing, so setupResult_ keeps the first error.
  if (setupResult_ == CURLE_OK) setupResult_ = curl_easy_setopt(easy_, option, value);
}

CurlTransfer::CurlTransfer(HttpRequest request)
    : request_(std::move(request)),
      shownUrl_(ShownUrl(request_.url)),
      resumedAt_(request_.resumeFrom) {
  easy_ = curl_easy_init();
  if (!easy_) {
    setupResult_ = CURLE_FAILED_INIT;
    return;
  }
  const HttpLimits& limits = request_.limits;
  // libcurl writes its message for a failure into errorBuffer_, and Finish prefers that message
  // over the generic text of the code.
  Set(CURLOPT_ERRORBUFFER, errorBuffer_);
  // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
  // threads.
  Set(CURLOPT_NOSIGNAL, 1L);
  // Addresses from services may hold blanks or other bytes libcurl refuses in a URL.
  request_.url = EscapeUrlBytes(request_.url);
  Set(CURLOPT_URL, request_.url.c_str());
  Set(CURLOPT_PROTOCOLS_STR, kAllowedSchemes);
  Set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes);
  Set(CURLOPT_FOLLOWLOCATION, 1L);
  Set(CURLOPT_MAXREDIRS, limits.maxRedirects);
  Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
  const bool toFile = request_.targetFile.has_value();
  // A file transfer is held to its own stall floor and time; a page or a stream uses the low-speed
  // pair.
  Set(CURLOPT_LOW_SPEED_LIMIT, toFile ? limits.fileFloorBytes : limits.lowSpeedBytes);
  Set(CURLOPT_LOW_SPEED_TIME,
      static_cast<long>(toFile ? limits.fileFloorTime.count() : limits.lowSpeedTime.count()));
  Set(CURLOPT_BUFFERSIZE, kReadBlockSize);
  Set(CURLOPT_WRITEFUNCTION, &CurlTransfer::OnData);
  Set(CURLOPT_WRITEDATA, this);
  // A page kept whole in memory; a stream handed on in blocks runs as long as it plays.
  if (!request_.targetFile && !request_.bodySink && limits.pageTimeout.count() > 0) {
    Set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.pageTimeout.count()));
  }
  if (!request_.targetFile && !request_.bodySink && limits.maxMemoryBody > 0) {
    // Refuses an announced length above the cap before any of the body is read.
    Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxMemoryBody));
  }
  if (request_.http10) Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  if (!request_.agent.empty()) Set(CURLOPT_USERAGENT, request_.agent.c_str());
  if (!request_.referer.empty()) Set(CURLOPT_REFERER, request_.referer.c_str());
  if (!request_.userName.empty()) Set(CURLOPT_USERNAME, request_.userName.c_str());
  if (!request_.password.empty()) Set(CURLOPT_PASSWORD, request_.password.c_str());
  if (request_.method == HttpMethod::kPost) {
    Set(CURLOPT_POST, 1L);
    Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
    // libcurl reads the body through this pointer without copying it, so request_, a member, must
    // keep it alive for the whole transfer.
    Set(CURLOPT_POSTFIELDS, request_.body.c_str());
  }
  SetHeaders();
}

void CurlTransfer::SetHeaders() {
  std::vector<std::string> lines;
  // A header with nothing after the colon makes libcurl drop its own default, so an empty accept
  // sends no Accept header.
  lines.push_back(request_.accept.empty() ? "Accept:" : "Accept: " + request_.accept);
  if (!request_.useCache) {
    lines.push_back("Cache-Control: no-cache");
    lines.push_back("Pragma: no-cache");
  }
  // The body goes with the request: a server that never answers "100 Continue" costs a wait.
  if (request_.method == HttpMethod::kPost) lines.push_back("Expect:");
  // Only a file or a sink resumes; a body kept in memory always asks for the whole answer.
  if ((request_.targetFile || request_.bodySink) && request_.resumeFrom > 0) {
    lines.push_back("Range: bytes=" + std::to_string(request_.resumeFrom) + "-");
  }
  lines.insert(lines.end(), request_.headers.begin(), request_.headers.end());
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(headers_, line.c_str());
    if (!grown) {
      // The partial list stays in headers_ for the destructor to free, and CURLOPT_HTTPHEADER is
      // not set.
      setupResult_ = CURLE_OUT_OF_MEMORY;
      return;
    }
    headers_ = grown;
  }
  Set(CURLOPT_HTTPHEADER, headers_);
}

void CurlTransfer::ReadInSmallBlocks() { Set(CURLOPT_BUFFERSIZE, kLimitedReadBlockSize); }

void CurlTransfer::SetRateLimit(std::uint64_t bytesPerSecond) {
  const HttpLimits& limits = request_.limits;
  // Starts from the stall floor of the transfer's kind. A limit lowers the floor to half its rate,
  // so 10000 B/s allows a floor of at most 5000 B/s.
  long floor = request_.targetFile ? limits.fileFloorBytes : limits.lowSpeedBytes;
  if (bytesPerSecond == 0) {
    budget_.reset();
  } else {
    if (budget_) {
      budget_->SetRate(bytesPerSecond, Clock::now());
    } else {
      budget_.emplace(bytesPerSecond, Clock::now());
    }
    // A limit below the floor for stalled transfers must not make them fail as stalled.
    floor = std::min(floor, static_cast<long>(bytesPerSecond / 2));
  }
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, floor);
  // A paused transfer goes on at once if its new budget is already due, or if a limit of 0 removed
  // the budget.
  ResumeWhenDue(Clock::now());
}

void CurlTransfer::ResumeWhenDue(Clock::time_point now) {
  if (!paused_ || (budget_ && budget_->Due() > now)) return;
  paused_ = false;
  // May hand over the held block at once, and pause again.
  curl_easy_pause(easy_, CURLPAUSE_CONT);
}

std::optional<CurlTransfer::Clock::time_point> CurlTransfer::ResumeDue() const {
  if (!paused_) return std::nullopt;
  // Paused without a budget means the limit was lifted, so the resume is due now.
  return budget_ ? budget_->Due() : Clock::now();
}

CurlTransfer::~CurlTransfer() {
  if (file_) std::fclose(file_);
  if (easy_) curl_easy_cleanup(easy_);
  curl_slist_free_all(headers_);
}

size_t CurlTransfer::OnData(char* data, size_t size, size_t count, void* self) {
  const size_t bytes = size * count;
  auto& transfer = *static_cast<CurlTransfer*>(self);
  // The library keeps a block refused with a pause and offers it again after the resume.
  if (transfer.budget_ && !transfer.budget_->Take(bytes, Clock::now())) {
    transfer.paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // Any other count than the one offered makes the library end the transfer.
  return transfer.Receive(data, bytes) ? bytes : bytes + 1;
}

bool CurlTransfer::Receive(const char* data, size_t size) {
  // The first block triggers BeginBody's checks; a false return here makes OnData end the
  // transfer.
  if (!bodyBegun_ && !BeginBody(true)) return false;
  if (file_) {
    const std::uint64_t cap = request_.limits.maxFileBody;
    // The cap counts the bytes kept from before the resume: with 3 MiB kept and a 4 MiB cap, the
    // transfer fails once more than 1 MiB arrives.
    if (cap > 0 && resumedAt_ + received_ + size > cap) {
      Fail(HttpFailure::kTooLarge, shownUrl_ + ": the stream is larger than " + MiB(cap));
      return false;
    }
    if (std::fwrite(data, 1, size, file_) != size) {
      FailOnFile("cannot write");
      return false;
    }
  } else if (sinking_) {
    if (!request_.bodySink(std::string_view(data, size))) {
      Fail(HttpFailure::kOther, shownUrl_ + ": the receiver ended the transfer");
      return false;
    }
  } else {
    const std::uint64_t cap = request_.limits.maxMemoryBody;
    if (cap > 0 && body_.size() + size > cap) {
      Fail(HttpFailure::kTooLarge,
           shownUrl_ + ": the answer is larger than " + std::to_string(cap) + " bytes");
      return false;
    }
    body_.append(data, size);
  }
  received_ += size;
  return true;
}

void CurlTransfer::ReadContentLength() {
  curl_off_t length = -1;
  // libcurl gives -1 when the length is unknown, which leaves contentLength_ empty; for a 206
  // answer it is the length of the rest only.
  if (easy_ && curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
      length >= 0) {
    contentLength_ = static_cast<std::uint64_t>(length);
  }
}

bool CurlTransfer::BeginBody(bool bytesFollow) {
  bodyBegun_ = true;
  ReadContentLength();
  const UnknownLength rule = request_.unknownLength;
  // kEmptyOnly lets a missing length pass only for an answer with no body. Such an answer reaches
  // here from Finish with bytesFollow false.
  if (!contentLength_ &&
      (rule == UnknownLength::kRefused || (rule == UnknownLength::kEmptyOnly && bytesFollow))) {
    Fail(HttpFailure::kLengthMissing, shownUrl_ + ": the answer has no Content-Length");
    return false;
  }
  long status = 0;
  if (easy_) curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  if (!request_.targetFile) {
    sinking_ = request_.bodySink && status >= 200 && status < 300;
    // A sink request always runs the resume check, whatever the status; a memory body without a
    // sink skips it.
    if (request_.bodySink && !ResumeFits(status)) return false;
    if (sinking_ && contentLength_ && request_.sinkLength) request_.sinkLength(*contentLength_);
    return true;
  }
  if (!ResumeFits(status)) return false;
  const std::uint64_t cap = request_.limits.maxFileBody;
  // Refuses a stream whose announced end lies beyond the cap, before anything is written.
  if (cap > 0 && contentLength_ && resumedAt_ + *contentLength_ > cap) {
    Fail(HttpFailure::kTooLarge, shownUrl_ + ": the stream is larger than " + MiB(cap));
    return false;
  }
  // Cuts the file back to the kept length, dropping any bytes an earlier attempt wrote past it.
  // After a 200, resumedAt_ is 0 and the file is written anew.
  if (resumedAt_ > 0 &&
      ::truncate(request_.targetFile->c_str(), static_cast<off_t>(resumedAt_)) != 0) {
    FailOnFile("cannot continue");
    return false;
  }
  // The "e" in the mode is a glibc extension that opens with O_CLOEXEC; "a" appends after the kept
  // bytes.
  file_ = std::fopen(request_.targetFile->c_str(), resumedAt_ > 0 ? "abe" : "wbe");
  if (!file_) {
    FailOnFile("cannot create");
    return false;
  }
  return true;
}

bool CurlTransfer::ResumeFits(long status) {
  // Starts at 0, so every path that accepts a whole answer counts nothing as kept.
  resumedAt_ = 0;
  if (request_.resumeFrom == 0) return true;
  // A file starts over with a whole body; a sink, handed the rest only, cannot.
  if (status == 200 && request_.targetFile) return true;
  const std::uint64_t wanted = request_.resumeFrom;
  // A sink resumed at byte 1000 that gets a 200 fails here with resumedAt_ 1000, and so does a 416
  // for either target.
  if (status == 416 || status == 200) {
    resumedAt_ = wanted;
    Fail(HttpFailure::kRangeMismatch,
         shownUrl_ + ": the server cannot send the rest from byte " + std::to_string(wanted));
    return false;
  }
  // Other statuses, such as 404, pass with resumedAt_ 0, since this check is about ranges only.
  if (status != 206) return true;
  // Bytes from anywhere else spliced on would make a longer, broken file that still counts.
  curl_header* header = nullptr;
  const std::optional<std::uint64_t> start =
      curl_easy_header(easy_, "Content-Range", 0, CURLH_HEADER, -1, &header) == CURLHE_OK
          ? RangeStart(header->value)
          : std::nullopt;
  resumedAt_ = wanted;
  // A wholeSize of 0 means there is no size to compare. Resuming at 1000 of a 5000-byte stream
  // needs a Content-Length of 4000; 3500 means the stream changed.
  const bool sameStream =
      request_.wholeSize == 0 || (contentLength_ && wanted + *contentLength_ == request_.wholeSize);
  // A missing or unreadable Content-Range gives no start, which fails below as another part.
  if (start == wanted && !sameStream) {
    Fail(HttpFailure::kRangeMismatch, shownUrl_ + ": the stream is no longer the one of " +
                                          std::to_string(request_.wholeSize) + " bytes");
    return false;
  }
  if (start == wanted) return true;
  Fail(HttpFailure::kRangeMismatch, shownUrl_ +
                                        ": the server sent another part than the rest from byte " +
                                        std::to_string(wanted));
  return false;
}

bool CurlTransfer::CloseFile() {
  if (!file_) return true;
  // fclose flushes the buffered writes, so a full disk may show up only here.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) FailOnFile("cannot write");
  return closed;
}

void CurlTransfer::Fail(HttpFailure failure, std::string error) {
  // Only the first failure is kept; later ones do not replace it.
  if (failure_ != HttpFailure::kNone) return;
  failure_ = failure;
  failureText_ = std::move(error);
}

void CurlTransfer::FailOnFile(const char* what) {
  // Reads errno, so it must come right after the failing call. It is called only on file paths,
  // where targetFile is set.
  Fail(HttpFailure::kFile,
       std::string(what) + " " + *request_.targetFile + ": " + std::strerror(errno));
}

std::optional<HttpProgress> CurlTransfer::TakeProgress(Clock::time_point now, bool last) {
  if (received_ == reported_) return std::nullopt;
  // Apart from the last report, reports come at most once per progressInterval; the first comes at
  // once, since lastReport_ is still empty.
  if (!last && lastReport_ && now - *lastReport_ < request_.progressInterval) return std::nullopt;
  reported_ = received_;
  lastReport_ = now;
  return HttpProgress{received_, contentLength_, resumedAt_};
}

std::optional<CurlTransfer::Clock::time_point> CurlTransfer::NextProgressDue() const {
  if (received_ == reported_) return std::nullopt;
  // The epoch time point means a report is already due.
  if (!lastReport_) return Clock::time_point{};
  return *lastReport_ + request_.progressInterval;
}

std::string CurlTransfer::EffectiveUrl() const {
  char* url = nullptr;
  curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &url);
  return url ? url : "";
}

HttpFailure CurlTransfer::Classify(CURLcode code) const {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return HttpFailure::kConnect;
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::kTimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL: {
      // Also what a non-HTTP answer gives; the address tells the two apart.
      const std::string scheme = SchemeOf(EffectiveUrl());
      return scheme.empty() || scheme == "http" || scheme == "https"
                 ? HttpFailure::kBadResponse
                 : HttpFailure::kForbiddenScheme;
    }
    case CURLE_URL_MALFORMAT: return HttpFailure::kBadUrl;
    case CURLE_TOO_MANY_REDIRECTS: return HttpFailure::kTooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED: return HttpFailure::kTooLarge;
    case CURLE_PARTIAL_FILE: return HttpFailure::kTruncated;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_RANGE_ERROR: return HttpFailure::kBadResponse;
    default: return HttpFailure::kOther;
  }
}

HttpResult CurlTransfer::Finish(CURLcode code) {
  // An empty body passes the same checks, and makes the same file, as a first byte would.
  if (code == CURLE_OK && !bodyBegun_ && !BeginBody(false)) code = CURLE_WRITE_ERROR;
  // A failed close changes only a successful code; an earlier failure stays as it is.
  if (!CloseFile() && code == CURLE_OK) code = CURLE_WRITE_ERROR;
  // Read again when no body arrived, so an empty answer still reports its length.
  if (!contentLength_) ReadContentLength();

  HttpResult result;
  if (easy_) curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &result.status);
  result.contentLength = contentLength_;
  result.received = received_;
  result.resumedAt = resumedAt_;
  if (code == CURLE_OK) {
    result.body = std::move(body_);
  } else if (failure_ != HttpFailure::kNone) {
    result.failure = failure_;
    result.error = std::move(failureText_);
  } else {
    // Without an easy handle the code is not classified, and the failure is kOther.
    result.failure = easy_ ? Classify(code) : HttpFailure::kOther;
    const char* detail = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(code);
    result.error = shownUrl_ + ": " + detail;
    // Replaces libcurl's text to name the refused address, taken from the last address after
    // redirects.
    if (result.failure == HttpFailure::kForbiddenScheme) {
      result.error =
          shownUrl_ + ": only http and https addresses are fetched, not " + EffectiveUrl();
    }
  }
  return result;
}

}  // namespace tunevale
