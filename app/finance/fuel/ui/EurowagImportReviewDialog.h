#pragma once

// The review of a read Eurowag package before it becomes one expense invoice: the package as a
// whole (cover data, totals, notices), one card per source plate with its costs by category and
// country down to each transaction, and one decision per plate (a company truck, the plate as
// printed, or company / shared costs). It never changes an amount; on confirm it hands the
// decisions to the import's save and closes with the saved invoice.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "finance/fuel/EurowagInvoice.h"
#endif

#include <QDialog>
#include <QMap>
#include <QPointer>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

// The save behind the confirm button: the stored invoice, or one of the Eurowag failures.
using EurowagConfirm = std::function<QCoro::Task<Invoice>(EurowagAssignments assignments)>;

// The lines' cents sum to the package's net, VAT and gross.
bool reviewTotalsReconcile(const EurowagImportDraft& draft);
// "3 documents · 1 transaction · 4 attachments" in the language.
QString eurowagPackageSummary(const EurowagImportDraft& draft, Language language);

class EurowagImportReviewDialog : public QDialog {
    Q_OBJECT
public:
    EurowagImportReviewDialog(EurowagImportDraft draft, QList<Truck> vehicles, EurowagConfirm confirm, QWidget* parent);

    // The saved invoice; read once the dialog was accepted.
    Invoice savedInvoice() const { return m_saved.value_or(Invoice{}); }
    // Plate key -> "truck:<id>", "source" or "shared".
    const QMap<QString, QString>& choices() const { return m_choices; }
    bool allSourcePlatesAssigned() const;
    bool isSaving() const { return m_saving; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    EurowagAssignments buildTruckAssignments() const;

    // Refused while saving: neither Escape nor the window's close end a running save.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QWidget* plateCard(const QString& key, const QList<EurowagCostLine>& lines, QWidget* parent);
    void choose(const QString& key, const QString& value);
    void confirmReview();
    void react(std::exception_ptr failure);
    void follow();
    static QCoro::Task<void> runConfirm(QPointer<EurowagImportReviewDialog> self, EurowagConfirm confirm,
        EurowagAssignments assignments);

    EurowagImportDraft m_draft;
    QList<Truck> m_trucks;
    EurowagConfirm m_confirm;
    Language m_language;
    QMap<QString, QList<EurowagCostLine>> m_linesByPlate;
    QMap<QString, QString> m_choices;
    bool m_reconciles = false;
    bool m_saving = false;
    bool m_blocked = false;
    bool m_saveAttempted = false;
    std::optional<QString> m_errorText;
    std::optional<Invoice> m_saved;

    QList<QComboBox*> m_choiceFields;
    QLabel* m_assignNotice = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirmButton = nullptr;
    QProgressBar* m_busy = nullptr;
};

// Opened without a nested loop and awaited: the saved invoice, or none when cancelled.
QCoro::Task<std::optional<Invoice>> showEurowagImportReviewDialog(QWidget* over, EurowagImportDraft draft,
    QList<Truck> vehicles, EurowagConfirm confirm);

} // namespace quorvane
