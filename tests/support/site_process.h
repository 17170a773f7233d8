#pragma once

#include <gtest/gtest.h>

#include <map>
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
  // env: variables set for it on top of ours (and for the programs it runs).
  explicit SiteProcess(const std::vector<std::string>& extraArgs = {},
                       const std::map<std::string, std::string>& env = {});

  int Port() const { return port_; }
  // What it printed after its port: "http://127.0.0.1:PORT", with "/TOKEN" when it has one.
  const std::string& Base() const { return base_; }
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
  std::string base_;
};

}  // namespace tunevale::test
