#pragma once

#include <string>
#include <vector>

#include "views/instance_handlers.h"

namespace tunevale::test {

// Records what the running instance was asked to do; exits and activations are numbered in
// one sequence so that their order shows.
class RecordingInstanceHandlers final : public InstanceHandlers {
 public:
  explicit RecordingInstanceHandlers(int queryId) : id(queryId) {}

  int WMAppQueryId() override { return id; }
  void WMAppExit() override { exits.push_back(++step); }
  void WMAppRestart(bool allUsers) override { restarts.push_back(allUsers); }
  void WMCopyData(const std::string& data) override { copies.push_back(data); }
  void ActivateInstance() override { activations.push_back(++step); }
  int AddHandedDownload(const std::string& data) override {
    handed.push_back(data);
    return handedAnswer;
  }

  int id;
  int step = 0;
  std::vector<int> exits;
  std::vector<int> activations;
  std::vector<bool> restarts;
  std::vector<std::string> copies;
  std::vector<std::string> handed;
  int handedAnswer = 0;
};

}  // namespace tunevale::test
