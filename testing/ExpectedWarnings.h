#pragma once

#include <QString>

namespace quorvane::testing {

// A warning that the test provokes on purpose (a failure it drives, which the product logs where
// it handles it): while this lives, a warning or critical message that begins with `start` is
// taken as expected instead of failing the running test (testing/main.cpp fails a test on every
// other one). With `required`, the test fails when no such message came by the end of the scope:
// the failure it drives did reach the log. A failure the test provokes only now and then (a read
// cut short by the test's own end) is expected with `required` false.
class ExpectedWarning {
public:
    explicit ExpectedWarning(QString start, bool required = true);
    ~ExpectedWarning();
    ExpectedWarning(const ExpectedWarning&) = delete;
    ExpectedWarning& operator=(const ExpectedWarning&) = delete;

private:
    QString m_start;
    bool m_required;
};

// Whether a live ExpectedWarning takes `message`; counts it there. Called by the tests' message
// handler, from whichever thread sent the message.
bool takeExpectedWarning(const QString& message);

} // namespace quorvane::testing
