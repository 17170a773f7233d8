#include "player/preview_player.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "download/video_page.h"
#include "player/discarding_output.h"
#include "support/media_tools.h"
#include "support/scripted_http_server.h"
#include "support/site_process.h"
#include "support/temp_dir.h"
#include "util/event_loop.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

// The stream address of a song as the preview finds it: from the site's watch page.
std::string StreamAddress(const test::SiteProcess& site, const std::string& id) {
  httplib::Client client("127.0.0.1", site.Port());
  const auto page = client.Get("/watch?v=" + id);
  if (!page || page->status != 200) return {};
  return PreviewStreamAddress(page->body, site.Base() + "/watch?v=" + id);
}

// Runs the loop until the condition holds; it is looked at every few milliseconds, since
// much of what it watches changes on other threads without a closure for the loop.
bool Poll(EventLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.RunUntil(done, 10ms);
  }
  return true;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Song ids of the stand-in site's catalogue (a search for "love" lists these first).
constexpr const char* kSongA = "_ySU5J-QNcl";
constexpr const char* kSongB = "iVTQlR7Sfbt";

class PreviewPlayerTest : public testing::Test {
 protected:
  explicit PreviewPlayerTest(std::vector<std::string> siteArgs = {}) : site_(siteArgs) {
    player_.OnFSCommand = [this](const std::string& command, const std::string& args) {
      events_.push_back(command + "/" + args);
    };
  }

  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    return Poll(loop_, done, timeout);
  }

  test::SiteProcess site_;
  EventLoop loop_;
  NetworkThread network_{loop_};
  PreviewPlayer player_{network_, loop_, std::make_unique<DiscardingOutput>()};
  std::vector<std::string> events_;
};

TEST_F(PreviewPlayerTest, PlaysAStreamAsItArrivesAndAsksForTheNextSongAtItsEnd) {
  player_.SetCallbackVar("Stop,");
  player_.SetCallbackVar("Title,Love Dreams (Live)");
  player_.SetCallbackVar("Wait,");
  EXPECT_EQ(player_.State(), PlayerState::kWaiting);
  EXPECT_EQ(player_.Title(), "Love Dreams (Live)");

  const auto sent = PcmQueue::Clock::now();
  player_.SetCallbackVar("Play," + StreamAddress(site_, kSongA));
  ASSERT_TRUE(WaitFor([&] { return player_.State() == PlayerState::kPlaying; }));
  ASSERT_TRUE(player_.FirstSound());
  EXPECT_LT(*player_.FirstSound() - sent, 5s);
  ASSERT_TRUE(WaitFor([&] { return player_.Position() > 1.0; }));
  ASSERT_TRUE(player_.Duration());
  EXPECT_NEAR(*player_.Duration(), 3.0, 0.2);
  EXPECT_TRUE(events_.empty());

  // The site's songs last three seconds; the end asks for the next one.
  ASSERT_TRUE(WaitFor([&] { return !events_.empty(); }));
  EXPECT_EQ(events_, std::vector<std::string>{"PLAY/NEXT"});
  EXPECT_EQ(player_.State(), PlayerState::kStopped);
  EXPECT_NEAR(player_.Position(), 3.0, 0.2);
}

TEST_F(PreviewPlayerTest, PauseHoldsThePositionAndPlayGoesOn) {
  player_.SetCallbackVar("Play," + StreamAddress(site_, kSongA));
  ASSERT_TRUE(WaitFor([&] { return player_.Position() > 0.3; }));
  player_.PlayPause();
  EXPECT_EQ(player_.State(), PlayerState::kPaused);
  const double held = player_.Position();
  Poll(
      loop_, [] { return false; }, 300ms);
  EXPECT_NEAR(player_.Position(), held, 0.05);
  player_.PlayPause();
  ASSERT_TRUE(WaitFor([&] { return player_.Position() > held + 0.2; }));

  // Stop, then Play: the same song from its start.
  player_.Stop();
  EXPECT_EQ(player_.State(), PlayerState::kStopped);
  EXPECT_EQ(player_.Position(), 0.0);
  player_.PlayPause();
  ASSERT_TRUE(WaitFor([&] { return player_.State() == PlayerState::kPlaying; }));
  EXPECT_TRUE(events_.empty());
}

TEST_F(PreviewPlayerTest, ButtonsRaiseTheirEventsAndPlayWithNothingLoadedAsksForTheFirst) {
  player_.PlayPause();
  player_.Previous();
  player_.Next();
  player_.Download();
  EXPECT_EQ(events_, (std::vector<std::string>{"PLAY/PLAYNOW", "PLAY/PREV", "PLAY/NEXT",
                                               "DOWNLOAD/CURRENT"}));
  EXPECT_EQ(player_.State(), PlayerState::kEmpty);
}

class LongSongPlayerTest : public PreviewPlayerTest {
 protected:
  LongSongPlayerTest() : PreviewPlayerTest({"--stream-seconds", "30"}) {}
};

TEST_F(LongSongPlayerTest, ANewPlayEndsTheTransferOfTheFirstStream) {
  ASSERT_TRUE(
      site_.SetFault(kSongA, "slow"));  // 4 KB every 100 ms: the whole song would take many seconds
  player_.SetCallbackVar("Play," + StreamAddress(site_, kSongA));
  ASSERT_TRUE(WaitFor([&] { return player_.State() == PlayerState::kPlaying; }));

  const auto second = std::chrono::steady_clock::now();
  player_.SetCallbackVar("Stop,");
  player_.SetCallbackVar("Play," + StreamAddress(site_, kSongB));
  // The site logs a request when it has ended.
  ASSERT_TRUE(site_.WaitForLog(std::string("video_id=") + kSongA));
  EXPECT_LT(std::chrono::steady_clock::now() - second, 5s);
  ASSERT_TRUE(WaitFor([&] { return player_.State() == PlayerState::kPlaying; }));
  EXPECT_TRUE(events_.empty());
}

// In every container the site serves, forth and back.
TEST_F(LongSongPlayerTest, SeeksWithinWhatHasArrived) {
  const std::string media = site_.Base() + "/media/" + kSongA;
  for (const std::string& address :
       {StreamAddress(site_, kSongA), media + ".m4a", media + ".webm", media + ".mp3"}) {
    SCOPED_TRACE(address);
    player_.SetCallbackVar("Play," + address);
    ASSERT_TRUE(
        WaitFor([&] { return player_.Position() > 0.2 && player_.SeekableSeconds() > 29; }));
    player_.Seek(20.0);
    ASSERT_TRUE(WaitFor([&] { return player_.Position() >= 20.3; }, 5s));
    EXPECT_LT(player_.Position(), 21.0);
    // And back, to what was played already.
    player_.Seek(1.0);
    ASSERT_TRUE(WaitFor([&] { return player_.Position() < 2.0; }, 5s));
    EXPECT_GE(player_.Position(), 1.0);
    ASSERT_TRUE(WaitFor([&] { return player_.Position() > 1.3; }, 5s));
    EXPECT_EQ(player_.State(), PlayerState::kPlaying);
  }
}

TEST_F(LongSongPlayerTest, ASeekBeyondWhatArrivedStopsWhereTheStreamHasCome) {
  ASSERT_TRUE(site_.SetFault(kSongA, "slow"));
  player_.SetCallbackVar("Play," + StreamAddress(site_, kSongA));
  ASSERT_TRUE(WaitFor([&] { return player_.Position() > 0.2; }));
  const double reach = player_.SeekableSeconds();
  EXPECT_LT(reach, 15.0);
  player_.Seek(29.0);
  ASSERT_TRUE(WaitFor([&] { return player_.Position() > 0.9 * reach; }, 5s));
  EXPECT_LT(player_.Position(), 20.0);
}

// Each broken stream ends in the failed state, with a reason and without asking for the
// next song; a Play after it works.
struct BrokenStream {
  const char* name;
  const char* fault;  // a site fault for the song; none: the address is changed
  const char* address;
};

class BrokenStreamTest : public PreviewPlayerTest,
                         public testing::WithParamInterface<BrokenStream> {};

TEST_P(BrokenStreamTest, ShowsTheFailedState) {
  const BrokenStream& broken = GetParam();
  std::string address = StreamAddress(site_, kSongA);
  if (*broken.fault) {
    ASSERT_TRUE(site_.SetFault(kSongA, broken.fault));
  }
  if (*broken.address) address = broken.address;
  player_.SetCallbackVar("Play," + address);
  ASSERT_TRUE(WaitFor([&] { return player_.State() == PlayerState::kFailed; }));
  EXPECT_FALSE(player_.Failure().empty());
  EXPECT_TRUE(events_.empty());

  ASSERT_TRUE(site_.SetFault(kSongA, "none"));
  player_.SetCallbackVar("Play," + StreamAddress(site_, kSongA));
  ASSERT_TRUE(WaitFor([&] { return player_.Position() > 0.5; }));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BrokenStreamTest,
    testing::Values(BrokenStream{"NotFound", "404", ""}, BrokenStream{"ServerError", "500", ""},
                    BrokenStream{"Empty", "empty", ""}, BrokenStream{"NotFlv", "garbage", ""},
                    BrokenStream{"DroppedHalfway", "drop", ""},
                    BrokenStream{"NotHttp", "", "file:///etc/passwd"},
                    BrokenStream{"WatchPageWithoutToken", "",
                                 "http://127.0.0.1:1/get_video?video_id=&t="}),
    [](const testing::TestParamInfo<BrokenStream>& info) { return info.param.name; });

// Streams of other makers: mono MP3 at another rate plays; a video without audio and a stream
// that stalls fail.
TEST(PreviewPlayerStreams, OtherFormatsPlayAndStreamsWithoutAudioOrThatStallFail) {
  test::TempDir dir;
  const std::string mono = dir.Path("mono.flv");
  ASSERT_EQ(test::MakeFlv(mono, 2, {"-c:a", "libmp3lame", "-ar", "22050", "-ac", "1"}), "");
  const std::string silent = dir.Path("video-only.flv");
  ASSERT_EQ(test::MakeFlv(silent, 1, {}), "");
  test::ScriptedHttpServer server;
  server.Serve("/mono.flv", {.body = ReadWholeFile(mono)});
  server.Serve("/video-only.flv", {.body = ReadWholeFile(silent)});
  server.Serve("/stalled.flv", {.body = std::string("FLV\x01\x05", 5),
                                .contentLength = std::string("100000"),
                                .blockSize = 5,
                                .blockPause = 60s});

  EventLoop loop;
  NetworkThread network(loop);
  PreviewPlayer player(network, loop, std::make_unique<DiscardingOutput>());
  player.limits.lowSpeedTime = 1s;
  player.SetCallbackVar("Play," + server.Url("/mono.flv"));
  ASSERT_TRUE(Poll(
      loop, [&] { return player.Position() > 0.5; }, 10s));
  ASSERT_TRUE(player.Duration());
  EXPECT_NEAR(*player.Duration(), 2.0, 0.2);

  for (const char* path : {"/video-only.flv", "/stalled.flv"}) {
    SCOPED_TRACE(path);
    player.SetCallbackVar(std::string("Play,") + server.Url(path));
    ASSERT_TRUE(Poll(
        loop, [&] { return player.State() == PlayerState::kFailed; }, 10s));
    EXPECT_FALSE(player.Failure().empty());
  }
}

// Takes the samples as fast as the decoder queues them and keeps them: the song's sound
// without the silence a device hears while the stream is behind.
class RecordingOutput : public AudioOutput {
 public:
  ~RecordingOutput() override { Stop(); }

  void Start(std::shared_ptr<PcmQueue> source) override {
    Stop();
    stop_ = false;
    samples_.clear();
    thread_ = std::thread([this, source = std::move(source)] { Run(*source); });
  }
  void Stop() override {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
  }

  // Read once the player has stopped the output.
  const std::vector<std::int16_t>& Samples() const { return samples_; }

 private:
  void Run(PcmQueue& source) {
    while (!stop_ && !source.Drained()) {
      if (source.Starved()) {
        std::this_thread::sleep_for(1ms);
        continue;
      }
      std::int16_t frame[PcmQueue::kChannels];
      source.Read(reinterpret_cast<std::uint8_t*>(frame), sizeof frame);
      samples_.insert(samples_.end(), std::begin(frame), std::end(frame));
    }
  }

  std::atomic<bool> stop_{false};
  std::vector<std::int16_t> samples_;
  std::thread thread_;
};

double Rms(const std::int16_t* samples, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// A tone of this length in the files made here; the site's songs last 3 s.
constexpr int kToneSeconds = 2;

// Files the ffmpeg program makes, in the containers the site does not serve, and broken ones.
struct MadeStreams {
  MadeStreams() {
    const std::vector<std::string> tone{
        "-f",  "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(kToneSeconds),
        "-ac", "2"};
    const struct {
      const char* name;
      std::vector<std::string> args;
    } recipes[] = {
        {"index-first.m4a", {"-c:a", "aac", "-movflags", "+faststart"}},
        {"index-last.m4a", {"-c:a", "aac"}},
        {"vorbis.ogg", {"-c:a", "libvorbis"}},
        {"adts.aac", {"-c:a", "aac", "-f", "adts"}},
        {"wave.wav", {"-c:a", "pcm_s16le"}},
    };
    for (const auto& recipe : recipes) {
      std::vector<std::string> args = tone;
      args.insert(args.end(), recipe.args.begin(), recipe.args.end());
      if (const std::string error = test::RunFfmpeg(args, dir.Path(recipe.name)); !error.empty()) {
        throw std::runtime_error(error);
      }
      bytes[recipe.name] = ReadWholeFile(dir.Path(recipe.name));
    }
  }

  test::TempDir dir;
  std::map<std::string, std::string> bytes;
};

const MadeStreams& Made() {
  static const MadeStreams streams;
  return streams;
}

class PreviewContainersTest : public testing::Test {
 protected:
  PreviewContainersTest() {
    auto output = std::make_unique<RecordingOutput>();
    output_ = output.get();
    player_ = std::make_unique<PreviewPlayer>(network_, loop_, std::move(output));
    player_->limits.lowSpeedTime = 2s;
    player_->OnFSCommand = [this](const std::string& command, const std::string& args) {
      events_.push_back(command + "/" + args);
    };
  }

  // Plays the address to its end or its failure.
  PlayerState PlayThrough(const std::string& address) {
    events_.clear();
    player_->SetCallbackVar("Play," + address);
    const bool ended = loop_.RunUntil(
        [&] {
          const PlayerState state = player_->State();
          return state == PlayerState::kStopped || state == PlayerState::kFailed;
        },
        20s);
    return ended ? player_->State() : PlayerState::kWaiting;
  }

  test::SiteProcess site_;
  test::ScriptedHttpServer server_;
  EventLoop loop_;
  NetworkThread network_{loop_};
  RecordingOutput* output_ = nullptr;
  std::unique_ptr<PreviewPlayer> player_;
  std::vector<std::string> events_;
};

// Each container plays to its end: the sound has the song's length, no silent stretch, and the
// next song is asked for. The site's M4A has its index after the audio: its tail comes by a
// range (a 206 in the site's log); a server that sends no range gives it whole, later.
TEST_F(PreviewContainersTest, EveryContainerPlaysItsWholeSong) {
  for (const char* name : {"index-first.m4a", "index-last.m4a", "vorbis.ogg", "adts.aac"}) {
    server_.Serve(std::string("/") + name, {.body = Made().bytes.at(name)});
  }
  const std::string media = site_.Base() + "/media/" + kSongA;
  const struct {
    std::string address;
    double seconds;
  } cases[] = {
      {StreamAddress(site_, kSongA), 3},
      {media + ".m4a", 3},
      {media + ".webm", 3},
      {media + ".mp3", 3},
      {server_.Url("/index-first.m4a"), kToneSeconds},
      {server_.Url("/index-last.m4a"), kToneSeconds},
      {server_.Url("/vorbis.ogg"), kToneSeconds},
      {server_.Url("/adts.aac"), kToneSeconds},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    ASSERT_EQ(PlayThrough(c.address), PlayerState::kStopped) << player_->Failure();
    EXPECT_EQ(events_, std::vector<std::string>{"PLAY/NEXT"});
    const std::vector<std::int16_t>& samples = output_->Samples();
    const std::size_t frames = samples.size() / PcmQueue::kChannels;
    EXPECT_NEAR(static_cast<double>(frames) / PcmQueue::kSampleRate, c.seconds, 0.1);
    constexpr std::size_t kWindow = PcmQueue::kSampleRate / 4 * PcmQueue::kChannels;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
      ASSERT_GT(Rms(samples.data() + at, kWindow), 1000.0) << "silent at frame " << at / 2;
    }
  }
  EXPECT_NE(site_.Log().find(std::string("/media/") + kSongA + ".m4a -> 206"), std::string::npos);
}

// Streams that cannot be played fail with the reason, without asking for the next song; one that
// waits for its index ends at once with a stop.
TEST_F(PreviewContainersTest, BrokenStreamsFailWithTheirReason) {
  const std::string& indexFirst = Made().bytes.at("index-first.m4a");
  const std::string& indexLast = Made().bytes.at("index-last.m4a");
  const struct {
    const char* path;
    test::ScriptedReply reply;
    const char* reason;  // part of it; empty: the transfer's own words
  } cases[] = {
      {"/cut.m4a",
       {.body = indexFirst.substr(0, indexFirst.size() / 2),
        .contentLength = std::to_string(indexFirst.size())},
       ""},
      {"/without-index.m4a",
       {.body = indexLast.substr(0, indexLast.size() * 2 / 3)},
       "The stream cannot be read"},
      // The file type box (of less than 256 bytes) and half a box header.
      {"/file-type-only.m4a",
       {.body = indexFirst.substr(0, static_cast<unsigned char>(indexFirst[3]) + 4)},
       "The MP4 stream has no index"},
      {"/wave.wav",
       {.body = Made().bytes.at("wave.wav")},
       "in none of the formats played (FLV, MP4/M4A, WebM/Matroska, MP3, Ogg, ADTS AAC)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    server_.Serve(c.path, c.reply);
    ASSERT_EQ(PlayThrough(server_.Url(c.path)), PlayerState::kFailed);
    EXPECT_NE(player_->Failure().find(c.reason), std::string::npos) << player_->Failure();
    EXPECT_FALSE(player_->Failure().empty());
    EXPECT_TRUE(events_.empty());
  }

  // No range, and the rest trickles in: the decoder waits for the index until the stop.
  server_.Serve("/trickle.m4a", {.body = indexLast, .blockSize = 1000, .blockPause = 100ms});
  player_->SetCallbackVar("Play," + server_.Url("/trickle.m4a"));
  loop_.RunUntil([] { return false; }, 500ms);
  EXPECT_EQ(player_->State(), PlayerState::kWaiting);
  const auto stop = std::chrono::steady_clock::now();
  player_->SetCallbackVar("Stop,");
  EXPECT_LT(std::chrono::steady_clock::now() - stop, 2s);
  EXPECT_EQ(player_->State(), PlayerState::kStopped);
}

}  // namespace
}  // namespace tunevale
