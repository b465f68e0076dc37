#pragma once

// The dialog that lists the documents whose PDF would miss company details, with Cancel, Edit
// details and Generate anyway.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "finance/logic/CompanyDetailsCheck.h"
#endif

#include <QDialog>
#include <QList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyDetailsDialog : public QDialog {
    Q_OBJECT
public:
    CompanyDetailsDialog(const QList<IncompleteDocumentDetails>& documents, Language language, QWidget* parent);

    std::optional<CompanyDetailsDialogChoice> choice() const { return m_choice; }

private:
    std::optional<CompanyDetailsDialogChoice> m_choice;
};

// Opened without a nested loop and awaited; none when closed without a choice.
QCoro::Task<std::optional<CompanyDetailsDialogChoice>> showCompanyDetailsDialog(QWidget* context,
    QList<IncompleteDocumentDetails> documents);

} // namespace quorvane
