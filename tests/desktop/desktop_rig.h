#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "config/settings.h"
#include "download/multi_downloader.h"
#include "download/task_params.h"
#include "download/video_page.h"
#include "gui/app/qt_dispatcher.h"
#include "net/network_thread.h"
#include "support/site_process.h"
#include "support/temp_dir.h"

namespace tunevale::test {

// Songs of the stand-in site's catalogue.
inline constexpr const char* kSongs[] = {"_ySU5J-QNcl", "iVTQlR7Sfbt", "uZHgxYBXsCR"};

// A real queue against a tunevale-site, run by the Qt event loop as in the program, with a
// settings store of its own.
class QueueRig {
 public:
  QueueRig()
      : settings_({dir_.Path("program"), dir_.Path("user"), dir_.Path("common")}),
        dispatcher_(QCoreApplication::instance()),
        network_(dispatcher_),
        md_(network_) {
    if (!settings_.SelectSettingsScope(false)) ADD_FAILURE() << "no settings folder";
  }

  // The stream address of a song, as the preview finds it from the watch page.
  std::string StreamAddress(const std::string& id) const {
    httplib::Client client("127.0.0.1", site_.Port());
    const auto page = client.Get("/watch?v=" + id);
    if (!page || page->status != 200) return {};
    return PreviewStreamAddress(page->body, site_.Base() + "/watch?v=" + id);
  }

  // A task that saves the song as "TITLE.mp3" in the music folder; an address the site does
  // not know makes it fail.
  bool AddSong(const std::string& title, const std::string& url) {
    NameValueList comment;
    Write(comment, taskparam::Title, title);
    Write(comment, taskparam::SavePath, MusicFolder() + title + ".mp3");
    return md_.AddTask(url, dir_.Path(title + ".mtd"), false, 0, "", comment);
  }
  std::string MissingAddress() const { return site_.Base() + "/no-such-stream"; }
  std::string MusicFolder() const { return dir_.Path("music/"); }

  TSettings& Settings() { return settings_; }
  TMultiDownloader& Queue() { return md_; }
  const TMultiDownloader& Queue() const { return md_; }
  NetworkThread& Network() { return network_; }
  Dispatcher& Ui() { return dispatcher_; }
  SiteProcess& Site() { return site_; }
  const SiteProcess& Site() const { return site_; }

 private:
  TempDir dir_;
  SiteProcess site_;
  TSettings settings_;
  QtDispatcher dispatcher_;
  NetworkThread network_;
  TMultiDownloader md_;
};

}  // namespace tunevale::test
