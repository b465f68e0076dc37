/*
 * Composes a work order's mail and drives its sending as one coroutine: reload, goods question,
 * customer, rendering, download, sender name, send. The flow works through a services interface
 * and the send controller; the account-backed services here fill that interface from providers.
 * After a wait the flow calls guard(), which throws once the screen is gone or the document
 * session has changed, and that exception closes the dialog without a message. The trip is
 * replaced on the way, first by the reloaded record and then by the one returned with the
 * regenerated PDF, so later steps read the newest values.
 */
#include "work_orders/pdf/WorkOrderEmail.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TimeLimit.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/SupportedLocales.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentProviders.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "settings/api/EmailHtml.h"
#include "settings/api/GmailSending.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/pdf/WorkOrderPdfService.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QDebug>
#include <QLocale>

#include <typeinfo>

namespace quorvane {

namespace {

const QString kPdfCacheKind = u"work-order"_qs;

QString pick(Language language, const char* english, const char* bulgarian)
{
    return QString::fromUtf8(language == Language::english ? english : bulgarian);
}

// Returns the trimmed text, so " Acme " becomes "Acme" and "   " becomes no value.
std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (text && !text->trimmed().isEmpty())
        return text->trimmed();
    return std::nullopt;
}

} // namespace

QString buildWorkOrderEmailHtml(const QString& senderName, const QString& recipientName, Language language, const Trip& trip)
{
    const QString number = trip.tripNumber;
    const QString heading = pick(language, "Work Order ", "Заявка ") + number;
    const TripActivity* firstLoading = nullptr;
    const TripActivity* lastUnloading = nullptr;
    // List order decides, not the dates: loading in Sofia, then unloading in Vienna and Munich,
    // gives the route "Sofia → Munich" and takes the delivery date from Munich.
    for (const TripActivity& stop : trip.activities) {
        if (stop.type == TripActivityType::loading && !firstLoading)
            firstLoading = &stop;
        if (stop.type == TripActivityType::unloading)
            lastUnloading = &stop;
    }
    const QString from = firstLoading ? firstLoading->address.trimmed() : QString();
    const QString to = lastUnloading ? lastUnloading->address.trimmed() : QString();
    QStringList routeParts;
    // A blank address is skipped before joining, so a single known end stands alone without an
    // arrow.
    for (const QString& part : {from, to}) {
        if (!part.isEmpty())
            routeParts.append(part);
    }
    const QString route = routeParts.join(u" → "_qs);
    const QLocale locale = componentLocale(language);
    const auto date = [&locale](const TripActivity& stop) {
        return locale.toString(stop.dateTime.toDateTime().date(), u"dd MMM yyyy"_qs);
    };

    QList<EmailDetailRow> vehicle;
    const auto addVehicle = [&vehicle](const QString& label, const std::optional<QString>& value) {
        if (value && !value->trimmed().isEmpty())
            vehicle.append(EmailDetailRow{label, *value});
    };
    // The truck plate is a plain string and becomes a present optional here; an empty one is
    // dropped by the trim test in addVehicle.
    addVehicle(pick(language, "Truck", "Камион"), trip.truckPlateNumber);
    addVehicle(pick(language, "Trailer", "Ремарке"), trip.trailerPlateNumber);
    addVehicle(pick(language, "Driver Name", "Име на шофьора"), trip.driverName);

    QList<EmailDetailRow> details{{pick(language, "Work Order Number", "Номер на заявката"), number},
        {pick(language, "Customer Name", "Име на клиент"), recipientName}};
    if (!route.isEmpty())
        details.append({pick(language, "Route", "Маршрут"), route});
    if (firstLoading)
        details.append({pick(language, "Loading Date", "Дата на товарене"), date(*firstLoading)});
    if (lastUnloading)
        details.append({pick(language, "Delivery Date", "Дата на доставка"), date(*lastUnloading)});

    QStringList content{emailParagraphHtml(pick(language, "Dear ", "Уважаеми ") + recipientName + u","_qs),
        emailParagraphHtml(pick(language, "Please find attached your work order.", "Моля, намерете приложена вашата заявка за транспорт.")),
        emailDetailsTableHtml(pick(language, "Work Order Details", "Детайли на заявката"), details)};
    // With no truck, trailer or driver known, the whole table is left out instead of showing a
    // bare heading.
    if (!vehicle.isEmpty())
        content.append(emailDetailsTableHtml(pick(language, "Vehicle Information", "Информация за превозното средство"), vehicle));
    // This div stays open across the next two paragraphs and is closed below; anything appended in
    // between ends up inside it.
    content.append(u"<div style=\"margin-top:24px;\">"_qs);
    content.append(emailParagraphHtml(pick(language, "If you have any questions about this work order, please contact us.",
        "Ако имате въпроси относно тази заявка, моля свържете се с нас.")));
    content.append(emailParagraphHtml(pick(language, "Thank you for your business!", "Благодарим ви за бизнеса!")));
    content.append(u"</div>"_qs);
    content.append(emailClosingHtml(pick(language, "Best regards,", "С уважение,"), senderName));

    QString preheader = heading + u" · "_qs + senderName;
    if (!route.isEmpty())
        preheader += u" · "_qs + route;
    // Keeps the language part of the locale name, so "bg_BG" gives "bg".
    const QString lang = locale.name().section(u'_', 0, 0);
    return buildEmailHtmlDocument(pick(language, "Work Orders", "Заявки").toUpper(), senderName, content.join(u'\n'), preheader,
        heading, lang);
}

// Takes the session's generation as it is now; guard() later compares against this snapshot.
// m_generation is initialised from m_session, so the session has to stay declared before it in the
// class.
AccountWorkOrderEmailServices::AccountWorkOrderEmailServices(ProviderContainer& account, Language language, std::function<bool()> mounted)
    : m_account(account),
      m_language(language),
      m_mounted(std::move(mounted)),
      m_session(account.read(companyDocumentStorageProvider).session()),
      m_generation(m_session.generation())
{
}

Clock& AccountWorkOrderEmailServices::clock() const
{
    return m_account.clock();
}

QCoro::Task<std::optional<Trip>> AccountWorkOrderEmailServices::reloadTrip(QString id)
{
    auto reading = fetchTripFrom(m_account.read(tripsRepositoryProvider), std::move(id), true);
    co_return co_await std::move(reading);
}

QCoro::Task<Customer> AccountWorkOrderEmailServices::loadCustomer(QString id)
{
    auto reading = m_account.read(customersRepositoryProvider).getCustomer(std::move(id));
    co_return co_await std::move(reading);
}

QCoro::Task<bool> AccountWorkOrderEmailServices::confirmGoods(Trip)
{
    co_return true;
}

// Looks in the cache first and downloads only on a miss. A session change is passed on to the
// caller, while other standard exceptions and an empty answer end as "none", which the send
// reports as a failed download.
QCoro::Task<std::optional<QByteArray>> AccountWorkOrderEmailServices::loadPdfBytes(QString reference)
{
    DocumentCache& cache = m_account.read(documentCacheProvider);
    if (std::optional<QByteArray> cached = cache.readDocumentCache(reference, kPdfCacheKind))
        co_return cached;
    CompanyDocumentStorage& storage = m_account.read(companyDocumentStorageProvider);
    // Read before the wait. Taken after it, the number could already belong to the next session,
    // and the cache write could not notice the change.
    const std::uint64_t generation = storage.session().generation();
    QByteArray bytes;
    try {
        auto downloading = storage.downloadDocument(reference);
        bytes = co_await std::move(downloading);
    } catch (const DocumentCacheSessionChanged&) {
        throw;
    } catch (const std::exception& error) {
        qWarning().noquote() << u"Work order PDF download failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
        co_return std::nullopt;
    }
    // Returning before the cache write keeps an empty answer from being stored and served to later
    // sends.
    if (bytes.isEmpty())
        co_return std::nullopt;
    // A session that moved on keeps the bytes out of the next account's cache.
    cache.tryWriteDocumentCache(reference, bytes, generation, kPdfCacheKind);
    co_return bytes;
}

QCoro::Task<std::optional<QString>> AccountWorkOrderEmailServices::senderName()
{
    // The name only fills the mail's texts, so a failure here is swallowed and the caller uses its
    // fallback name instead of stopping the send.
    try {
        auto reading = readFuture(m_account, workOrderPdfServiceProvider);
        WorkOrderPdfService service = co_await std::move(reading);
        if (service.companyProfile())
            co_return nonBlank(service.companyProfile()->companyName);
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<bool> AccountWorkOrderEmailServices::sendWithPdf(std::function<void()> guard, QString html, QByteArray pdf, QString fileName,
    QString subject, QString recipient)
{
    auto sending = m_account.read(gmailServiceProvider).sendEmailWithPdf(std::move(guard), std::move(html), std::move(pdf),
        std::move(fileName), std::move(subject), std::move(recipient));
    co_return co_await std::move(sending);
}

void AccountWorkOrderEmailServices::guard()
{
    // An empty `mounted` callback counts as a screen that is still there, which leaves the session
    // check alone to decide.
    if ((m_mounted && !m_mounted()) || m_session.generation() != m_generation)
        throw WorkOrderEmailAbandoned();
}

// The services and the trip are taken by value so they live in the coroutine's frame across its
// waits; the controller is a reference and must outlive the task.
QCoro::Task<void> sendWorkOrderEmail(WorkOrderSendController& controller, std::shared_ptr<WorkOrderEmailServices> services, Trip trip,
    WorkOrderEmailOptions options)
{
    const Language language = services->language();
    controller.rememberMessenger();
    // Kept because the reload can replace `trip`; the PDF fallback further down needs the link the
    // caller passed in.
    const Trip given = trip;
    try {
        services->guard();
        if (options.refreshFirst) {
            auto reloading = services->reloadTrip(trip.id);
            std::optional<Trip> fresh = co_await std::move(reloading);
            services->guard();
            if (fresh)
                trip = std::move(*fresh);
        }
        if (options.confirmGoods) {
            auto asking = services->confirmGoods(trip);
            const bool goOn = co_await std::move(asking);
            services->guard();
            if (!goOn)
                co_return;
        }
        const std::optional<QString> contactEmail = nonBlank(trip.contractorEmail);
        std::optional<Customer> customer;
        // The customer is read for rendering or for a missing address. With regeneration off and
        // an address on the trip, no customer is loaded at all.
        const bool customerNeeded = options.regeneratePdf || !contactEmail;
        if (nonBlank(trip.customerId) && customerNeeded) {
            try {
                auto loading = services->loadCustomer(*trip.customerId);
                customer = co_await std::move(loading);
            } catch (const WorkOrderEmailAbandoned&) {
                // This exception is itself a std::exception, so its handler must come first;
                // otherwise a closed screen would pass for a failed customer load.
                throw;
            } catch (const std::exception& error) {
                // Without an address on the trip the customer was the last source for one, so the
                // error ends the send. With one, the send goes on and rendering gets no customer.
                if (!contactEmail)
                    throw;
                qWarning().noquote() << u"Could not load linked customer for work-order email (%1)"_qs.arg(
                    QString::fromLatin1(typeid(error).name()));
            }
            services->guard();
        }
        const std::optional<QString> recipient
            = WorkOrderSendController::firstNonBlank({contactEmail, customer ? std::optional(customer->email) : std::nullopt});
        if (!recipient) {
            controller.showWarning(kNoCustomerEmail.pick(language));
            co_return;
        }
        // The greeting falls back from contractor to customer name on the trip, then to the
        // customer record, then to the number: with no names, trip 1024 is greeted as "Dear
        // 1024,".
        const QString recipientName = WorkOrderSendController::firstNonBlank(
            {trip.contractorName, trip.customerName, customer ? std::optional(customer->name) : std::nullopt})
                                          .value_or(trip.tripNumber);

        // From here on an exit has to close the progress dialog before it shows its message;
        // `fail` does both in that order.
        controller.showProgressDialog(commonTexts::sendingWithPdf.pick(language));
        const auto fail = [&controller, language](const TextPair& text) {
            controller.hideProgressDialog();
            controller.showError(text.pick(language));
        };
        if (options.regeneratePdf) {
            auto rendering = controller.regenerateWorkOrderPdf(trip, customer);
            trip = co_await std::move(rendering);
            services->guard();
        } else if (!nonBlank(trip.pdfUrl)) {
            // A reloaded trip can come back without a PDF link, so the caller's copy supplies it.
            trip.pdfUrl = given.pdfUrl;
        }
        const std::optional<QString> reference = nonBlank(trip.pdfUrl);
        if (!reference) {
            fail(workOrderSharedTexts::workOrderPdfMissing);
            co_return;
        }

        // The wait only tells whether the download finished in time, so the bytes come back
        // through this shared holder. The lambda takes everything as parameters, which are copied
        // into its coroutine frame; captures would die with the temporary lambda. The shared
        // pointers keep the services and the holder alive for as long as the download runs.
        auto bytes = std::make_shared<std::optional<QByteArray>>();
        auto downloading = [](std::shared_ptr<WorkOrderEmailServices> s, QString reference, std::shared_ptr<std::optional<QByteArray>> out)
            -> QCoro::Task<void> {
            auto loading = s->loadPdfBytes(std::move(reference));
            *out = co_await std::move(loading);
        }(services, *reference, bytes);
        auto limited = waitWithin(std::move(downloading), services->clock(), controller.pdfDownloadLimit());
        const bool inTime = co_await std::move(limited);
        services->guard();
        if (!inTime) {
            fail(kWorkOrderPdfDownloadTimedOut);
            co_return;
        }
        if (!*bytes || (*bytes)->isEmpty()) {
            fail(commonTexts::failedToDownloadPdf);
            co_return;
        }

        std::optional<QString> sender;
        {
            auto naming = services->senderName();
            sender = co_await std::move(naming);
            services->guard();
        }
        const QString senderName = sender.value_or(u"Our Company"_qs);
        const QString subject = language == Language::english
            ? u"Work Order %1 from %2"_qs.arg(trip.tripNumber, senderName)
            : u"Заявка за транспорт %1 от %2"_qs.arg(trip.tripNumber, senderName);
        const QString body = buildWorkOrderEmailHtml(senderName, recipientName, language, trip);
        // The guard callback holds its own share of the services, so it stays callable for as long
        // as the sender keeps it.
        auto sending = services->sendWithPdf([services] { services->guard(); }, body, **bytes, u"WorkOrder_"_qs + trip.tripNumber + u".pdf"_qs, subject,
            *recipient);
        const bool sent = co_await std::move(sending);
        // If the screen went away during the send, the outcome is dropped here and no message
        // appears, even when the mail went out.
        services->guard();
        controller.hideProgressDialog();
        if (sent)
            controller.showSuccess((language == Language::english ? u"Work order sent successfully to "_qs
                                                                   : u"Заявката е изпратена успешно до "_qs)
                + *recipient);
        else
            controller.showError(kWorkOrderSendFailed.pick(language));
    } catch (const WorkOrderEmailAbandoned&) {
        // This can be reached before the dialog was opened, for example when the screen closes
        // during the reload.
        controller.hideProgressDialog();
    } catch (...) {
        controller.hideProgressDialog();
        controller.showError(kWorkOrderSendFailed.pick(language));
    }
}

} // namespace quorvane
