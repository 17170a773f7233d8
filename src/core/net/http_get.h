#pragma once

#include <functional>
#include <optional>
#include <string>

#include "net/http_request.h"
#include "net/network_thread.h"

namespace tunevale {

// The asynchronous page fetcher: one GET at a time, its whole body handed to the UI thread as
// one string. Set the properties, then Start; a Start while a request runs is ignored.
class THTTPGet {
 public:
  explicit THTTPGet(NetworkThread& network);
  // Aborts what runs.
  ~THTTPGet();
  THTTPGet(const THTTPGet&) = delete;
  THTTPGet& operator=(const THTTPGet&) = delete;

  std::string URL;
  std::string Agent = "UtilMind HTTPGet";
  std::string AcceptTypes = "*/*";
  bool UseCache = true;
  HttpLimits Limits;

  // The body of a completed request; Busy is already false, so the handler may start again.
  std::function<void(THTTPGet& sender, const std::string& result)> OnDoneString;
  // A request that failed, answered with an HTTP error status or with an empty body.
  std::function<void(THTTPGet& sender, const std::string& error)> OnError;

  void Start();
  // Ends the running request; neither handler hears of it.
  void Abort();
  bool Busy() const { return running_.has_value(); }

 private:
  void Finished(const std::string& url, HttpResult result);

  NetworkThread& network_;
  std::optional<NetworkThread::TransferId> running_;
};

}  // namespace tunevale
