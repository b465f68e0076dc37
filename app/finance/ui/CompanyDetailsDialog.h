#pragma once

// The dialog that lists the documents whose PDF would miss company details, with Cancel, Edit
// details and Generate anyway.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "finance/logic/CompanyDetailsCheck.h"
#endif

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>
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

// The check over a list screen or one of its dialogs: the question and its error snack on
// `screen`, in the language it had when the action began. The company settings are not opened
// from there: Edit details shows the editor hint.
class ScreenCompanyDetailsCheck final : public CompanyDetailsCheckSurface {
public:
    ScreenCompanyDetailsCheck(QPointer<QWidget> screen, std::function<bool()> mounted,
        std::function<quint64()> sessionGeneration, Language language);

    bool mounted() override;
    quint64 sessionGeneration() override;
    QCoro::Task<std::optional<CompanyDetailsDialogChoice>> showDialog(QList<IncompleteDocumentDetails> documents) override;
    QCoro::Task<bool> openCompanySettings() override;
    void showMessage(QString message) override;
    Language language() override { return m_language; }

private:
    QPointer<QWidget> m_screen;
    std::function<bool()> m_mounted;
    std::function<quint64()> m_sessionGeneration;
    Language m_language;
};

} // namespace quorvane
