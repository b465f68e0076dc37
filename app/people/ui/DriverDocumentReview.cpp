/*
 * Lets the office look at scans sent by drivers and approve them or ask for new ones. The section
 * lists a work order's uploads, and a tap on a row that can be opened runs
 * openDriverDocumentReview, which puts the review panel into a document frame supplied by
 * PeopleExtensions. The frame loads the pages and reports their number to the panel, which allows
 * approval only once there are some. After a successful decision the panel closes the dialog with
 * result 1; the opener then invalidates the uploads and bumps the trips revision, and the section
 * redraws through its subscription.
 */
#include "people/ui/DriverDocumentReview.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"
#include "documents/api/DocumentProviders.h"
#include "domain/common/DomainRevisions.h"
#include "people/DriverAppProviders.h"
#include "people/api/PeopleExtensions.h"
#include "people/ui/DriverAppWidgets.h"
#include "core/ui/FontSizes.h"

#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <typeinfo>

namespace quorvane {

namespace {
namespace driverDocumentReviewTexts {
constexpr TextPair heading{"Driver documents for review", "Документи от шофьора за одобрение"};
constexpr TextPair intro{"Approve a scan to attach it to this work order.",
    "Одобрете сканирания документ, за да го прикачите към тази заявка."};
constexpr TextPair previewFailed{"Could not preview this PDF. Retry before making a decision.",
    "PDF документът не може да се прегледа. Опитайте отново, преди да вземете решение."};
constexpr TextPair noteLabel{"What should the driver fix?", "Какво трябва да коригира шофьорът?"};
constexpr TextPair noteHint{"For example: the signature is cut off or the page is blurred.",
    "Например: подписът е изрязан или страницата е размазана."};
constexpr TextPair requestNewScan{"Request new scan", "Поискай ново сканиране"};
constexpr TextPair approve{"Approve and attach", "Одобри и прикачи"};
} // namespace driverDocumentReviewTexts

// Counted in QChar units, as QString::size() does, so an emoji outside the basic plane uses two.
constexpr int kMaxNoteLength = 1000;

} // namespace

// --- section ----------------------------------------------------------------------------------

DriverDocumentsReviewSection::DriverDocumentsReviewSection(PageContext context, QString tripId, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_tripId(std::move(tripId))
{
    setObjectName(QStringLiteral("driverDocumentsReviewSection"));
    m_layout = new QVBoxLayout(this);
    // No margins of its own, so the section lines up with its surroundings.
    m_layout->setContentsMargins(0, 0, 0, 0);
    QPointer<DriverDocumentsReviewSection> self(this);
    // The rebuild comes a turn later, when the account may have ended meanwhile (a sign-out while
    // the documents are read): an ended account's providers are not read again.
    const AsyncGuard::Ticket accountAlive = m_context.account->lifetimeTicket();
    m_subscription = m_context.account->listen(workOrderDriverDocumentsProvider(m_tripId), [self, accountAlive] {
        QTimer::singleShot(0, self, [self, accountAlive] {
            if (self && accountAlive)
                self->rebuild();
        });
    });
    rebuild();
}

DriverDocumentsReviewSection::~DriverDocumentsReviewSection() = default;

// Shows only a retry button after an error, and nothing at all, not even the heading, while there
// is no list or the list is empty. Otherwise it adds the heading, the intro and one row per
// upload.
void DriverDocumentsReviewSection::rebuild()
{
    // Comes before the early returns, so that the error and empty cases don't keep the rows of an
    // earlier state.
    clearLayoutLater(m_layout);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const auto& state = m_context.account->read(workOrderDriverDocumentsProvider(m_tripId));
    if (state.hasError()) {
        auto* retry = variantButton(QStringLiteral("driverDocumentsRetry"), strings(kDriverDocumentUpdateFailed), "text", this);
        retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
        connect(retry, &QPushButton::clicked, this,
            [this] { m_context.account->invalidate(workOrderDriverDocumentsProvider(m_tripId)); });
        m_layout->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    const auto* uploads = state.valueOrNull();
    if (!uploads || uploads->isEmpty())
        return;
    auto* heading = plainTextLabel(strings(driverDocumentReviewTexts::heading), this);
    heading->setObjectName(QStringLiteral("driverDocumentsHeading"));
    QFont font = heading->font();
    font.setBold(true);
    font = scaledBy(font, 1.1);
    heading->setFont(font);
    m_layout->addWidget(heading);
    auto* intro = plainTextLabel(strings(driverDocumentReviewTexts::intro), this);
    intro->setObjectName(QStringLiteral("driverDocumentsIntro"));
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    m_layout->addWidget(intro);
    for (const DriverDocumentUpload& upload : *uploads)
        m_layout->addWidget(row(upload, this));
}

// One decision, canOpen(), settles how the row behaves. Without it `open` stays empty, and the
// frame then has no hand cursor, no tap and no chevron. The handler keeps a copy of the upload, as
// the provider's list may be replaced while the row is on screen.
QWidget* DriverDocumentsReviewSection::row(const DriverDocumentUpload& upload, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QPointer<DriverDocumentsReviewSection> self(this);
    std::function<void()> open;
    if (upload.canOpen()) {
        open = [self, upload] {
            if (!self)
                return;
            startOwnedTask(self.data(), QStringLiteral("openDriverDocumentReview"), [self, upload] {
                return openDriverDocumentReview(self, self->m_context, self->m_tripId, upload);
            });
        };
    }
    // Passed as a copy and not moved, because `open` is tested again below for the chevron.
    auto* row = new TappableFrame(open, parent);
    row->setObjectName(QStringLiteral("driverDocumentRow"));
    row->setProperty("uploadId", upload.id);
    row->setStyleSheet(QStringLiteral("QFrame#driverDocumentRow { border: 1px solid %1; border-radius: 8px; }")
                           .arg(cssColor(theme.scheme.outlineVariant)));
    auto* layout = new QHBoxLayout(row);
    auto* icon = plainTextLabel(row);
    icon->setPixmap(materialIconOf(materialIcon::description, theme.scheme.primary, 24).pixmap(24, 24));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    // A kind "cmr" is shown in capitals, as "CMR · " and the worker's name. The text is set to
    // plain format because it contains a name from the data.
    auto* title = new QLabel(upload.documentKind.toUpper() + QStringLiteral(" · ") + upload.workerName, row);
    title->setObjectName(QStringLiteral("driverDocumentRowTitle"));
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    const QString subtitle = driverDocumentSubtitle(upload, strings.language());
    if (!subtitle.isEmpty()) {
        auto* line = new QLabel(subtitle, row);
        line->setObjectName(QStringLiteral("driverDocumentRowSubtitle"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        texts->addWidget(line);
    }
    layout->addLayout(texts, 1);
    if (open) {
        auto* chevron = plainTextLabel(row);
        chevron->setObjectName(QStringLiteral("driverDocumentRowChevron"));
        chevron->setPixmap(materialIconOf(materialIcon::chevronRight, theme.scheme.onSurfaceVariant, 24).pixmap(24, 24));
        layout->addWidget(chevron);
    }
    return row;
}

void DriverDocumentsReviewSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts, icons and colours are fixed when the rows are made, so a change of look makes the
    // rows again from the list already held by the provider.
    rebuildOnLookChange(this, event, m_rebuildPending, [this] { rebuild(); });
}

// --- review panel -----------------------------------------------------------------------------

DriverDocumentReviewPanel::DriverDocumentReviewPanel(DriverDocumentUpload upload, DriverDocumentsRepository& repository,
    DriverDocumentFrame* frame)
    : QFrame(frame->dialog()), m_upload(std::move(upload)), m_repository(repository), m_frame(frame)
{
    // The panel is a child of the frame's dialog and goes with it. It keeps the repository by
    // reference and the frame as a plain pointer, so both must live as long as the panel does.
    setObjectName(QStringLiteral("driverDocumentReviewPanel"));
    const AppStrings& strings = AppStrings::of(frame->dialog());
    const AppTheme& theme = themeOf(frame->dialog());
    auto* layout = new QVBoxLayout(this);
    m_errorLabel = plainTextLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("driverDocumentReviewError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    layout->addWidget(m_errorLabel);
    m_noteBox = new QWidget(this);
    auto* note = new QVBoxLayout(m_noteBox);
    note->setContentsMargins(0, 0, 0, 0);
    m_noteLabel = plainTextLabel(strings(driverDocumentReviewTexts::noteLabel), m_noteBox);
    note->addWidget(m_noteLabel);
    m_note = new QPlainTextEdit(m_noteBox);
    m_note->setObjectName(QStringLiteral("driverDocumentReviewNote"));
    m_note->setPlaceholderText(strings(driverDocumentReviewTexts::noteHint));
    // The note box grows from one to three lines, with 12 px to spare: a line spacing of 16 px
    // gives 28 to 60 px.
    const int line = m_note->fontMetrics().lineSpacing();
    m_note->setMinimumHeight(line + 12);
    m_note->setMaximumHeight(line * 3 + 12);
    note->addWidget(m_note);
    layout->addWidget(m_noteBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_switch = variantButton(QStringLiteral("driverDocumentReviewSwitch"), QString(), "text", this);
    m_submit = variantButton(QStringLiteral("driverDocumentReviewSubmit"), QString(), "filled", this);
    buttons->addWidget(m_switch);
    buttons->addWidget(m_submit);
    layout->addLayout(buttons);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_note->toPlainText();
        // QPlainTextEdit has no length limit of its own, so longer text is cut after the change:
        // pasting 30 characters at the end of 990 gives 1020, and the first 1000 stay.
        if (text.size() > kMaxNoteLength) {
            // Without the block, setPlainText() would send textChanged again and run this handler
            // inside itself. It also puts the cursor at the start, hence the move to the end.
            const QSignalBlocker block(m_note);
            m_note->setPlainText(text.left(kMaxNoteLength));
            m_note->moveCursor(QTextCursor::End);
        }
        refresh();
    });
    connect(m_switch, &QPushButton::clicked, this, [this] {
        // Back to approval keeps the typed note; it is not sent with an approval.
        m_rejecting = !m_rejecting;
        refresh();
    });
    connect(m_submit, &QPushButton::clicked, this, [this] {
        // The choice is read at the click and passed on, so the request is tied to the mode the
        // user saw.
        const bool approve = !m_rejecting;
        startOwnedTask(this, QStringLiteral("driverDocumentReview"), [this, approve] { return submit(approve); });
    });
    refresh();
}

DriverDocumentReviewPanel::~DriverDocumentReviewPanel() = default;

// Called when the frame has finished loading. A count of 0 keeps approval disabled, while asking
// for a new scan remains possible.
void DriverDocumentReviewPanel::setPageCount(int pages)
{
    m_pages = pages;
    refresh();
}

// Works out everything visible from m_error, m_rejecting, m_submitting and m_pages. Code that
// changes one of these must call it afterwards, or the buttons and the frame's busy state no
// longer match.
void DriverDocumentReviewPanel::refresh()
{
    const AppStrings& strings = AppStrings::of(m_frame->dialog());
    m_noteLabel->setText(strings(driverDocumentReviewTexts::noteLabel));
    m_note->setPlaceholderText(strings(driverDocumentReviewTexts::noteHint));
    m_errorLabel->setText(m_error ? strings(*m_error) : QString());
    m_errorLabel->setVisible(m_error.has_value());
    m_noteBox->setVisible(m_rejecting);
    m_note->setEnabled(!m_submitting);
    // The same words move between the buttons. While approving, this one reads "Request new scan"
    // and the other "Approve and attach"; while rejecting, this one is the cancel button and the
    // other reads "Request new scan".
    m_switch->setText(strings(m_rejecting ? commonTexts::cancel : driverDocumentReviewTexts::requestNewScan));
    m_switch->setEnabled(!m_submitting);
    m_submit->setText(m_submitting ? QStringLiteral("…") : strings(m_rejecting ? driverDocumentReviewTexts::requestNewScan : driverDocumentReviewTexts::approve));
    // Rejecting needs a note that is more than spaces, as "   " trims to nothing. Approving needs
    // at least one loaded page, so a scan whose preview failed can't be approved from here.
    const bool ready = m_rejecting ? !m_note->toPlainText().trimmed().isEmpty() : m_pages > 0;
    m_submit->setEnabled(!m_submitting && ready);
    m_frame->setBusy(m_submitting);
}

// Sends the decision once and closes the dialog only if the server accepted it. After a failure
// the dialog stays open with the message and the typed note, so the user can try again.
QCoro::Task<void> DriverDocumentReviewPanel::submit(bool approve)
{
    const QString note = m_note->toPlainText().trimmed();
    // Repeats the button's conditions for direct calls. m_submitting is set before the first wait,
    // so a second call during the request returns here.
    if (m_submitting || (!approve && note.isEmpty()))
        co_return;
    QPointer<DriverDocumentReviewPanel> self(this);
    m_submitting = true;
    m_error.reset();
    refresh();
    // A note typed before going back to approval is still in the box, so it is left out explicitly
    // here.
    const std::optional<QString> sent = approve ? std::nullopt : std::optional<QString>(note);
    bool done = false;
    try {
        // Recovered scans have their own review call; the id is passed to the one that fits the
        // upload.
        auto task = m_upload.isRecovery ? m_repository.reviewDriverScanRecovery(m_upload.id, approve, sent)
                                        : m_repository.reviewDriverDocument(m_upload.id, approve, sent);
        co_await std::move(task);
        done = true;
    } catch (const std::exception& error) {
        // Only the exception's type goes to the log, not its message.
        qDebug().noquote() << "Driver document review failed: " + QString::fromLatin1(typeid(error).name());
    } catch (...) {
        qDebug().noquote() << "Driver document review failed: unknown";
    }
    // The dialog may have been closed during the request and the panel deleted with it, so no
    // member may be used before this check.
    if (!self)
        co_return;
    m_submitting = false;
    if (done) {
        // Lifts the frame's busy state before the dialog is asked to close.
        refresh();
        // openDriverDocumentReview compares the result with this 1, so the two values must change
        // together.
        m_frame->dialog()->done(1);
        co_return;
    }
    m_error = kDriverDocumentUpdateFailed;
    refresh();
}

void DriverDocumentReviewPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

// --- opening ----------------------------------------------------------------------------------

QCoro::Task<void> openDriverDocumentReview(QWidget* context, PageContext people, QString tripId,
    DriverDocumentUpload upload)
{
    if (!context)
        co_return;
    // The widget that asked for the review may be destroyed while the dialog is open; this pointer
    // then turns null and is checked after the wait.
    QPointer<QWidget> guard(context);
    ProviderContainer& account = *people.account;
    const QString companyId = account.read(profileCompanyIdProvider).value_or(QString());
    CompanyDocumentStorage* storage = &account.read(companyDocumentStorageProvider);
    DriverDocumentHooks hooks;
    // The bucket and path come from the reply: only the driver buckets in the company's folder.
    hooks.download = [upload, companyId, storage](QString) -> QCoro::Task<QByteArray> {
        // The argument is ignored, as the location is worked out from the upload and the company.
        // The captures belong to the lambda object and not to the coroutine, so all of them are
        // used before the first suspension; using one after it would need the hooks to be still
        // alive.
        const DocumentLocation location = driverScanLocation(upload, companyId);
        co_return co_await storage->downloadDocument(location.toReference());
    };
    hooks.failureText = driverDocumentReviewTexts::previewFailed;
    const std::shared_ptr<PeopleExtensions> workOrders = account.read(peopleExtensionsPoint);
    // The frame comes from this extension, so without it the tap opens nothing.
    if (!workOrders)
        co_return;
    DriverDocumentFrame* frame = workOrders->driverDocumentFrame(DriverDocument{upload.fileName, upload.bucket, upload.objectPath}, companyId,
        std::move(hooks), context->window());
    QDialog* dialog = frame->dialog();
    // After the dialog closes, neither it, the frame nor the panel may be used; the code after the
    // wait relies only on the result, the guard, the account and the trip id.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (const auto notice = recoveryNotice(upload)) {
        auto* label = plainTextLabel(AppStrings::of(context)(*notice), dialog);
        label->setObjectName(QStringLiteral("driverDocumentReviewNotice"));
        label->setWordWrap(true);
        frame->addAbovePages(label);
    }
    auto* panel = new DriverDocumentReviewPanel(upload, account.read(driverDocumentsRepositoryProvider), frame);
    frame->addFooter(panel);
    QPointer<DriverDocumentReviewPanel> panelGuard(panel);
    // Loading can finish after the panel is gone, so the callback holds a guarded pointer and then
    // does nothing.
    frame->setLoadFinished([panelGuard](int pages) {
        if (panelGuard)
            panelGuard->setPageCount(pages);
    });
    frame->fitTo(context->window()->size());
    // Started without waiting, so the dialog opens while the pages are still being read. Waiting
    // here would hold it back until the whole document had loaded.
    startOwnedTask(dialog, QStringLiteral("driverDocumentPages"), [frame] { return frame->load(); });
    const int result = co_await openAndAwait(dialog);
    // Closing the dialog without a decision gives another result, such as 0 from reject(), and
    // then nothing has to be read again.
    if (result != 1 || !guard)
        co_return;
    // Result 1 covers both decisions, so both refresh the uploads. The trips revision is bumped as
    // well because an approval attaches the scan to the work order.
    account.invalidate(workOrderDriverDocumentsProvider(tripId));
    bumpRevision(account, tripsRevisionProvider);
}

} // namespace quorvane
