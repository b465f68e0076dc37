#pragma once

// The state and operations of the recurring schedule form, without widgets: loading an edited
// schedule, choosing the source invoice, the next document date, the PDF of the next document
// (preview and template), the default e-mail texts and saving with its checks and messages.
// Operations that wait stop touching the form once it is gone.

#include "core/models/CompanyRecords.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/RecurringInvoiceRepository.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

// What the form reads and calls: its repository, the invoices, the company and the stored
// preferences; the account implements it.
class RecurringFormServices {
public:
    virtual ~RecurringFormServices() = default;
    virtual std::shared_ptr<RecurringInvoiceRepository> repository() = 0;
    virtual QCoro::Task<std::optional<Invoice>> loadInvoice(QString id) = 0;
    virtual QCoro::Task<std::optional<CompanyProfile>> loadProfile() = 0;
    virtual QCoro::Task<InvoiceNumberingMode> numberingMode() = 0;
    virtual QCoro::Task<std::optional<qint64>> lastUsedNumber() = 0;
    // The invoice PDF layout with the invoice editor's options and the stored PDF preferences.
    virtual QCoro::Task<QByteArray> renderPdf(Invoice invoice, CompanyProfile profile, QString language,
        bool recurringTemplate) = 0;
    // Today in Europe/Sofia.
    virtual QDate today() = 0;
    // Invalidates the schedule list after a save.
    virtual void schedulesChanged() = 0;
    // The stored invoice language; empty when unset.
    virtual QString defaultLanguage() = 0;
};

class RecurringScheduleForm {
public:
    RecurringScheduleForm(std::shared_ptr<RecurringFormServices> services, std::optional<RecurringInvoiceSchedule> existing);
    ~RecurringScheduleForm();
    RecurringScheduleForm(const RecurringScheduleForm&) = delete;
    RecurringScheduleForm& operator=(const RecurringScheduleForm&) = delete;

    // Called after every change of the state the dialog shows.
    std::function<void()> onChanged;

    const std::optional<RecurringInvoiceSchedule>& existing() const { return m_existing; }
    bool isNew() const { return !m_existing; }

    // The fields the dialog edits.
    QString name, recipientEmail, emailSubject, emailBody;
    int billingDay = 1;
    bool isProforma = false;
    bool autoEmail = false;
    QDate startDate;
    std::optional<QDate> endDate;
    QString language = QStringLiteral("en");

    const std::optional<Invoice>& sourceInvoice() const { return m_source; }
    const std::optional<CompanyProfile>& companyProfile() const { return m_profile; }
    bool sourceReplaced() const { return m_sourceReplaced; }
    bool emailTextEdited() const { return m_emailTextEdited; }
    bool isBusy() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isDisabled() const { return m_loading || m_saving; }
    const std::optional<TextPair>& errorText() const { return m_error; }
    const std::optional<QDate>& newestGeneratedMonth() const { return m_newestMonth; }

    // Field messages of the last save attempt.
    std::optional<TextPair> nameError, recipientError, subjectError, bodyError;

    QDate nextDocumentDate() const;
    // The first selectable day and the day the calendar opens on for the start or end date, and
    // the last selectable day (31 December twenty years on).
    QDate firstSelectableDate(bool endDateField) const;
    QDate initialPickerDate(bool endDateField) const;
    QDate lastSelectableDate() const;

    void setProforma(bool value);
    void setLanguage(const QString& value);
    // Typing in the subject or message: the defaults no longer replace them.
    void markEmailTextEdited();
    void applyDefaultEmailTexts();

    QCoro::Task<void> loadExisting();
    // After the picker returned an invoice id.
    QCoro::Task<void> chooseSourceInvoice(QString invoiceId);
    QCoro::Task<QByteArray> renderSchedulePdf(bool recurringTemplate);
    // The preview's bytes, or none (the error line says why).
    QCoro::Task<std::optional<QByteArray>> previewPdf();
    // The saved schedule, or none when a check or the save failed (messages set).
    QCoro::Task<std::optional<RecurringInvoiceSchedule>> save(bool gmailConnected);

private:
    void setLoading(bool on);
    void changed();

    std::shared_ptr<RecurringFormServices> m_services;
    std::optional<RecurringInvoiceSchedule> m_existing;
    std::optional<Invoice> m_source;
    std::optional<CompanyProfile> m_profile;
    bool m_sourceReplaced = false;
    bool m_emailTextEdited = false;
    bool m_loading = false;
    bool m_saving = false;
    std::optional<TextPair> m_error;
    std::optional<QDate> m_newestMonth;
    // Operations that resumed after the form went see this expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane
