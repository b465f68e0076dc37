#pragma once

// The failures of route planning that carry a key for the route error texts, and the requests a
// provider cannot express.

#include <QList>
#include <QString>

#include <stdexcept>

namespace quorvane {

// A route planning failure named by its error key ("country_avoidance_unavailable", ...); the
// screens show routeErrorMessage of the key.
class RoutePlanningException : public std::runtime_error {
public:
    explicit RoutePlanningException(QString key) : std::runtime_error(key.toStdString()), m_key(std::move(key)) {}
    const QString& key() const { return m_key; }

private:
    QString m_key;
};

// A request the provider cannot express with this profile or these points.
class UnsupportedRouteRequestError : public std::runtime_error {
public:
    explicit UnsupportedRouteRequestError(QString message)
        : std::runtime_error(message.toStdString()), m_message(std::move(message))
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// PTV could not match these waypoints (0-based, in order of first mention) to roads.
class PtvWaypointMatchException : public std::runtime_error {
public:
    explicit PtvWaypointMatchException(QList<int> indexes)
        : std::runtime_error("PTV could not match route waypoints"), m_indexes(std::move(indexes))
    {
    }
    const QList<int>& indexes() const { return m_indexes; }

private:
    QList<int> m_indexes;
};

// The requests one calculation caused, when it asks to know: the PTV client adds its attempts and
// billable answers, the TomTom client its requests. Passed explicitly to the calls it should count.
struct PtvRequestBudget {
    int ptvRequests = 0;
    int tomTomRequests = 0;
    int billablePtvTransactions = 0;
};

} // namespace quorvane
