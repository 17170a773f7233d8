#include <cstdio>
#include <cstring>
#include <string>

#include "site_lifetime.h"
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
  std::string refused;
  const auto options = ParseSiteOptions(argc, argv, refused);
  if (!options) {
    // The reason last: a program that started the site shows the last line.
    std::fprintf(stderr, "%s\ntunevale-site: cannot use %s\n", kSiteUsage, refused.c_str());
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

  SiteLifetime lifetime(*options, server);
  server.Listen();
  return 0;
}
