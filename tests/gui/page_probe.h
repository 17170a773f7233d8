#pragma once

#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

namespace tunevale {
class PageBrowser;
}

namespace tunevale::test {

// Runs the Qt event loop until the condition holds or the time is up; the condition's last
// answer.
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

// The value of a script expression in the browser's page, or nothing when the page did not
// answer in time.
std::optional<QVariant> EvaluateInPage(PageBrowser& browser, const QString& expression,
                                       std::chrono::milliseconds limit = std::chrono::seconds(10));

// Waits until the expression is true in the page that is shown.
bool WaitForPage(PageBrowser& browser, const QString& expression,
                 std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace tunevale::test
