/*
 * Decides what this start is from its switches and the instance lock. A stop request is answered
 * and ends at once, and a restart first closes the running instance. Whoever creates the lock runs
 * the first instance. Any other start either hands over to the running window or is refused.
 */
#include "app/program_entry.h"

#include <cstdio>
#include <thread>

#include "app/instance_client.h"
#include "config/key_access.h"
#include "platform/unique_mutex.h"

namespace tunevale {

void TellOnStandardError(const std::string& reason) {
  std::fprintf(stderr, "tunevale: %s\n", reason.c_str());
}

namespace {

// Returns 0 only when the running instance ended. Giving up at the limit, or an answer of no,
// leaves it running and returns 1. The limit is shown in whole seconds, so 120000 ms reads as 120
// s.
int StopInstance(const InstanceChannel& channel, int appId, std::chrono::milliseconds limit) {
  const long seconds =
      static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
  const auto waiting = [seconds] {
    TellOnStandardError("waiting for the question in the Tunevale window to be answered (at most " +
                        std::to_string(seconds) + " s)...");
  };
  switch (StopRunningInstance(channel, appId, limit, waiting)) {
    case StopOutcome::kEnded: return 0;
    case StopOutcome::kGaveUp:
      TellOnStandardError("gave up after " + std::to_string(seconds) +
                          " s: the question in the Tunevale window was not answered, so Tunevale "
                          "still runs.");
      return 1;
    case StopOutcome::kGoesOn:
      TellOnStandardError("Tunevale goes on: its window was asked to end and answered no.");
      return 1;
  }
  // Reached only by a value outside the three outcomes.
  return 1;
}

}  // namespace

int RunProgramEntry(const std::vector<std::string>& params, const TSettings& settings,
                    const FirstInstanceRunner& runFirstInstance,
                    const StartRefusalReporter& tellRefusal, std::chrono::milliseconds restartPause,
                    std::chrono::milliseconds stopLimit) {
  const StartSwitches switches = ParseStartSwitches(params);
  const InstanceChannel channel = InstanceChannelFor(Read(settings, key::AppGUID));
  const int appId = Read(settings, key::AppID);
  if (const Status ready = PrepareInstanceChannel(channel); !ready) {
    tellRefusal("not started, the instance lock cannot be kept safe: " + ready.error);
    return 1;
  }

  // Returns before the lock is tried, so a stop request never becomes the first instance.
  if (switches.stop) return StopInstance(channel, appId, stopLimit);
  if (switches.restart) {
    CloseRunningInstance(channel, appId);
    // Gives the closed instance time to let go of the lock before this start tries it.
    std::this_thread::sleep_for(restartPause);
  }

  // Held for the whole life of the process.
  const UniqueMutex mutex = CreateUniqueMutex(channel.lockPath);
  if (!mutex.Error().empty()) {
    std::fprintf(stderr, "tunevale: not started, %s\n", mutex.Error().c_str());
    return 1;
  }
  // Only the creator of the lock runs the program; the runner returns when it exits.
  if (mutex.Created()) {
    runFirstInstance(switches, channel);
    return 0;
  }

  if (!FindRunningInstance(channel, appId)) {
    // The role is held by a process without a window (tunevale-cli), or by a program that is
    // not us: nobody to hand over to.
    tellRefusal(
        "another Tunevale process holds the download queue; start again when it has ended.");
    return 0;
  }
  ActivateRunningInstance(channel, appId);
  if (switches.document) PassParamToRunningInstance(channel, appId, *switches.document);
  return 0;
}

}  // namespace tunevale
