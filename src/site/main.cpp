#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "site_options.h"
#include "site_server.h"

using namespace tunevale::site;

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kSiteUsage, stdout);
      return 0;
    }
  }
  const auto options = ParseSiteOptions(argc, argv);
  if (!options) {
    std::fputs(kSiteUsage, stderr);
    return 2;
  }

  SiteServer server(*options);
  for (const auto& [target, fault] : options->faults) {
    if (const std::string refusal = server.SetFault(target, fault); !refusal.empty()) {
      std::fprintf(stderr, "tunevale-site: --fault %s=%s: %s\n", target.c_str(), FaultName(fault),
                   refusal.c_str());
      return 2;
    }
  }
  const int port = server.Bind();
  if (port <= 0) {
    std::fprintf(stderr, "tunevale-site: cannot listen on 127.0.0.1:%d\n", options->port);
    return 1;
  }
  // The port first, as a launcher of the catalogue reads it, then the base address.
  std::printf("%d\n%s\n", port, server.Base().c_str());
  std::fflush(stdout);

  std::mutex mutex;
  std::condition_variable stopped;
  bool done = false;
  std::thread timer;
  if (options->maxSeconds > 0) {
    timer = std::thread([&] {
      std::unique_lock lock(mutex);
      if (!stopped.wait_for(lock, std::chrono::seconds(options->maxSeconds),
                            [&] { return done; })) {
        server.Stop();
      }
    });
  }
  server.Listen();
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  stopped.notify_all();
  if (timer.joinable()) timer.join();
  return 0;
}
