/*
 * Tests the local-socket channel through which a later start of the program finds the running
 * instance, checks its App.ID and hands it messages. Each test points XDG_RUNTIME_DIR at a
 * temporary folder and runs an InstanceServer on the fixture's EventLoop with recording handlers.
 * The client side (FindRunningInstance, Send, PassParamToRunningInstance, CloseRunningInstance,
 * StopRunningInstance) runs on a std::async thread, because the server handles a request only
 * while the test thread runs the loop. Pump joins the two by running the loop in slices until the
 * client's future is ready. The recording handlers keep every message that arrives so the tests
 * can check it afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>

#include "app/instance_client.h"
#include "app/instance_server.h"
#include "app/program_entry.h"
#include "platform/local_socket.h"
#include "platform/unique_mutex.h"
#include "support/child_process.h"
#include "support/recording_instance_handlers.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

// The App.ID every client call expects; the handlers report it unless a test changes handlers_.id.
constexpr int kOurId = 4711;

class InstanceChannelTest : public testing::Test {
 protected:
  // Members are built in declaration order, so dir_ exists before XDG_RUNTIME_DIR points at it,
  // and channel_, built last, already takes its paths from that folder.
  InstanceChannelTest() : runtime_("XDG_RUNTIME_DIR", dir_.Path()) {}

  // Runs the loop of the "running instance" until the other side is done. The other side
  // does not post when it finishes, so the loop runs in short slices.
  template <typename T>
  T Pump(std::future<T>& done) {
    // The 20 s bound only stops the pumping; if the client is still hung then, done.get() blocks
    // until its thread ends.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (done.wait_for(0s) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
      // The predicate never holds, so each call runs for its whole 10 ms slice and the future is
      // checked again after it.
      loop_.RunUntil([] { return false; }, 10ms);
    }
    return done.get();
  }

  test::TempDir dir_;
  test::ScopedEnv runtime_;
  EventLoop loop_;
  test::RecordingInstanceHandlers handlers_{kOurId};
  // Built after runtime_, so both of its paths lie inside dir_.
  InstanceChannel channel_ = InstanceChannelFor("{GUID-1}");
};

TEST_F(InstanceChannelTest, ChannelLivesInTheRuntimeFolderNamedByTheGuid) {
  EXPECT_EQ(channel_.lockPath, dir_.Path("Global-{GUID-1}.lock"));
  EXPECT_EQ(channel_.socketPath, dir_.Path("Global-{GUID-1}.sock"));
  // Path separators in the GUID become underscores, so "../../etc/x" yields a file name that stays
  // inside the runtime folder.
  EXPECT_EQ(InstanceChannelFor("../../etc/x").lockPath, dir_.Path("Global-.._.._etc_x.lock"));
  // An empty GUID still gives a usable name, "Global-.lock".
  EXPECT_EQ(InstanceChannelFor("").lockPath, dir_.Path("Global-.lock"));
}

TEST_F(InstanceChannelTest, WithoutARuntimeFolderTheChannelIsInAFolderOfOurOwn) {
  // With XDG_RUNTIME_DIR unset, the channel falls back to a folder under TMPDIR that is named with
  // the uid.
  const test::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  const test::ScopedEnv tmp("TMPDIR", dir_.Path("tmp"));
  std::filesystem::create_directories(dir_.Path("tmp"));
  const InstanceChannel channel = InstanceChannelFor("{GUID-1}");
  const std::string folder = dir_.Path("tmp/tunevale-" + std::to_string(::getuid()));
  EXPECT_EQ(channel.privateFolder, folder);
  EXPECT_EQ(channel.lockPath, folder + "/Global-{GUID-1}.lock");
  EXPECT_EQ(channel.socketPath, folder + "/Global-{GUID-1}.sock");
  // PrepareInstanceChannel creates the private folder, and the check below expects it to be open
  // to its owner only (0700).
  ASSERT_TRUE(PrepareInstanceChannel(channel));
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Put there by somebody else (here: a link to a folder we could not vouch for).
  std::filesystem::remove(folder);
  // The folder is replaced by a symlink to another directory, which Prepare must refuse rather
  // than use.
  std::filesystem::create_directory_symlink(dir_.Path("tmp"), folder);
  EXPECT_FALSE(PrepareInstanceChannel(channel));
  // The runtime folder is the session's own and is taken as it is.
  EXPECT_TRUE(PrepareInstanceChannel(channel_));
  // In the runtime-folder case no private folder is set at all.
  EXPECT_TRUE(channel_.privateFolder.empty());
}

TEST_F(InstanceChannelTest, AnInstanceOfAnotherUserIsNotTalkedTo) {
  // Only root can start a listener that then runs as another user.
  if (::getuid() != 0) GTEST_SKIP() << "a server of another user needs root to start";
  // A listener that answers every request with our App.ID, as the user "nobody".
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0777), 0);
  // The child binds the channel's socket path and replies to each request with kOurId, so the
  // owner of the socket is the only difference from a real server.
  test::ChildProcess impostor(
      {"python3", "-c",
       "import os, socket, struct, sys\n"
       "os.setgid(65534); os.setuid(65534)\n"
       "s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(4)\n"
       "print('ready', flush=True)\n"
       "s.settimeout(20)\n"
       "while True:\n"
       "  c, _ = s.accept(); c.settimeout(5)\n"
       "  try:\n"
       "    while True:\n"
       "      h = c.recv(12)\n"
       "      if len(h) < 12: break\n"
       "      n = struct.unpack('III', h)[2]\n"
       "      if n: c.recv(n)\n"
       "      c.sendall(struct.pack('i', int(sys.argv[2])))\n"
       "  except OSError: pass\n"
       "  c.close()\n",
       channel_.socketPath, std::to_string(kOurId)});
  // Waiting for "ready" makes sure a socket is listening; otherwise the lookup below would fail
  // for the wrong reason.
  ASSERT_TRUE(impostor.WaitForOutput("ready", 10s)) << impostor.Output();
  // Rejected even though it answers with the right ID.
  EXPECT_FALSE(FindRunningInstance(channel_, kOurId));

  // The same listener as ourselves is found: only the user made the difference.
  impostor.Signal(SIGKILL);
  // The child must be gone before a server of our own takes the same path.
  impostor.Wait(5s);
  InstanceServer server(channel_.socketPath, loop_, handlers_);
  // The lookup runs on another thread, because the server answers only while Pump runs the loop.
  auto done = std::async(std::launch::async,
                         [&] { return FindRunningInstance(channel_, kOurId).has_value(); });
  EXPECT_TRUE(Pump(done));
}

TEST_F(InstanceChannelTest, AHandedDownloadIsAnsweredWithTheWindowsOutcome) {
  InstanceServer server(channel_.socketPath, loop_, handlers_);
  // The handler's return value for a handed download, which the client should get back as the
  // reply.
  handlers_.handedAnswer = 2;
  // The explicit length of 20 keeps the trailing NUL, so the payload must survive byte for byte.
  const std::string song("ID=abc\nTITLE=a%0Ab\n\0", 20);
  auto done = std::async(std::launch::async, [&] {
    auto instance = FindRunningInstance(channel_, kOurId);
    // Send yields the server's reply as an optional; nullopt is returned here when no instance was
    // found.
    return instance ? instance->Send({InstanceMessage::kAddDownload, 0, song}) : std::nullopt;
  });
  EXPECT_EQ(Pump(done), std::optional<int32_t>(2));
  EXPECT_EQ(handlers_.handed, std::vector<std::string>{song});
}

TEST_F(InstanceChannelTest, CopyDataArrivesByteForByte) {
  InstanceServer server(channel_.socketPath, loop_, handlers_);
  ASSERT_TRUE(server.Listening());
  // An explicit length of 22 keeps the embedded NUL; the spaces, quotes and newline must also pass
  // unchanged.
  const std::string param("/home/me/a b\n\"c\"\0d.mp3", 22);
  auto done = std::async(std::launch::async, [&] {
    PassParamToRunningInstance(channel_, kOurId, param);
    // PassParamToRunningInstance returns nothing, so the lambda returns true to give the future a
    // value.
    return true;
  });
  Pump(done);
  // Exactly one copy, so nothing was split or repeated.
  ASSERT_EQ(handlers_.copies.size(), 1u);
  EXPECT_EQ(handlers_.copies[0], param);
}

TEST_F(InstanceChannelTest, ExitIsAnsweredOnlyAfterTheHandlerRan) {
  InstanceServer server(channel_.socketPath, loop_, handlers_);
  // Set only after CloseRunningInstance has returned.
  std::atomic<bool> answered{false};
  auto done = std::async(std::launch::async, [&] {
    CloseRunningInstance(channel_, kOurId);
    answered = true;
    return handlers_.exits.size();
  });
  // Nothing runs the loop yet, so the exit cannot have been handled or answered.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(answered);
  // Pumping lets the exit handler run, and only then is the answer sent, so the count read right
  // after the return is already 1.
  EXPECT_EQ(Pump(done), 1u);
}

TEST_F(InstanceChannelTest, AnotherProgramsInstanceIsIgnored) {
  // The server now reports a different ID, which the client must treat as another program's
  // instance.
  handlers_.id = 1234;
  InstanceServer server(channel_.socketPath, loop_, handlers_);
  auto done = std::async(std::launch::async, [&] {
    const bool found = FindRunningInstance(channel_, kOurId).has_value();
    CloseRunningInstance(channel_, kOurId);
    PassParamToRunningInstance(channel_, kOurId, "x");
    return found;
  });
  EXPECT_FALSE(Pump(done));
  // Neither the close nor the parameter may reach a server whose ID did not match.
  EXPECT_TRUE(handlers_.exits.empty());
  EXPECT_TRUE(handlers_.copies.empty());
}

TEST_F(InstanceChannelTest, RestartIsAnsweredAtOnceAndHandledLater) {
  InstanceServer server(channel_.socketPath, loop_, handlers_);
  auto instance =
      std::async(std::launch::async, [&] { return FindRunningInstance(channel_, kOurId); });
  auto found = Pump(instance);
  ASSERT_TRUE(found);
  // Answered without the loop running.
  EXPECT_EQ(found->Send({InstanceMessage::kAppRestart, 1, {}}), 0);
  EXPECT_TRUE(handlers_.restarts.empty());
  // Running the loop delivers the deferred handler, with the message's second field 1 arriving as
  // true.
  loop_.RunUntil([&] { return !handlers_.restarts.empty(); }, 5s);
  EXPECT_EQ(handlers_.restarts, std::vector<bool>{true});
}

TEST_F(InstanceChannelTest, NoInstanceOrAStaleSocketFileFindsNothing) {
  EXPECT_FALSE(FindRunningInstance(channel_, kOurId));
  { InstanceServer gone(channel_.socketPath, loop_, handlers_); }
  test::WriteFile(channel_.socketPath, "stale");
  EXPECT_FALSE(FindRunningInstance(channel_, kOurId));
}

TEST_F(InstanceChannelTest, JunkRequestsAreDroppedAndTheServerGoesOn) {
  InstanceServer server(channel_.socketPath, loop_, handlers_);
  // Each junk request is sent on a connection of its own.
  for (const std::string& junk :
       {std::string("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0", 12),
        std::string("\x4A\0\0\0\0\0\0\0\xFF\xFF\xFF\x7F", 12), std::string("abc")}) {
    auto connection = ConnectLocalSocket(channel_.socketPath);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(SendAll(connection->Get(), junk, 1s));
    ::shutdown(connection->Get(), SHUT_WR);
    int32_t reply = 0;
    // No four-byte reply within 6 s means the request was dropped, not answered.
    EXPECT_FALSE(ReceiveExactly(connection->Get(), &reply, sizeof reply, 6s));
  }
  EXPECT_TRUE(handlers_.copies.empty());
  // A normal lookup afterwards shows that the server kept listening.
  auto done = std::async(std::launch::async,
                         [&] { return FindRunningInstance(channel_, kOurId).has_value(); });
  EXPECT_TRUE(Pump(done));
}

TEST_F(InstanceChannelTest, ServerGoingAwayReleasesAWaitingSender) {
  // Held in a unique_ptr so that the server can be destroyed partway through the test.
  auto server = std::make_unique<InstanceServer>(channel_.socketPath, loop_, handlers_);
  auto instance =
      std::async(std::launch::async, [&] { return FindRunningInstance(channel_, kOurId); });
  auto found = Pump(instance);
  ASSERT_TRUE(found);
  auto exit = std::async(std::launch::async, [&] {
    // Nothing runs the loop, so this Send waits for an answer that never comes.
    return found->Send({InstanceMessage::kAppExit, 0, {}});
  });
  // Gives the sender time to be waiting when the server goes away.
  std::this_thread::sleep_for(200ms);
  server.reset();
  EXPECT_EQ(exit.wait_for(5s), std::future_status::ready);
  // The released Send yields nullopt rather than a reply.
  EXPECT_FALSE(exit.get());
  // Running pending work shows that no exit handler was queued for later either.
  loop_.ProcessPending();
  EXPECT_TRUE(handlers_.exits.empty());
}

TEST_F(InstanceChannelTest, EntryRunsTheFirstInstanceAndHandsOverFromTheSecond) {
  // The constants give the channel's GUID and App.ID, so RunProgramEntry uses the same channel as
  // the fixture and expects kOurId.
  test::WriteFile(dir_.Path("program/const.dat"),
                  "[const]\nApp.GUID={GUID-1}\nApp.ID=" + std::to_string(kOurId) + "\n");
  TSettings configured({dir_.Path("program"), dir_.Path("user"), dir_.Path("common")});

  std::promise<void> firstRunning;
  std::promise<void> firstMayEnd;
  // The first start runs the instance callback, which serves the channel and blocks until
  // firstMayEnd, keeping that instance running.
  auto first = std::async(std::launch::async, [&] {
    int runs = 0;
    RunProgramEntry({"-autorun"}, configured,
                    [&](const StartSwitches& switches, const InstanceChannel& channel) {
                      ++runs;
                      EXPECT_TRUE(switches.autorun);
                      InstanceServer server(channel.socketPath, loop_, handlers_);
                      firstRunning.set_value();
                      firstMayEnd.get_future().wait();
                    });
    return runs;
  });
  // The second start must not begin before the first one's server exists.
  firstRunning.get_future().wait();

  auto second = std::async(std::launch::async, [&] {
    bool ranFirst = false;
    // A second start with a file argument must hand over instead of running the callback.
    RunProgramEntry({"tune.mp3", "-x"}, configured,
                    [&](const StartSwitches&, const InstanceChannel&) { ranFirst = true; });
    return ranFirst;
  });
  EXPECT_FALSE(Pump(second));
  // The hand-over activates the running instance once and passes on only "tune.mp3", not the "-x"
  // switch.
  EXPECT_EQ(handlers_.activations.size(), 1u);
  EXPECT_EQ(handlers_.copies, std::vector<std::string>{"tune.mp3"});

  auto stop = std::async(std::launch::async, [&] {
    // "/S" asks the running instance to stop and must never start one itself.
    return RunProgramEntry({"/S"}, configured, [&](const StartSwitches&, const InstanceChannel&) {
      ADD_FAILURE() << "a stop request must not start an instance";
    });
  });
  // The stop request ends once the first instance has gone, not when it was told to go.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Pumps until the exit handler has been recorded.
  while (handlers_.exits.empty() && std::chrono::steady_clock::now() < deadline) {
    loop_.RunUntil([] { return false; }, 10ms);
  }
  // The stop request is still waiting, because the first instance's callback has not returned yet.
  EXPECT_EQ(stop.wait_for(300ms), std::future_status::timeout);
  // Lets the first callback return, which also destroys its server.
  firstMayEnd.set_value();
  EXPECT_EQ(Pump(stop), 0);
  EXPECT_EQ(handlers_.exits.size(), 1u);
  // The callback of the first start ran exactly once.
  EXPECT_EQ(first.get(), 1);
}

// A window whose exit waits for a question that nobody answers while the stop waits.
class QuestionOnExit final : public InstanceHandlers {
 public:
  // Stands for a window whose exit handler asks a question: WMAppExit runs a nested loop until
  // answered is set or 20 s pass, so it blocks the stop request's answer meanwhile.
  explicit QuestionOnExit(EventLoop& loop) : loop_(loop) {}
  int WMAppQueryId() override { return kOurId; }
  void WMAppExit() override {
    asked = true;
    // The nested loop keeps running posted work, which is how the flag set from the stop thread
    // gets through.
    loop_.RunUntil([this] { return answered.load(); }, 20s);
  }
  void WMAppRestart(bool) override {}
  void WMCopyData(const std::string&) override {}
  void ActivateInstance() override {}
  int AddHandedDownload(const std::string&) override { return 0; }

  std::atomic<bool> asked{false};
  std::atomic<bool> answered{false};

 private:
  EventLoop& loop_;
};

TEST_F(InstanceChannelTest, AStopWhoseQuestionIsNotAnsweredGivesUpAfterItsLimitSayingSo) {
  ASSERT_TRUE(PrepareInstanceChannel(channel_));
  // Holding the lock makes the channel look like it belongs to a running instance.
  const UniqueMutex running = CreateUniqueMutex(channel_.lockPath);
  ASSERT_TRUE(running.Created());
  QuestionOnExit window(loop_);
  InstanceServer server(channel_.socketPath, loop_, window);
  std::atomic<int> toldWaiting{0};
  auto stop = std::async(std::launch::async, [&] {
    // A 2 s limit, with a callback that counts each time the stop reports that it is waiting.
    const StopOutcome outcome = StopRunningInstance(channel_, kOurId, 2s, [&] { ++toldWaiting; });
    // Only now, so that the question outlasts the stop's patience.
    loop_.Post([&window] { window.answered = true; });
    return outcome;
  });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (stop.wait_for(0s) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline) {
    loop_.RunUntil([] { return false; }, 10ms);
  }
  EXPECT_TRUE(window.asked);
  // The stop gives up after its limit, reports kGaveUp, and reports waiting exactly once.
  EXPECT_EQ(stop.get(), StopOutcome::kGaveUp);
  EXPECT_EQ(toldWaiting, 1);
}

}  // namespace
}  // namespace tunevale
