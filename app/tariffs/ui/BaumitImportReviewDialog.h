#pragma once

// What applying a read tariff workbook would change for one valid-from day, row by row and
// grouped by kind, with explicit confirmations for same-day corrections and for cleared known
// amounts; "Apply tariffs" saves every row in one call. A workbook with issues shows them and
// can only be closed. Accepted when the catalogue changed; locked by another sign-in.

#ifndef Q_MOC_RUN
#include "tariffs/logic/BaumitImportReview.h"
#endif

#include "core/runtime/TextPair.h"

#include <QDate>
#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// The message of a workbook issue in `language`.
QString baumitImportIssueText(BaumitTariffImportIssueType type, Language language);
TextPair baumitImportActionLabel(BaumitTariffImportAction action);

class BaumitImportReviewDialog : public QDialog {
    Q_OBJECT
public:
    BaumitImportReviewDialog(ProviderContainer& account, QString userId, BaumitTariffWorkbook workbook, QDate startDay,
        QString fileName, QWidget* parent = nullptr);
    ~BaumitImportReviewDialog() override;

    // Takes `day` and builds the review again.
    void setValidFrom(QDate day);
    QDate validFrom() const { return m_validFrom; }
    const std::optional<BaumitTariffImportReview>& review() const { return m_review; }
    bool loading() const { return m_loading; }
    bool isLocked() const { return m_locked; }
    bool canApply() const;

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    bool forCurrentUser() const;
    void startBuild();
    static QCoro::Task<void> build(QPointer<BaumitImportReviewDialog> self);
    void apply();
    void pickValidFrom();
    void finish();
    void present();

    ProviderContainer& m_account;
    QString m_userId;
    BaumitTariffWorkbook m_workbook;
    QString m_fileName;
    QDate m_validFrom;
    std::optional<BaumitTariffImportReview> m_review;
    bool m_loading = false;
    bool m_locked = false;
    bool m_replacementsConfirmed = false;
    bool m_clearingConfirmed = false;
    bool m_applyAttempted = false;
    QString m_error;
    int m_generation = 0;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    QLabel* m_title = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_apply = nullptr;
};

} // namespace quorvane
