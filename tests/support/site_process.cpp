#include "site_process.h"

#include <httplib.h>

#include <stdexcept>

namespace tunevale::test {

SiteProcess::SiteProcess(const std::vector<std::string>& extraArgs) {
  std::vector<std::string> argv{
      TUNEVALE_SITE, "--port", "0", "--max-seconds", "600", "--cache", cache_.Path("streams")};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  process_ = std::make_unique<ChildProcess>(argv);
  const std::string line = process_->FirstStdoutLine(std::chrono::seconds(20));
  port_ = line.empty() ? 0 : std::stoi(line);
  if (port_ <= 0) throw std::runtime_error("tunevale-site did not start: " + process_->Output());
}

bool SiteProcess::SetFault(const std::string& target, const std::string& kind) {
  httplib::Client client("127.0.0.1", port_);
  const httplib::Result answer = client.Get("/_fault?target=" + target + "&kind=" + kind);
  return answer && answer->status == 200;
}

}  // namespace tunevale::test
