#pragma once

// The editor's "countries to avoid" control: the chosen countries become the truck profile's
// excluded countries, and the route is calculated again when it has more than one stop. The same
// countries in another order change nothing.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

// Opens the country choice on the current codes; none when it was cancelled.
using ExcludedCountryPicker = std::function<QCoro::Task<std::optional<QList<QString>>>(QWidget* context, QList<QString> current)>;

QCoro::Task<void> pickExcludedCountries(QWidget* context, ProviderContainer& account, ExcludedCountryPicker picker);

} // namespace quorvane
