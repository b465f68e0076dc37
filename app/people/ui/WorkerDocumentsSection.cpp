/*
 * Shows a worker's documents as a card and carries out the uploads and deletions asked for on it.
 * The loader listens to the worker's document provider, builds the card on the first rebuild and
 * afterwards only hands it new lists. The card runs the dialogs and calls back through its
 * Actions, so it touches no repository itself. After a successful change the loader invalidates
 * the provider, and the fresh list returns through the same listener. Both sides suspend in
 * coroutines, so what they need after a wait is copied or guarded by a QPointer or a ticket.
 */
#include "people/ui/WorkerDocumentsSection.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/DateSelection.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PickersAndTiles.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "documents/api/AttachFilesDialog.h"
#include "documents/api/DocumentProviders.h"
#include "domain/catalogue/DomainErrors.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/StoredDocumentFiles.h"
#include "people/ui/WorkerDocumentUploadDialog.h"
#include "people/ui/WorkerDocumentsSectionParts.h"
#include "people/ui/WorkerStatusPieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using workerDocumentsSectionParts::dayText;


// The custom type leaves the switch and shares the final return with any value that has no case,
// so a type added to the enum lands under "Other Documents" until it gets a case here.
std::pair<TextPair, char16_t> groupLook(WorkerDocumentType type)
{
    switch (type) {
    case WorkerDocumentType::drivingLicense: return {workerDocumentsSectionTexts::drivingGroup, materialIcon::badge};
    case WorkerDocumentType::idDocument: return {workerDocumentsSectionTexts::idGroup, materialIcon::permIdentity};
    case WorkerDocumentType::medicalCertificate: return {workerDocumentsSectionTexts::medicalGroup, materialIcon::healthAndSafety};
    case WorkerDocumentType::workPermit: return {workerDocumentsSectionTexts::permitGroup, materialIcon::assignmentInd};
    case WorkerDocumentType::custom: break;
    }
    return {workerDocumentsSectionTexts::otherGroup, materialIcon::description};
}

} // namespace

// Builds the parts that never change, the heading and the upload button, and leaves the list to
// setDocuments. That call comes last because it adds its body to the layout installed here.
WorkerDocumentsSection::WorkerDocumentsSection(QList<WorkerDocument> documents, QDate today, Actions actions,
    QWidget* parent)
    : QFrame(parent), m_actions(std::move(actions)), m_today(today)
{
    setObjectName(QStringLiteral("workerDocumentsSection"));
    setProperty("card", true);
    setFrameShape(QFrame::StyledPanel);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* folder = new MaterialIconLabel(materialIcon::folder, 22, this);
    folder->setColor(theme.scheme.primary);
    header->addWidget(folder);
    auto* title = plainTextLabel(strings(commonTexts::documents), this);
    title->setFont(theme.font(TextStyleRole::titleMedium));
    header->addWidget(title, 1);
    auto* uploadButton = variantButton(QStringLiteral("documentUploadButton"), strings(workerDocumentsSectionTexts::upload), "filled", this);
    uploadButton->setIcon(materialIconOf(materialIcon::fileUpload, theme.scheme.onPrimary, 18));
    header->addWidget(uploadButton);
    layout->addLayout(header);
    layout->addWidget(horizontalRule(this));
    // The click only starts the coroutine; startUpload continues across several dialogs, with this
    // card as the owner of the task.
    connect(uploadButton, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("workerDocumentUpload"), [this] { return startUpload(); });
    });
    setDocuments(std::move(documents));
}

// Replaces the whole list area on each call instead of comparing old and new rows. Expiry is
// judged by m_today, which stays the day given at construction, however often the list changes.
void WorkerDocumentsSection::setDocuments(QList<WorkerDocument> documents)
{
    // The card itself stays (an upload or a question it started runs on); only its list is new.
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QDate today = m_today;
    m_documents = documents;
    // deleteLater acts only once control is back in the event loop, so the old body is hidden
    // first. Otherwise both bodies would take up space in the layout until then.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("workerDocumentsBody"));
    // The cast relies on the constructor having installed a QVBoxLayout. The new body goes to the
    // end, below the heading and the rule.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(m_body);
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* host = m_body;

    const QColor muted = theme.palette.neutral500;
    // An empty list shows the icon and two lines of text and returns early, so there are no chips
    // reading zero and no groups.
    if (documents.isEmpty()) {
        auto* empty = new QVBoxLayout;
        auto* icon = new MaterialIconLabel(materialIcon::folderOff, 48, host);
        icon->setColor(muted);
        empty->addWidget(icon, 0, Qt::AlignHCenter);
        for (const auto& [text, name] : {std::pair{commonTexts::noDocumentsYet, "documentsEmpty"}, std::pair{workerDocumentsSectionTexts::noDocumentsHint, ""}}) {
            auto* label = plainTextLabel(strings(text), host);
            label->setObjectName(QString::fromLatin1(name));
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
            empty->addWidget(label);
        }
        layout->addLayout(empty);
        return;
    }

    // The counts use the same list and the same day as the cards below, so chips and badges are
    // judged from the same input.
    const WorkerDocumentSummary summary = summarizeWorkerDocuments(documents, today);
    auto* chips = new QHBoxLayout;
    auto* expiredChip = new CountChip(strings(workerDocumentsSectionTexts::expired), summary.expired, theme.scheme.error, summary.expired > 0, host);
    expiredChip->setObjectName(QStringLiteral("documentsExpiredChip"));
    auto* soonChip = new CountChip(strings(workerDocumentsSectionTexts::expiringSoon), summary.expiringSoon, theme.palette.warning,
        summary.expiringSoon > 0, host);
    soonChip->setObjectName(QStringLiteral("documentsExpiringChip"));
    // The two chips before this one pass true as soon as their count is above zero; this one
    // passes false whatever its count, since valid documents call for no attention.
    auto* validChip = new CountChip(strings(workerDocumentsSectionTexts::valid), summary.valid, theme.palette.neutral600, false, host);
    validChip->setObjectName(QStringLiteral("documentsValidChip"));
    chips->addWidget(expiredChip);
    chips->addWidget(soonChip);
    chips->addWidget(validChip);
    chips->addStretch(1);
    layout->addLayout(chips);

    for (const WorkerDocumentGroup& group : groupWorkerDocuments(documents, today)) {
        auto* box = new QFrame(host);
        box->setObjectName(QStringLiteral("documentGroup_") + enumName(group.type));
        // The "#name" selector limits the border to this box. A bare declaration would also apply
        // to the frames and labels inside it. The object name must therefore be set before the
        // style is composed.
        box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 8px; }")
                               .arg(box->objectName(), cssColor(theme.scheme.outlineVariant)));
        auto* boxLayout = new QVBoxLayout(box);
        const auto [heading, glyph] = groupLook(group.type);
        auto* headingRow = new QHBoxLayout;
        auto* icon = new MaterialIconLabel(glyph, 20, box);
        icon->setColor(theme.scheme.primary);
        headingRow->addWidget(icon);
        auto* headingLabel = plainTextLabel(strings(heading), box);
        QFont bold = headingLabel->font();
        bold.setBold(true);
        headingLabel->setFont(bold);
        headingRow->addWidget(headingLabel, 1);
        boxLayout->addLayout(headingRow);
        for (const WorkerDocument& document : group.documents) {
            auto* card = new QFrame(box);
            card->setObjectName(QStringLiteral("workerDocumentCard"));
            card->setProperty("documentId", document.id);
            auto* cardLayout = new QVBoxLayout(card);
            cardLayout->setContentsMargins(4, 4, 4, 4);
            // The tile takes both objects by reference, so it is built only when neither pointer
            // is null. Without them the card holds just the expiry line, if there is one.
            if (m_actions.files && m_actions.opener) {
                // The shared stored-document card: Open and a tap on it open the file. It names the
                // stored object as its reference does, not the file's name as picked.
                auto* tile = new DocumentTile(document.fileUrl, workerDocumentTitle(document, AppStrings::of(this).language()), {}, *m_actions.files, *m_actions.opener,
                    [this, document] {
                        // The document is captured by value: the click comes long after this loop
                        // has ended, and the list it was read from may have been replaced by then.
                        startOwnedTask(this, QStringLiteral("workerDocumentDelete"), [this, document] { return askToDelete(document); });
                    },
                    card);
                // The worker card's own names for the tile's title and delete button.
                if (auto* title = tile->findChild<QLabel*>(QStringLiteral("documentTileTitle")))
                    title->setObjectName(QStringLiteral("workerDocumentTitle"));
                if (auto* remove = tile->findChild<QToolButton*>(QStringLiteral("documentTileDelete")))
                    remove->setObjectName(QStringLiteral("workerDocumentDelete"));
                cardLayout->addWidget(tile);
            }
            // A document without an expiry date gets no line at all.
            if (document.expiryDate) {
                const bool isOld = isExpired(document, today);
                const bool isSoon = isExpiringSoon(document, today);
                // Expired is tested before expiring soon, so it decides the colour if both were
                // true. The badge text below follows the same order.
                const QColor color = isOld ? theme.scheme.error : isSoon ? theme.scheme.tertiary : muted;
                auto* line = new QHBoxLayout;
                auto* calendar = new MaterialIconLabel(materialIcon::event, 16, card);
                calendar->setColor(color);
                line->addWidget(calendar);
                // A UTC expiry is read as a UTC day, so the time zone of the machine cannot shift
                // it. Midnight UTC on 1 December is still 30 November at UTC-5, yet the card shows
                // 1 December. Other values keep the date as written.
                const QDateTime written = document.expiryDate->toDateTime();
                const QDate day = document.expiryDate->isUtc() ? written.toUTC().date() : written.date();
                auto* expiresLabel = plainTextLabel(strings(commonTexts::expires) + dayText(day, strings.language()), card);
                expiresLabel->setObjectName(QStringLiteral("workerDocumentExpiry"));
                expiresLabel->setStyleSheet(QStringLiteral("color: %1; %2").arg(cssColor(color),
                    isOld || isSoon ? QStringLiteral("font-weight: bold;") : QString()));
                line->addWidget(expiresLabel);
                if (isOld || isSoon) {
                    auto* badge = plainTextLabel(strings(isOld ? workerDocumentsSectionTexts::expired : workerDocumentsSectionTexts::expiringSoon), card);
                    badge->setObjectName(QStringLiteral("workerDocumentBadge"));
                    // The badge background is the text colour at 15% opacity, so both change
                    // together with the state.
                    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px; "
                                                        "font-weight: bold;")
                                             .arg(cssColor(color), cssColor(withAlpha(color, 0.15))));
                    line->addWidget(badge);
                }
                line->addStretch(1);
                cardLayout->addLayout(line);
            }
            boxLayout->addWidget(card);
        }
        layout->addWidget(box);
    }
}

// Runs one upload from the dialog to the final message: kind and expiry first, then the files,
// then storing them behind a progress dialog. Cancelling at either of the first two steps ends it
// without a message. Each wait may outlast the card, so self is tested before the card is used
// again.
QCoro::Task<void> WorkerDocumentsSection::startUpload()
{
    QPointer<WorkerDocumentsSection> self(this);
    auto* dialog = new WorkerDocumentUploadDialog(m_today, this);
    const int result = co_await openAndAwait(dialog);
    const WorkerDocumentRequest request = dialog->request();
    dialog->deleteLater();
    if (result != QDialog::Accepted || !self)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    // Both failure paths below put this text in front of their reason: one for choosing the files,
    // one for storing them.
    const QString uploadFailed = strings(workerDocumentsSectionTexts::uploadFailed);
    QList<PickedAttachmentFile> files;
    const AttachmentPickOptions options;
    try {
        // With attachDialogs set, the user gets the dialog that names the target; otherwise the
        // plain chooser opens. Both paths use the same pick options and fill the same list.
        if (m_actions.attachDialogs) {
            AttachFilesOptions attach;
            attach.targetName = m_actions.attachTarget;
            attach.offerLabel = false;
            attach.pick = options;
            QCoro::Task<std::optional<AttachFilesResult>> showing =
                m_actions.attachDialogs->showAttachFilesDialog(this, m_actions.chooser, attach);
            // No result leaves files empty, and the check after the try block then ends the upload
            // like any other cancelled choice.
            std::optional<AttachFilesResult> picked = co_await showing;
            if (picked)
                files = std::move(picked->files);
        } else {
            QCoro::Task<QList<PickedAttachmentFile>> choosing = pickAttachmentFiles(m_actions.chooser, options);
            files = co_await choosing;
        }
    } catch (...) {
        if (self)
            showErrorSnackMessage(self.data(), uploadFailed + failureText(std::current_exception()));
        co_return;
    }
    // Nothing chosen counts as a cancel, so the progress dialog is never opened for an empty list.
    if (files.isEmpty() || !self)
        co_return;
    QPointer<QDialog> progress = showBlockingProgressDialog(this, strings(workerDocumentsSectionTexts::uploading));
    // The function is copied into the coroutine because m_actions dies with the card, and the card
    // may go while the files are being stored.
    auto upload = m_actions.upload;
    QString failure;
    int stored = 0;
    try {
        stored = co_await upload(request, files);
    } catch (...) {
        // Only the text is kept here, so that the progress dialog is closed on success and failure
        // alike before a message appears.
        failure = failureText(std::current_exception());
    }
    // This comes before the test of self, so an open progress dialog is closed even if the card
    // has gone. The QPointer is null if the dialog was destroyed earlier.
    if (progress)
        progress->close();
    if (!self)
        co_return;
    // An empty failure text stands for success from here on, and stored then holds the number the
    // upload returned.
    if (!failure.isEmpty()) {
        showErrorSnackMessage(self.data(), uploadFailed + failure);
        co_return;
    }
    showFloatingSnackMessage(self.data(), stored == 1 ? AppStrings::of(self)(workerDocumentsSectionTexts::uploaded)
                                                      : QString::number(stored) + QString::fromLatin1(" documents uploaded successfully"));
}

// The document is taken by value so that the coroutine owns it while the question is open;
// setDocuments may replace the list in the meantime.
QCoro::Task<void> WorkerDocumentsSection::askToDelete(WorkerDocument document)
{
    QPointer<WorkerDocumentsSection> self(this);
    const AppStrings& strings = AppStrings::of(this);
    auto ask = showConfirmDialog(this, strings(commonTexts::deleteDocument),
        strings(commonTexts::deleteQuestion) + workerDocumentTitle(document, strings.language()) + u'?', strings(commonTexts::deleteText));
    // A question closed without an answer yields no value and counts as a refusal.
    const std::optional<bool> answer = co_await std::move(ask);
    if (!answer.value_or(false) || !self)
        co_return;
    // Only the id is passed on. The loader deletes the document and reports the outcome, so no
    // message is shown here.
    m_actions.remove(document.id);
}

// The ticket is taken from m_context, not from the moved parameter, which works because m_context
// is declared before m_accountAlive and so is initialised first.
WorkerDocumentsLoader::WorkerDocumentsLoader(PageContext context, Worker worker, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_accountAlive(m_context.account->lifetimeTicket()), m_worker(std::move(worker))
{
    setObjectName(QStringLiteral("workerDocumentsLoader"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Listening starts before the first rebuild, so a change between the two is not missed. A
    // notice that arrives early does no harm, since rebuild creates the card only once. The
    // callback captures this, and the subscription is a member destroyed along with the loader.
    m_subscription = m_context.account->listen(workerDocumentsProvider(m_worker.id), [this] { rebuild(); });
    rebuild();
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs their full definitions.
WorkerDocumentsLoader::~WorkerDocumentsLoader() = default;

// Without a value from the provider the result is an empty list, so the card shows its "no
// documents" state then.
QList<WorkerDocument> WorkerDocumentsLoader::shownDocuments() const
{
    const auto& value = m_context.account->read(workerDocumentsProvider(m_worker.id));
    return value.hasValue() ? value.value() : QList<WorkerDocument>();
}

// Creates the card on the first call and only swaps its list on later ones, which keeps an upload
// or a question in progress alive. The day and the actions are therefore fixed by that first call.
void WorkerDocumentsLoader::rebuild()
{
    if (m_section) {
        m_section->setDocuments(shownDocuments());
        return;
    }
    const QDate today = sofiaCalendarDay(m_context.account->clock().now());
    WorkerDocumentsSection::Actions actions;
    actions.chooser = m_context.chooser;
    actions.attachDialogs = m_context.account->read(attachFilesDialogsPoint);
    actions.attachTarget = m_worker.name;
    // The loader owns the file source and the card gets a bare pointer to it, so m_files must not
    // be replaced while the card is in use.
    if (!m_files)
        m_files = std::make_unique<StoredDocumentFiles>(m_context.account->read(companyDocumentStorageProvider));
    actions.files = m_files.get();
    actions.opener = m_context.opener;
    actions.upload = [this](WorkerDocumentRequest request, QList<PickedAttachmentFile> files) {
        return upload(std::move(request), std::move(files));
    };
    actions.remove = [this](const QString& id) { remove(id); };
    m_section = new WorkerDocumentsSection(shownDocuments(), today, std::move(actions), this);
    m_layout->addWidget(m_section);
}

// Stores the files one after another and returns how many were stored. An exception from the
// repository leaves the loop at once and reaches startUpload, which shows it.
QCoro::Task<int> WorkerDocumentsLoader::upload(WorkerDocumentRequest request, QList<PickedAttachmentFile> files)
{
    // Asked for after the section's dialogs: the account may have ended meanwhile, or end between
    // two files. Nothing more of it is touched then, and the section hears of the failure.
    const AsyncGuard::Ticket accountAlive = m_accountAlive;
    throwIfOwnerGone(accountAlive);
    // This ticket holds only while both the loader and the account live. The loop needs just the
    // account, so closing the page does not stop the remaining files.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & accountAlive;
    ProviderContainer* account = m_context.account;
    WorkerDocumentsRepository& repository = account->read(workerDocumentsRepositoryProvider);
    // Copied because the loader may be destroyed during a wait; from here on the code uses locals
    // and parameters only, never a member.
    const QString workerId = m_worker.id;
    int stored = 0;
    for (const PickedAttachmentFile& file : files) {
        // Repeated for each file because the account may have ended during the previous wait. If
        // it ends while the second of three files is being stored, the third is never started.
        throwIfOwnerGone(accountAlive);
        WorkerDocumentUpload one;
        one.workerId = workerId;
        one.type = request.type;
        // The custom name goes along only with the custom type. A workPermit request that still
        // carries a name is stored without it.
        one.customTypeName = request.type == WorkerDocumentType::custom ? request.customName : std::nullopt;
        one.expiryDate = request.expiryDate;
        one.fileName = file.name;
        one.bytes = file.content;
        co_await repository.uploadWorkerDocument(std::move(one));
        ++stored;
    }
    // Invalidated once after the last file, not after each, so three files cause one refresh. The
    // count is returned even when this is skipped.
    if (alive)
        account->invalidate(workerDocumentsProvider(workerId));
    co_return stored;
}

void WorkerDocumentsLoader::remove(const QString& documentId)
{
    // Asked for after the section's question: nothing is deleted of an account that ended meanwhile.
    if (!m_accountAlive)
        return;
    QPointer<WorkerDocumentsLoader> self(this);
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_accountAlive;
    ProviderContainer* account = m_context.account;
    const QString workerId = m_worker.id;
    // A snapshot for the task: it supplies the fileUrl that belongs to the id, and a later list
    // cannot change it.
    const QList<WorkerDocument> shown = shownDocuments();
    startOwnedTask(this, QStringLiteral("workerDocumentDelete"), [self, alive, account, workerId, documentId, shown]() -> QCoro::Task<void> {
        QString failure;
        try {
            // An id that is not in the snapshot throws inside the try block, so it is reported
            // like a failed deletion and the repository is not called.
            const auto it = std::find_if(shown.begin(), shown.end(), [&](const WorkerDocument& d) { return d.id == documentId; });
            if (it == shown.end())
                throw StateError(QString::fromLatin1("Document not found"));
            co_await account->read(workerDocumentsRepositoryProvider).deleteWorkerDocument(it->id, it->fileUrl);
        } catch (...) {
            failure = failureText(std::current_exception());
        }
        // Covers both the loader and the account. Past this point self is used as the message host
        // and account is dereferenced, so neither may have gone.
        if (!alive)
            co_return;
        // The success message only once the deletion has happened.
        if (failure.isEmpty()) {
            showFloatingSnackMessage(self.data(), AppStrings::of(self)(commonTexts::documentDeleted));
            account->invalidate(workerDocumentsProvider(workerId));
        } else {
            // The list is not invalidated on failure, so the card stays as it was.
            showErrorSnackMessage(self.data(), AppStrings::of(self)(workerDocumentsSectionTexts::deleteFailed) + failure);
        }
    });
}

} // namespace quorvane
