#pragma once

// Amounts added up under a name, each name a row in the order names are first met, then ranked
// the way every ranked finance list reads: largest amount first, equal amounts (to the cent) by
// name. `Row` has an `amount`, the name member it is keyed by and the member that counts the
// documents added to it.

#include "finance/api/FinanceSummary.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

namespace quorvane {

template <typename Row, QString Row::*name, int Row::*count>
class RankedTotals {
public:
    void add(const QString& key, double amount)
    {
        auto it = m_at.constFind(key);
        if (it == m_at.constEnd()) {
            it = m_at.insert(key, m_rows.size());
            Row row{};
            row.*name = key;
            m_rows.append(std::move(row));
        }
        m_rows[*it].amount += amount;
        m_rows[*it].*count += 1;
    }
    QList<Row> ranked()
    {
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) {
            const qint64 left = rankedCents(a.amount), right = rankedCents(b.amount);
            return left != right ? left > right : rankedNameBefore(a.*name, b.*name);
        });
        return m_rows;
    }

private:
    QList<Row> m_rows;
    QHash<QString, qsizetype> m_at;
};

} // namespace quorvane
