/*
 * Runs one driver-instructions request as a coroutine, from rereading the work order to the
 * closing message. The screen supplies the choice, the service and the dialogs; depending on the
 * choice, the flow generates, stores and shares the PDFs, or copies plain text to the clipboard.
 * Text helpers above the coroutine build the share request and translate its outcome into a
 * message. Exceptions from any step end in one place after the try block, which closes an open
 * progress note and reports the error.
 */
#include "work_orders/pdf/DriverInstructionsActions.h"

#include "core/runtime/FailureText.h"

namespace quorvane {

namespace {

constexpr TextPair kPreparingPdfs{"Preparing Bulgarian and English PDFs...", "Подготовка на PDF файловете на български и английски..."};
constexpr TextPair kSharingCancelled{"Driver PDFs saved. Sharing was cancelled.", "PDF файловете за шофьора са запазени. Споделянето е отменено."};
constexpr TextPair kSharingUnavailable{"Driver PDFs were saved and can be opened from Attachments.",
    "PDF файловете за шофьора са запазени и могат да се отворят от прикачените файлове."};
constexpr TextPair kWrittenToFolder{"Driver PDFs saved. Written to the folder: ", "PDF файловете за шофьора са запазени. Записани в папката: "};
constexpr TextPair kNotWritten{". Could not be written: ", ". Не можаха да бъдат записани: "};
constexpr TextPair kPdfsReady{"Driver PDFs generated and ready to send.", "PDF файловете за шофьора са генерирани и готови за изпращане."};
constexpr TextPair kBothCopied{"Bulgarian and English driver text copied", "Текстът на български и английски е копиран"};
constexpr TextPair kTextCopied{"Driver text copied to clipboard", "Текстът за шофьора е копиран"};
constexpr TextPair kCouldNotPrepare{"Could not prepare driver instructions: ", "Инструкциите за шофьора не могат да бъдат подготвени: "};

DriverShareRequest shareRequest(DriverInstructionPdfs pdfs, const QString& number, Language language)
{
    const bool en = language == Language::english;
    return DriverShareRequest{std::move(pdfs),
        en ? u"Driver instructions for work order "_qs + number : u"Инструкции за шофьора за заявка "_qs + number,
        en ? u"Work order "_qs + number + u" - driver instructions"_qs : u"Заявка "_qs + number + u" - инструкции за шофьора"_qs,
        en ? u"Driver instructions "_qs + number : u"Инструкции за шофьора "_qs + number};
}

// A partial share is the only outcome flagged as an error. After a dismissed or unavailable share
// the PDFs are already stored, so those messages are plain notices.
void showShareOutcome(DriverInstructionsScreen& screen, const DriverShareOutcome& shared, Language language)
{
    switch (shared.result) {
    case DriverShareResult::dismissed:
        screen.showMessage(kSharingCancelled.pick(language), false);
        return;
    case DriverShareResult::unavailable:
        screen.showMessage(kSharingUnavailable.pick(language), false);
        return;
    case DriverShareResult::partlyShared:
        screen.showMessage(kWrittenToFolder.pick(language) + shared.written.join(u", "_qs) + kNotWritten.pick(language)
                + shared.failed.join(u", "_qs) + u'.',
            true);
        return;
    case DriverShareResult::shared:
        break;
    }
    screen.showMessage(kPdfsReady.pick(language), false);
}

} // namespace

// The screen is held by reference across the waits, so it must outlive the coroutine even when it
// is no longer mounted. The work order is taken by value, which keeps it valid between
// suspensions.
QCoro::Task<std::optional<Trip>> runDriverInstructionsAction(Trip trip, Language language, DriverInstructionsScreen& screen)
{
    bool progressOpen = false;
    std::exception_ptr failure;
    try {
        // When the reread finds nothing, the flow goes on with the work order passed in.
        if (std::optional<Trip> fresh = co_await screen.reloadTrip(trip.id))
            trip = std::move(*fresh);
        // The screen can go away during a wait, so mounted() is asked again before the next dialog
        // or message.
        if (!screen.mounted())
            co_return trip;
        const std::optional<DriverInstructionsAction> action = co_await screen.chooseAction();
        if (!action || !screen.mounted())
            co_return trip;
        DriverInstructionsService service = co_await screen.service();
        if (!screen.mounted())
            co_return trip;
        if (*action == DriverInstructionsAction::sharePdfs) {
            screen.showProgress(kPreparingPdfs.pick(language));
            progressOpen = true;
            DriverInstructionsResult result = co_await service.generateAndStore(trip);
            // Done without asking mounted(): the PDFs are stored by now, and the loaded lists
            // should get the updated work order even if the screen has closed.
            screen.replaceTrip(result.trip);
            // Cleared before closing, so that an exception from here on, such as a failed share,
            // does not close the progress note a second time.
            progressOpen = false;
            screen.closeProgress();
            const DriverShareOutcome shared = co_await screen.share(shareRequest(result.pdfs, result.trip.tripNumber, language));
            if (screen.mounted())
                showShareOutcome(screen, shared, language);
            co_return result.trip;
        }
        const QString bulgarian = service.plainText(trip, u"bg"_qs);
        const QString english = service.plainText(trip, u"en"_qs);
        // Sharing has returned above, so the last branch is copyBoth: Bulgarian first, then a line
        // of 20 hyphens between blank lines, then English.
        const QString text = *action == DriverInstructionsAction::copyBulgarian ? bulgarian
            : *action == DriverInstructionsAction::copyEnglish                  ? english
                                                                                : bulgarian + u"\n\n"_qs + QString(20, u'-') + u"\n\n"_qs + english;
        screen.copyToClipboard(text);
        if (screen.mounted())
            screen.showMessage((*action == DriverInstructionsAction::copyBoth ? kBothCopied : kTextCopied).pick(language), false);
        co_return trip;
    } catch (...) {
        failure = std::current_exception();
    }
    // Still set only when generating, storing or replacing the work order threw.
    if (progressOpen)
        screen.closeProgress();
    if (screen.mounted())
        screen.showMessage(kCouldNotPrepare.pick(language) + failureText(failure), true);
    co_return std::nullopt;
}

} // namespace quorvane
