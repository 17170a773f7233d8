/*
 * Starts a tunevale-site child process and learns where it listens from what it prints: the port
 * as its first stdout line, the base address as its second. SetFault then sends a fault request to
 * that port with httplib. The constructor throws when either line is missing or malformed, so an
 * existing SiteProcess has a positive port and a loopback base address.
 */
#include "site_process.h"

#include <httplib.h>

#include <stdexcept>

namespace tunevale::test {

SiteProcess::SiteProcess(const std::vector<std::string>& extraArgs,
                         const std::map<std::string, std::string>& env) {
  std::vector<std::string> argv{
      TUNEVALE_SITE, "--port", "0", "--max-seconds", "600", "--cache", cache_.Path("streams")};
  // The caller's arguments come after the fixed ones, in the order given.
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  process_ = std::make_unique<ChildProcess>(argv, env);
  const std::string line = process_->FirstStdoutLine(std::chrono::seconds(20));
  // An empty first line (nothing printed within 20 seconds) leaves port 0, which the next check
  // turns into an exception.
  port_ = line.empty() ? 0 : std::stoi(line);
  if (port_ <= 0) throw std::runtime_error("tunevale-site did not start: " + process_->Output());
  // Both lines are written at once.
  const std::string printed = process_->Stdout();
  // With no newline at all, npos + 1 wraps to 0, so base_ becomes the port line and fails the
  // prefix check below.
  const size_t second = printed.find('\n') + 1;
  base_ = printed.substr(second, printed.find('\n', second) - second);
  if (!base_.starts_with("http://127.0.0.1:")) {
    throw std::runtime_error("tunevale-site printed no base address: " + printed);
  }
}

testing::AssertionResult SiteProcess::SetFault(const std::string& target, const std::string& kind) {
  httplib::Client client("127.0.0.1", port_);
  // Target and kind go into the query string as given, without escaping.
  const httplib::Result answer = client.Get("/_fault?target=" + target + "&kind=" + kind);
  if (!answer) {
    return testing::AssertionFailure() << "the site did not answer the fault " << kind << ": "
                                       << httplib::to_string(answer.error());
  }
  if (answer->status != 200) {
    return testing::AssertionFailure() << "the site refused the fault " << kind << " on " << target
                                       << ": " << answer->status << " " << answer->body;
  }
  return testing::AssertionSuccess();
}

}  // namespace tunevale::test
