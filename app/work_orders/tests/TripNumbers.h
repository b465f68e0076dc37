#pragma once

// The work orders' numbers in the order a list holds them, as the tests compare lists.

#include <QList>
#include <QStringList>

namespace quorvane::testing {

// The numbers of a list of work orders or of their table rows; of a list of rows that each carry
// their work order (`trip`), the numbers of those work orders.
template <typename Row>
QStringList numbersOf(const QList<Row>& rows)
{
    QStringList numbers;
    for (const Row& row : rows) {
        if constexpr (requires { row.tripNumber; })
            numbers.append(row.tripNumber);
        else
            numbers.append(row.trip.tripNumber);
    }
    return numbers;
}

} // namespace quorvane::testing
