/*
 * Relays SIGTERM to the Qt event loop through a socket pair. The signal handler only writes one
 * byte to one end. A socket notifier on the other end reads that byte on the UI thread and emits
 * sessionEnding. The destructor restores the default action and closes both ends.
 */
#include "gui/app/end_session_watcher.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tunevale {

namespace {

int signalPipe[2] = {-1, -1};

void OnTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

EndSessionWatcher::EndSessionWatcher(QObject* parent) : QObject(parent) {
  // If no pair can be made, no handler is installed and SIGTERM keeps its default action.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char byte;
    [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
    emit sessionEnding();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets system calls that the signal interrupts resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

EndSessionWatcher::~EndSessionWatcher() {
  ::signal(SIGTERM, SIG_DFL);
  for (int& fd : signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace tunevale
