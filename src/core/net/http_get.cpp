/*
 * Fetches one page at a time through the network thread and hands the owner either the whole body
 * or the reason it is unusable. running_ holds the transfer id from Start until Finished or Abort
 * clears it.
 */
#include "net/http_get.h"

#include <utility>

namespace tunevale {

THTTPGet::THTTPGet(NetworkThread& network) : network_(network) {}

THTTPGet::~THTTPGet() { Abort(); }

void THTTPGet::Start() {
  if (Busy()) return;
  HttpRequest request;
  request.url = URL;
  request.agent = Agent;
  request.accept = AcceptTypes;
  request.useCache = UseCache;
  request.limits = Limits;
  // The URL is captured at Start, so the error text names the URL that was requested even if URL
  // changes while the request runs.
  running_ = network_.Start(std::move(request), {nullptr, [this, url = URL](HttpResult result) {
                                                   Finished(url, std::move(result));
                                                 }});
}

void THTTPGet::Abort() {
  if (!running_) return;
  network_.Cancel(*running_);
  running_.reset();
}

void THTTPGet::Finished(const std::string& url, HttpResult result) {
  running_.reset();
  const std::string error = UnusableAnswer(url, result, true);
  // Copies, since a handler may destroy this fetcher.
  if (error.empty()) {
    if (auto handler = OnDoneString) handler(*this, result.body);
  } else {
    if (auto handler = OnError) handler(*this, error);
  }
}

}  // namespace tunevale
