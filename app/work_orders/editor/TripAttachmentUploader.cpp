#include "work_orders/editor/TripAttachmentUploader.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/OwnerGone.h"
#include "domain/catalogue/DomainErrors.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripListController.h"

namespace quorvane {

namespace {

constexpr TextPair kSaveFirst{"Please save the work order first before attaching files",
    "Моля, първо запазете заявката, преди да прикачвате файлове"};
constexpr TextPair kUploadFailed{"Error uploading file: ", "Грешка при качване на файл: "};

} // namespace

TripAttachmentUploader::TripAttachmentUploader(ProviderContainer& container, std::unique_ptr<TripAttachmentScreen> screen,
    Language language)
    : m_container(container)
    , m_screen(std::move(screen))
    , m_language(language)
{
}

QCoro::Task<bool> TripAttachmentUploader::attachFiles(std::optional<Trip> saved, QStringList files, bool externalSharing,
    QString category, QString note)
{
    const bool en = m_language == Language::english;
    if (!saved || saved->id.isEmpty()) {
        m_screen->showMessage(kSaveFirst.pick(m_language), true);
        co_return false;
    }
    if (files.isEmpty())
        co_return false;
    // The screen and the account it attaches for may end while the date is asked or the files
    // go up: neither is touched again once the account ended, and nothing counts as attached.
    const AsyncGuard::Ticket accountAlive = m_container.lifetimeTicket();
    const std::optional<std::optional<QDate>> paymentDate = co_await m_screen->choosePaymentDate();
    if (!accountAlive)
        co_return false;
    if (!paymentDate)
        co_return false;
    const QString count = QString::number(files.size());
    m_screen->showProgress(files.size() == 1 ? (en ? u"Attaching file..."_qs : u"Прикачване на файл..."_qs)
                                           : (en ? u"Attaching "_qs + count + u" files..."_qs
                                                 : u"Прикачване на "_qs + count + u" файла..."_qs));
    std::exception_ptr failure;
    const QString tripId = saved->id;
    try {
        // Named: GCC 12 destroys a temporary that an awaited call takes by value twice.
        const std::optional<QDate> date = *paymentDate;
        co_await m_screen->upload(tripId, files, externalSharing, category, note, date);
        if (!accountAlive)
            throw OwnerGoneError();
        m_screen->invalidateAttachmentLists(tripId);
        co_await refreshTripAfterAttach(m_container, tripId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!accountAlive)
        co_return false;
    m_screen->closeProgress();
    if (failure) {
        m_screen->showMessage(kUploadFailed.pick(m_language) + failureText(failure), true);
        co_return false;
    }
    m_screen->showMessage(files.size() == 1 ? (en ? u"File attached successfully"_qs : u"Файлът е прикачен успешно"_qs)
                                          : (en ? count + u" files attached successfully"_qs
                                                : u"Успешно прикачени файлове: "_qs + count),
        false);
    co_return true;
}

QCoro::Task<void> refreshTripAfterAttach(ProviderContainer& account, QString tripId)
{
    ProviderContainer* container = &account;
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    try {
        TripsRepository& repository = container->read(tripsRepositoryProvider);
        const std::optional<Trip> trip = co_await repository.fetchTrip(tripId);
        if (!trip || !accountAlive)
            co_return;
        if (container->exists(tripListProvider))
            container->read(tripListProvider).replaceTrip(*trip);
    } catch (...) {
        // The files are attached; a list that shows the work order a little longer as it was is
        // no failure of the attachment.
    }
}

} // namespace quorvane
