/*
 * Runs the save-and-generate sequence and the printing of a note, with one template serving both
 * credit and debit notes. A save run loads the profile, asks about missing details, creates the
 * note if it is new, renders the PDF, stores both together and then opens the result. Every wait
 * may outlast the screen, so visibility is asked again before something is shown. The actions
 * object must outlive its runs, because they use its services after waits and record the last
 * stored note in it.
 */
#include "finance/notes/NotePdfActions.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/CommonTexts.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <type_traits>

namespace quorvane {

namespace {

constexpr TextPair kCreditDone{"Credit note saved and PDF generated successfully!",
    "Кредитното известие е запазено и PDF е генериран успешно!"};
constexpr TextPair kDebitDone{"Debit note saved and PDF generated successfully!",
    "Дебитното известие е запазено и PDF е генериран успешно!"};

// Closes the run's progress dialog on every way out.
struct ProgressCloser {
    std::function<void()> close;
    ~ProgressCloser()
    {
        // Calling an empty std::function throws, and a throw out of a destructor ends the program.
        if (close)
            close();
    }
};

} // namespace

QString notePdfSuccessText(NoteKind kind, Language language)
{
    return (kind == NoteKind::credit ? kCreditDone : kDebitDone).pick(language);
}

template <typename Note>
void NotePdfActions<Note>::progress(const TextPair& message)
{
    m_services.screen->showProgress(message.pick(m_services.screen->language()));
}

template <typename Note>
NotesRepository<Note>& NotePdfActions<Note>::repository()
{
    // The two accessors return unrelated repository types, so the choice must be made at compile
    // time: the branch for the other note kind would not convert to this return type.
    if constexpr (std::is_same_v<Note, CreditNote>)
        return m_services.account->credits();
    else
        return m_services.account->debits();
}

template <typename Note>
QCoro::Task<std::optional<CompanyProfile>> NotePdfActions<Note>::loadProfile()
{
    // Any failure while loading counts as no profile.
    try {
        auto loading = m_services.account->loadProfile();
        std::optional<CompanyProfile> profile = co_await std::move(loading);
        co_return profile;
    } catch (...) {
        // The cause is dropped here; saveAndGenerate answers the missing profile with a message,
        // printCopies with a StateError.
        co_return std::nullopt;
    }
}

template <typename Note>
QCoro::Task<std::optional<Note>> NotePdfActions<Note>::saveAndGenerate(Note built, bool storedHasId)
{
    constexpr bool credit = std::is_same_v<Note, CreditNote>;
    constexpr NoteKind kind = credit ? NoteKind::credit : NoteKind::debit;
    NotePdfScreen& screen = *m_services.screen;
    // This copy keeps the screen alive in the coroutine, so the reference above stays valid
    // through every wait.
    const std::shared_ptr<NotePdfScreen> keptScreen = m_services.screen;
    const auto shown = [&screen] { return screen.isShown(); };
    // The run also closes the dialog itself at several points, so closeProgress is called again
    // here with no dialog open and must accept that.
    ProgressCloser closer{[keptScreen] { keptScreen->closeProgress(); }};
    const Language language = screen.language();

    progress(commonTexts::generating);
    // Tasks are named before the wait: GCC 12 destroys the temporaries of an awaited expression
    // twice.
    auto loading = loadProfile();
    const std::optional<CompanyProfile> profile = co_await std::move(loading);
    if (!profile) {
        // Closed by hand because the closer acts only when the run ends, which would be after the
        // message is shown.
        screen.closeProgress();
        if (shown())
            screen.showMessage(credit ? NoteSnackKind::warning : NoteSnackKind::error, financeSharedTexts::companyProfileNotFound.pick(language));
        co_return std::nullopt;
    }
    screen.closeProgress();
    auto asking = screen.ensureDetails(*profile, documentCounterparty(built));
    const bool goOn = co_await std::move(asking);
    // Nothing has been stored up to this point, so stopping here or just below leaves the
    // repository and the last saved note as they were.
    if (!goOn)
        co_return std::nullopt;
    if (!shown())
        co_return std::nullopt;

    progress(commonTexts::generating);
    auto reading = m_services.account->preferences();
    const NotePdfPreferences prefs = co_await std::move(reading);
    // The local name hides the method within its own initializer, hence the explicit this.
    NotesRepository<Note>& repository = this->repository();
    // A draft is sent once its PDF exists; any other status stays.
    if (built.status == DocumentStatus::draft)
        built.status = DocumentStatus::sent;
    // Copied after the status change, so a stored draft is also saved as sent, and before built
    // may be moved away below.
    Note toRender = built;
    // Creating needs both conditions: a note without an id is still not created again when the
    // editor stands for a stored one.
    if (!built.id && !storedHasId) {
        // The lambda is no coroutine itself: it picks the function, returns its task and is
        // finished before the wait, so its reference captures are not used later.
        QCoro::Task<Note> preparing = [&] {
            if constexpr (credit)
                return prepareCreditNoteNumber(static_cast<CreditNotesRepository&>(repository), std::move(built));
            else
                return prepareDebitNoteNumber(static_cast<DebitNotesRepository&>(repository), std::move(built));
        }();
        Note prepared = co_await std::move(preparing);
        auto creating = repository.create(std::move(prepared), prefs.lastUsedNumber, std::nullopt, prefs.numberingMode);
        toRender = co_await std::move(creating);
        // Recorded before rendering, so if rendering or saving throws, the editor still finds the
        // created note with its number and a retry does not create a second one.
        m_lastSaved = toRender;
    }

    // Takes a copy of the note, since toRender itself is moved into save afterwards.
    NotePdfRenderInput<Note> input{.note = toRender,
        .profile = *profile,
        .language = prefs.language,
        .showAmountInWords = prefs.showAmountInWords,
        .showPaymentTerms = prefs.showPaymentTerms};
    QCoro::Task<QByteArray> rendering = [&] {
        if constexpr (credit)
            return renderCreditNotePdfBytes(m_services.account->renderer(), std::move(input));
        else
            return renderDebitNotePdfBytes(m_services.account->renderer(), std::move(input));
    }();
    QByteArray bytes = co_await std::move(rendering);
    auto storing = repository.save(std::move(toRender), std::move(bytes));
    Note saved = co_await std::move(storing);
    m_lastSaved = saved;
    m_services.account->refreshViews(kind);
    screen.closeProgress();

    // A missing or blank address skips the opening, but the success message is still shown and the
    // saved note returned.
    const QString fileUrl = saved.fileUrl.value_or(QString());
    if (shown() && !fileUrl.trimmed().isEmpty()) {
        progress(commonTexts::opening);
        auto opening = screen.openStoredPdf(fileUrl);
        co_await std::move(opening);
        screen.closeProgress();
    }
    if (shown())
        screen.showMessage(NoteSnackKind::success, notePdfSuccessText(kind, language));
    co_return saved;
}

QString notePrintJobName(NoteKind kind, const QString& number, bool copy)
{
    return (kind == NoteKind::credit ? QStringLiteral("Credit Note ") : QStringLiteral("Debit Note ")) + number
        + (copy ? QStringLiteral(" - Copy") : QStringLiteral(" - Original"));
}

template <typename Note>
QCoro::Task<void> NotePdfActions<Note>::printCopies(Note note, bool copy, bool original)
{
    constexpr bool credit = std::is_same_v<Note, CreditNote>;
    // Checked first, so a call without a choice fails before the profile is loaded or a question
    // asked.
    if (!copy && !original)
        throw ArgumentError(QStringLiteral("At least one print option must be selected"));
    auto loading = loadProfile();
    const std::optional<CompanyProfile> profile = co_await std::move(loading);
    if (!profile)
        throw StateError(QStringLiteral("Company profile not found"));
    auto asking = m_services.screen->ensureDetails(*profile, documentCounterparty(note));
    const bool goOn = co_await std::move(asking);
    if (!goOn)
        co_return;
    auto reading = m_services.account->preferences();
    const NotePdfPreferences prefs = co_await std::move(reading);
    QString number;
    if constexpr (credit)
        number = note.creditNoteNumber;
    else
        number = note.debitNoteNumber;
    // The pass for false is the original, the pass for true the copy. With copy set and original
    // not, the first pass is skipped and the second prints.
    for (const bool asCopy : {false, true}) {
        if (asCopy ? !copy : !original)
            continue;
        // Each pass marks its own copy of the note, so the caller's isCopy value and the other
        // pass play no part.
        Note marked = note;
        marked.isCopy = asCopy;
        NotePdfRenderInput<Note> input{.note = std::move(marked),
            .profile = *profile,
            .language = prefs.language,
            .showAmountInWords = prefs.showAmountInWords,
            .showPaymentTerms = prefs.showPaymentTerms};
        // The job holds a plain pointer, so the renderer must live until the bytes are made; the
        // input is held by value and copied for each rendering, so the function can be called more
        // than once.
        NotePdfRenderer* renderer = &m_services.account->renderer();
        // The bytes are made only when the job is printed.
        std::function<QCoro::Task<QByteArray>()> pdf = [renderer, input]() -> QCoro::Task<QByteArray> {
            QCoro::Task<QByteArray> rendering = [&] {
                if constexpr (credit)
                    return renderCreditNotePdfBytes(*renderer, input);
                else
                    return renderDebitNotePdfBytes(*renderer, input);
            }();
            co_return co_await std::move(rendering);
        };
        auto printing = printPdfDocument(*m_services.account->printService(),
            notePrintJobName(credit ? NoteKind::credit : NoteKind::debit, number, asCopy), std::move(pdf));
        // Waiting here means the copy's job is not started until the original's print task has
        // finished, and an error in the original stops the copy.
        co_await std::move(printing);
    }
}

// The header declares these instantiations extern, so they must exist here; another note type
// would need a line in both places.
template class NotePdfActions<CreditNote>;
template class NotePdfActions<DebitNote>;

} // namespace quorvane
