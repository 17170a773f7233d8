#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr const char* kUsage =
    "Usage: tunevale-site [--port N] [--max-seconds S]\n"
    "\n"
    "The local stand-in for the video site and Tunevale's web services. Listens on\n"
    "127.0.0.1 only and prints the port it listens on as its first line.\n"
    "\n"
    "  --port N          port to listen on; 0 picks a free one (default 8080)\n"
    "  --max-seconds S   stop by itself after S seconds (default: run until stopped)\n";

struct Options {
  int port = 8080;
  int maxSeconds = 0;
};

bool ParseNumber(const char* text, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (!*text || *end || number < 0 || number > 1 << 30) return false;
  value = static_cast<int>(number);
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue && ParseNumber(argv[++i], options.port) &&
        options.port <= 65535) {
      continue;
    }
    if (arg == "--max-seconds" && hasValue && ParseNumber(argv[++i], options.maxSeconds)) continue;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  httplib::Server server;
  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("tunevale-site\n", "text/plain");
  });

  const char* host = "127.0.0.1";
  const int port = options.port == 0 ? server.bind_to_any_port(host)
                                     : (server.bind_to_port(host, options.port) ? options.port : -1);
  if (port <= 0) {
    std::fprintf(stderr, "tunevale-site: cannot listen on %s:%d\n", host, options.port);
    return 1;
  }
  std::printf("%d\n", port);
  std::fflush(stdout);

  std::mutex mutex;
  std::condition_variable stopped;
  bool done = false;
  std::thread timer;
  if (options.maxSeconds > 0) {
    timer = std::thread([&] {
      std::unique_lock lock(mutex);
      if (!stopped.wait_for(lock, std::chrono::seconds(options.maxSeconds), [&] { return done; })) {
        server.stop();
      }
    });
  }
  server.listen_after_bind();
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  stopped.notify_all();
  if (timer.joinable()) timer.join();
  return 0;
}
