#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace tunevale::test {

// A tunevale-site of its own on a free loopback port, with its own stream cache; it stops by
// itself after ten minutes at the latest.
class SiteProcess {
 public:
  explicit SiteProcess(const std::vector<std::string>& extraArgs = {});

  int Port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Makes the site answer requests for the target (a song id, "redirect", ...) with the fault
  // ("slow", "empty", ...; "none" ends it); fails with the site's reason when it refused.
  testing::AssertionResult SetFault(const std::string& target, const std::string& kind);
  // Its log so far: one line per request.
  std::string Log() { return process_->Output(); }
  // Waits until its log holds the text.
  bool WaitForLog(const std::string& text) {
    return process_->WaitForOutput(text, std::chrono::seconds(10));
  }

 private:
  TempDir cache_;
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};

}  // namespace tunevale::test
