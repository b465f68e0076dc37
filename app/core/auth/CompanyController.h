#pragma once

#ifndef Q_MOC_RUN
#include "core/models/CompanyStates.h"
#endif

#include <QObject>
#include <QPointer>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyRepository;
class RealtimeChannel;

// The signed-in user's company: loading, then success with the company or error with the
// failure's text form. It loads at its start and again on reload(), and again whenever the
// company's row changes on the backend (its review ending, say); the account-scoped invalidations
// rebuild it.
class CompanyController : public QObject {
    Q_OBJECT
public:
    // Starts loading at once. The repository must outlive the controller.
    explicit CompanyController(CompanyRepository& repository, QObject* parent = nullptr);
    ~CompanyController() override;

    const CompanyState& state() const { return m_state; }
    std::optional<Company> company() const;

    QCoro::Task<void> load();
    // Starts a load owned by the controller.
    void reload();
    // Stores the company's driver-app switch and shows the stored value. Fails with "Company not
    // loaded" without a company; on any failure the state taken at the start is put back and the
    // failure passed on.
    QCoro::Task<void> updateDriverAppEnabled(bool enabled);

signals:
    void stateChanged();

private:
    void setState(CompanyState state);
    // Follows the changes of the company's row, once per company.
    void follow(const QString& companyId);

    CompanyRepository& m_repository;
    CompanyState m_state = CompanyStateLoading{};
    QString m_followedId;
    QPointer<RealtimeChannel> m_channel;
};

} // namespace quorvane
