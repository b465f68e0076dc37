#pragma once

// The warning above a document editor's form (or in its preview card) that the PDF will lack
// company details: the own company's, when a profile is known, and the counterparty's typed into
// the form. It takes no space while nothing is missing.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "finance/logic/CompanyDetailsCheck.h"
#endif

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;

namespace quorvane {

class CompanyDetailsBanner : public QFrame {
    Q_OBJECT
public:
    using ProfileSource = std::function<std::optional<CompanyProfile>()>;
    using CounterpartySource = std::function<DocumentCounterparty()>;

    CompanyDetailsBanner(ProfileSource profile, CounterpartySource counterparty, QWidget* parent = nullptr);

    // Checks again: after the form or the profile changed.
    void refresh();
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    ProfileSource m_profile;
    CounterpartySource m_counterparty;
    QLabel* m_label = nullptr;
};

} // namespace quorvane
