/*
 * Keeps the state of the form that creates or edits a recurring schedule, and runs its loading,
 * preview and saving. An existing schedule gets its source invoice, profile and runs from
 * loadExisting, a new one gets its source from chooseSourceInvoice; preview and save need both
 * source and profile. Changes are announced through onChanged, and failures are kept as a message
 * in m_error. The form can be destroyed while a coroutine waits, so each holds a weak reference to
 * m_alive and tests it before touching members again.
 */
#include "finance/recurring/RecurringScheduleForm.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "finance/recurring/RecurringRules.h"
#include "finance/recurring/RecurringTexts.h"


namespace quorvane {

using namespace recurringTexts;

RecurringScheduleForm::RecurringScheduleForm(std::shared_ptr<RecurringFormServices> services,
    std::optional<RecurringInvoiceSchedule> existing)
    : m_services(std::move(services)), m_existing(std::move(existing))
{
    // Copies the stored values into the editable fields; m_existing itself stays as loaded, since
    // the save sends its id and update time.
    if (m_existing) {
        name = m_existing->name;
        recipientEmail = m_existing->recipientEmail;
        emailSubject = m_existing->emailSubject;
        emailBody = m_existing->emailBody;
        billingDay = static_cast<int>(m_existing->billingDay);
        isProforma = m_existing->isProforma;
        autoEmail = m_existing->autoEmail;
        startDate = m_existing->startDate;
        endDate = m_existing->endDate;
        language = m_existing->language;
        // Stored mail texts count as edited, so a change of language, pro forma flag or source
        // does not replace them with the defaults.
        m_emailTextEdited = true;
    } else {
        startDate = m_services->today();
        const QString stored = m_services->defaultLanguage();
        // An empty stored default falls back to English.
        language = stored.isEmpty() ? QStringLiteral("en") : stored;
    }
}

RecurringScheduleForm::~RecurringScheduleForm() = default;

// The callback is optional, so the form also works before a view has attached one.
void RecurringScheduleForm::changed()
{
    if (onChanged)
        onChanged();
}

// The one source for the next date: the end-date check, the preview and the saved template all use
// it. It depends on m_newestMonth, which loadExisting fills from the latest run.
QDate RecurringScheduleForm::nextDocumentDate() const
{
    return scheduleNextRunDate(billingDay, startDate, m_newestMonth, m_services->today());
}

// Past days are not offered. An end date cannot precede a start date that lies ahead: today 10
// March and start 1 April gives 1 April for the end field.
QDate RecurringScheduleForm::firstSelectableDate(bool endDateField) const
{
    const QDate today = m_services->today();
    return endDateField && startDate > today ? startDate : today;
}

// Moves the opening date up to the first selectable one, so a schedule that started on 1 March
// opens at 10 March if that is today. An end field without a value starts from the next document's
// date.
QDate RecurringScheduleForm::initialPickerDate(bool endDateField) const
{
    const QDate initial = endDateField ? endDate.value_or(nextDocumentDate()) : startDate;
    const QDate first = firstSelectableDate(endDateField);
    return initial < first ? first : initial;
}

QDate RecurringScheduleForm::lastSelectableDate() const
{
    // The last day of the twentieth year ahead: any day in 2025 gives 31 December 2045.
    return QDate(m_services->today().year() + 20, 12, 31);
}

void RecurringScheduleForm::setLoading(bool on)
{
    m_loading = on;
    changed();
}

void RecurringScheduleForm::setProforma(bool value)
{
    isProforma = value;
    applyDefaultEmailTexts();
    // Still needed after applyDefaultEmailTexts, which returns without announcing anything when
    // there is no source or the texts were edited.
    changed();
}

void RecurringScheduleForm::setLanguage(const QString& value)
{
    language = value;
    applyDefaultEmailTexts();
    changed();
}

// From here on the defaults no longer overwrite subject and body. Nothing in the form clears the
// mark again.
void RecurringScheduleForm::markEmailTextEdited()
{
    m_emailTextEdited = true;
}

// Rewrites both texts from the current source, flag and language. It can be called at any time:
// without a source, or after an edit by hand, it does nothing. Without a profile the company name
// is left empty.
void RecurringScheduleForm::applyDefaultEmailTexts()
{
    if (!m_source || m_emailTextEdited)
        return;
    const RecurringEmailTexts texts = defaultRecurringEmailTexts(*m_source, isProforma, language,
        m_profile ? m_profile->companyName : QString());
    emailSubject = texts.subject;
    emailBody = texts.body;
    changed();
}

// Completes the form for an existing schedule and does nothing for a new one. The source loaded
// here does not set m_sourceReplaced, so a later save does not send it as a new source.
QCoro::Task<void> RecurringScheduleForm::loadExisting()
{
    if (!m_existing)
        co_return;
    const std::weak_ptr<bool> self = m_alive;
    setLoading(true);
    const QString id = m_existing->id;
    // Held in the coroutine so that the repository outlives the form if that closes during the
    // requests.
    std::shared_ptr<RecurringInvoiceRepository> repository = m_services->repository();
    try {
        // Started together and awaited together, so that a failed one leaves none running.
        QCoro::Task<Invoice> source = repository->fetchSourceInvoice(id);
        QCoro::Task<std::optional<CompanyProfile>> profile = m_services->loadProfile();
        QCoro::Task<QList<RecurringInvoiceRun>> runs = repository->fetchRuns(id);
        auto loading = awaitEvery(std::move(source), std::move(profile), std::move(runs));
        auto [loadedSource, loadedProfile, loadedRuns] = co_await std::move(loading);
        // If the form has gone, its members have gone with it, so the results are dropped without
        // a notification.
        if (self.expired())
            co_return;
        m_source = std::move(loadedSource);
        m_profile = std::move(loadedProfile);
        if (!loadedRuns.isEmpty()) {
            const QDate newest = loadedRuns.front().occurrenceDate;
            // Reduced to the first of the month, as it is the month that matters: a run on 31
            // March 2025 is kept as 1 March 2025.
            m_newestMonth = QDate(newest.year(), newest.month(), 1);
        }
        m_error.reset();
    } catch (const std::exception&) {
        if (self.expired())
            co_return;
        m_error = loadFailed;
    }
    setLoading(false);
}

// Makes a saved invoice the schedule's source. The members are assigned after both loads and the
// checks have succeeded, so a failed choice leaves the earlier source in place and just sets the
// error.
QCoro::Task<void> RecurringScheduleForm::chooseSourceInvoice(QString invoiceId)
{
    const std::weak_ptr<bool> self = m_alive;
    m_error.reset();
    setLoading(true);
    try {
        m_services->repository()->scope().assertSameAccount();
        QCoro::Task<std::optional<Invoice>> invoice = m_services->loadInvoice(invoiceId);
        QCoro::Task<std::optional<CompanyProfile>> profile = m_services->loadProfile();
        auto loading = awaitEvery(std::move(invoice), std::move(profile));
        auto [loaded, loadedProfile] = co_await std::move(loading);
        // An invoice that is missing, cancelled or without lines cannot be repeated. The throw
        // ends in the handler below and appears as loadFailed.
        if (!loaded || loaded->items.isEmpty() || loaded->status == InvoiceStatus::cancelled)
            throw StateError(QStringLiteral("Saved invoice required"));
        if (self.expired())
            co_return;
        m_source = std::move(loaded);
        m_profile = std::move(loadedProfile);
        m_sourceReplaced = true;
        // Fills in a blank name but keeps one already typed. The recipient, by contrast, is
        // replaced with each new source.
        if (name.trimmed().isEmpty())
            name = m_source->clientName;
        // An existing schedule keeps its own pro forma flag, even if the new source has a
        // different one.
        if (isNew())
            isProforma = m_source->isProforma;
        recipientEmail = m_source->clientEmail.value_or(QString());
        // Has to follow the assignments above, because the texts are built from the source, the
        // profile and the flag.
        applyDefaultEmailTexts();
    } catch (const std::exception&) {
        if (self.expired())
            co_return;
        m_error = loadFailed;
    }
    setLoading(false);
}

// Shared by the preview and the save, so both show the same next document; just the
// recurringTemplate flag passed to the renderer differs.
QCoro::Task<QByteArray> RecurringScheduleForm::renderSchedulePdf(bool recurringTemplate)
{
    if (!m_source || !m_profile)
        throw StateError(QStringLiteral("Saved invoice required"));
    const Invoice next = nextRecurringDocument(*m_source, isProforma, nextDocumentDate());
    QCoro::Task<QByteArray> rendering = m_services->renderPdf(next, *m_profile, language, recurringTemplate);
    co_return co_await std::move(rendering);
}

QCoro::Task<std::optional<QByteArray>> RecurringScheduleForm::previewPdf()
{
    // Without a profile nothing can be rendered, so the error is set at once and no loading state
    // is shown.
    if (!m_profile) {
        m_error = saveFailed;
        changed();
        co_return std::nullopt;
    }
    const std::weak_ptr<bool> self = m_alive;
    setLoading(true);
    std::optional<QByteArray> bytes;
    try {
        QCoro::Task<QByteArray> rendering = renderSchedulePdf(false);
        bytes = co_await std::move(rendering);
    } catch (const std::exception&) {
        if (!self.expired())
            m_error = saveFailed;
    }
    if (!self.expired())
        setLoading(false);
    // Empty after a failed rendering. Bytes that were rendered are returned even if the form
    // closed meanwhile.
    co_return bytes;
}

QCoro::Task<std::optional<RecurringInvoiceSchedule>> RecurringScheduleForm::save(bool gmailConnected)
{
    // All four checks run before the first return, so the user sees every field error together.
    // With automatic mail off the three mail errors are cleared and those fields may stay blank.
    nameError = validateRequiredText(name);
    recipientError = autoEmail ? validateSingleEmail(recipientEmail) : std::nullopt;
    subjectError = autoEmail ? validateEmailTemplateText(emailSubject) : std::nullopt;
    bodyError = autoEmail ? validateEmailTemplateText(emailBody) : std::nullopt;
    if (nameError || recipientError || subjectError || bodyError) {
        changed();
        co_return std::nullopt;
    }
    const auto stop = [this](const TextPair& message) {
        m_error = message;
        changed();
    };
    if (!m_source || !m_profile) {
        stop(saveFailed);
        co_return std::nullopt;
    }
    // An end date on the day of the next document is accepted; one day earlier would leave nothing
    // to issue.
    if (endDate && *endDate < nextDocumentDate()) {
        stop(invalidDates);
        co_return std::nullopt;
    }
    if (autoEmail && !gmailConnected) {
        stop(connectGmail);
        co_return std::nullopt;
    }
    const std::weak_ptr<bool> self = m_alive;
    m_saving = true;
    m_error.reset();
    changed();
    std::optional<RecurringInvoiceSchedule> saved;
    try {
        RecurringScheduleSave input;
        input.name = name;
        input.billingDay = billingDay;
        input.startDate = startDate;
        input.endDate = endDate;
        input.isProforma = isProforma;
        input.autoEmail = autoEmail;
        input.language = language;
        input.recipientEmail = recipientEmail;
        input.emailSubject = emailSubject;
        input.emailBody = emailBody;
        // An existing schedule keeps its numbering mode and minimum. A new one asks the services
        // for them and takes 0 when no number has been used yet.
        if (m_existing) {
            input.numberingMode = m_existing->numberingMode;
            input.minimumNumber = m_existing->minimumNumber;
        } else {
            QCoro::Task<InvoiceNumberingMode> mode = m_services->numberingMode();
            input.numberingMode = co_await std::move(mode);
            QCoro::Task<std::optional<qint64>> last = m_services->lastUsedNumber();
            input.minimumNumber = (co_await std::move(last)).value_or(0);
        }
        // Tested before rendering, because renderSchedulePdf reads the form's members.
        if (self.expired())
            co_return std::nullopt;
        QCoro::Task<QByteArray> rendering = renderSchedulePdf(true);
        input.templatePdf = co_await std::move(rendering);
        if (self.expired())
            co_return std::nullopt;
        // Sent when the user chose another invoice in this form. Otherwise the source arguments
        // reach the procedure as null.
        if (m_sourceReplaced)
            input.sourceInvoice = m_source;
        input.existing = m_existing;
        // The list is told of the save even when the form closed meanwhile.
        const std::shared_ptr<RecurringFormServices> services = m_services;
        // Repository and services are held locally from here on, as the form may be gone when the
        // save returns.
        std::shared_ptr<RecurringInvoiceRepository> repository = services->repository();
        QCoro::Task<RecurringInvoiceSchedule> saving = repository->saveSchedule(std::move(input));
        saved = co_await std::move(saving);
        services->schedulesChanged();
    } catch (const BackendException& error) {
        // Backend code 40001 is shown as "changed while open": the schedule's update time was sent
        // along, so it must be loaded afresh before another try. Other backend errors read as a
        // plain failed save.
        if (!self.expired())
            m_error = error.code() == u"40001" ? changedWhileOpen : saveFailed;
    } catch (const std::exception&) {
        if (!self.expired())
            m_error = saveFailed;
    }
    // The caller still receives the saved schedule after the form has closed, but m_saving and
    // onChanged can no longer be touched.
    if (self.expired())
        co_return saved;
    m_saving = false;
    changed();
    co_return saved;
}

} // namespace quorvane
