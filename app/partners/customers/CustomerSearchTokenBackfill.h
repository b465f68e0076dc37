#pragma once

#include "core/encryption/SearchTokenFill.h"
#include "core/shell/AppStrings.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CustomersRepository;

// The fill-in of the tokens of the company's customers that have none (written before their
// search kept tokens, or changed by a write that sent none): until then every search reads each
// of them. Runs once per company while the application runs, a page at a time; its progress counts
// the customers that had no tokens when it started.
class CustomerSearchTokenBackfill : public QObject {
    Q_OBJECT
public:
    explicit CustomerSearchTokenBackfill(CustomersRepository& customers);
    ~CustomerSearchTokenBackfill() override;

    // Fills in the tokens of the signed-in company's customers; a call while one runs waits for
    // it. Failures are dropped (the next call tries again). Answers how many customers got tokens.
    QCoro::Task<int> run();
    SearchTokenFillRuns& runs() { return m_runs; }

    // Customers read and given their tokens a page at a time.
    static constexpr int kPage = 1000;

signals:
    // A run completed that gave customers tokens: a search answered before reads fewer now.
    void filled();

private:
    QCoro::Task<int> fill(QString companyId);

    CustomersRepository& m_customers;
    SearchTokenFillRuns m_runs;
    // Last: a fill still under way when this goes stops at its next step.
    QObject m_lifetime;
};

// What the line over the customer list says of a fill-in under way.
QString customerSearchTokenFillText(const SearchTokenFillProgress& progress, Language language);

} // namespace quorvane
