/*
 * Lets tests wait on conditions and on script results from a browser page by pumping the Qt event
 * loop. EvaluateInPage starts an asynchronous script run and pumps via PumpUntil until the
 * callback fills the shared result; WaitForPage repeats two-second evaluations until the
 * expression reads true.
 */
#include "page_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWebEnginePage>

#include <memory>

#include "gui/widgets/page_browser.h"

namespace tunevale::test {

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    // Checked once more after the time is up, so a condition met during the last pump still
    // counts.
    if (clock.elapsed() > limit.count()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

std::optional<QVariant> EvaluateInPage(PageBrowser& browser, const QString& expression,
                                       std::chrono::milliseconds limit) {
  // The answer may come after this call gave up; it then lands in a result nobody reads.
  auto result = std::make_shared<std::optional<QVariant>>();
  browser.Page().runJavaScript(expression, [result](const QVariant& value) { *result = value; });
  PumpUntil([&] { return result->has_value(); }, limit);
  return *result;
}

bool WaitForPage(PageBrowser& browser, const QString& expression, std::chrono::milliseconds limit) {
  return PumpUntil(
      [&] {
        // The double negation turns any truthy page value into a boolean; an evaluation that timed
        // out reads as false, so polling goes on.
        const auto value =
            EvaluateInPage(browser, "!!(" + expression + ")", std::chrono::milliseconds(2000));
        return value && value->toBool();
      },
      limit);
}

}  // namespace tunevale::test
