#pragma once

// This client's own writes of a work order's derived columns (its stored GPS distance, its driven
// route): the change feed echoes each of them back like any other change of the work order, and
// that echo is no reason to read the lists and the period's work orders again, which would measure
// them once more and write again. A write is expected before it is sent; the next change the feed
// brings while one is expected counts as its echo (whichever comes first: another client's change
// that arrives before the echo is then read on the echo, a few milliseconds later). An expected
// echo that never comes (the write failed, or the feed lost it) is forgotten after ten seconds.

#include <QObject>

#include <chrono>
#include <deque>
#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepository;

class OwnWorkOrderWrites : public QObject {
public:
    static constexpr std::chrono::seconds kEchoWait{10};

    using QObject::QObject;

    void expect();
    // A write that failed: its echo will not come.
    void withdraw();
    // Whether the change just heard is the echo of an own write (then one expectation is spent).
    bool takeEcho();

private:
    void forgetExpired();

    std::deque<std::chrono::steady_clock::time_point> m_expected;
};

// The repository's own record of them, made on first use and kept with it.
OwnWorkOrderWrites& ownWorkOrderWritesOf(TripsRepository& repository);

// Runs `write` over the repository as an own write of derived columns: expected before it starts,
// withdrawn when it fails (the failure passes on).
QCoro::Task<void> writeOwnDerivedColumns(TripsRepository& repository,
    const std::function<QCoro::Task<void>(TripsRepository&)>& write);

} // namespace quorvane
