/*
 * Lets a user edit the audience settings of one tracking link, working on a local state copy that
 * reaches the repository only through save(). User changes go into m_state, and rebuild() then
 * turns that state back into widgets by swapping in two freshly built option panels. The first
 * paint starts loadAudience(), which fills in the document choices and the selected ids. Both
 * network tasks run as coroutines, so after a wait they check that the dialog still exists, is
 * visible and still uses the same repository before they touch it. A successful save stores
 * m_result and then accepts the dialog.
 */
#include "gps/sharing/ui/SharedTrackingLinkSettingsDialog.h"

#include "core/ui/AcceptedResult.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/sharing/ui/SharingOptionsPanel.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <typeinfo>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kContentWidth = 520;

constexpr TextPair kOlderLink{"This older link follows the work order’s shared-file setting. Saving an audience selection replaces it with only the checked files.",
    "Тази стара връзка следва настройките за споделени файлове на заявката. Запазването на избор за аудитория я заменя със само отметнатите файлове."};
constexpr TextPair kDocumentsOff{"Turning documents off blocks new downloads. Files already downloaded cannot be recalled.",
    "Изключването на документите блокира нови изтегляния. Вече изтеглените файлове не могат да бъдат отнети."};

// The reference keeps the dynamic type, so a derived exception is logged under its own type name
// rather than as std::exception. The spelling depends on the compiler. The message text of the
// exception is left out of the log.
QString errorType(const std::exception& e)
{
    return QString::fromLatin1(typeid(e).name());
}

} // namespace

// m_state is opened from the member m_link, not from the parameter, which has already been moved
// from at that point. This relies on m_link being declared before m_state in the class, because
// members are initialised in declaration order.
SharedTrackingLinkSettingsDialog::SharedTrackingLinkSettingsDialog(SharedTrackingSession link, RepositoryOf repository, QWidget* parent)
    : QDialog(parent), m_link(std::move(link)), m_repository(std::move(repository)), m_state(SharedTrackingLinkSettingsState::opening(m_link))
{
    setObjectName(u"sharedTrackingLinkSettingsDialog"_s);
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    setWindowTitle(s(gpsSharedTexts::linkSettings));
    auto* outer = new QVBoxLayout(this);
    m_content = sharingScrollColumn(this, outer, u"sharedTrackingLinkSettings"_s, kContentWidth);
    auto* column = new QVBoxLayout(m_content);
    column->setSpacing(12);
    m_heading = sharingHeading(s(gpsSharedTexts::linkSettings), "sharedTrackingLinkSettingsHeading", m_content, 1.2);
    column->addWidget(m_heading);
    // This empty widget and m_audience below only mark places in the column. rebuild() finds them
    // by pointer and puts the real panels where they stand, so the order of heading, presets,
    // name, audience and notes is fixed here.
    m_presets = new QWidget(m_content);
    column->addWidget(m_presets);
    // The name field is made once: rebuilding it would lose the caret and the typing.
    auto* nameBlock = new QWidget(m_content);
    auto* nameColumn = new QVBoxLayout(nameBlock);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(4);
    m_nameLabel = sharingTextLine(s(kSharingAudienceName), "sharedTrackingAudienceNameLabel", nameBlock);
    nameColumn->addWidget(m_nameLabel);
    m_name = new QLineEdit(m_state.audienceName, nameBlock);
    m_name->setObjectName(u"sharedTrackingAudienceName"_s);
    m_name->setPlaceholderText(s(kSharingAudienceHint));
    m_name->setMaxLength(120);
    nameColumn->addWidget(m_name);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) { m_state.audienceName = text; });
    column->addWidget(nameBlock);
    m_audience = new QWidget(m_content);
    column->addWidget(m_audience);
    m_documentsOff = sharingTextLine(s(kDocumentsOff), "sharedTrackingDocumentsOffLine", m_content);
    column->addWidget(m_documentsOff);
    // The line is created empty and hidden; rebuild() shows it only while m_state.saveError holds
    // a text.
    m_saveError = sharingTextLine(QString(), "sharedTrackingSaveError", m_content);
    m_saveError->hide();
    column->addWidget(m_saveError);
    m_anyone = sharingTextLine(s(kSharingAnyone), "sharedTrackingAnyoneLine", m_content);
    column->addWidget(m_anyone);
    column->addStretch(1);

    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(s(commonTexts::cancel), this);
    m_cancel->setObjectName(u"sharedTrackingLinkSettingsCancel"_s);
    m_cancel->setFlat(true);
    actions->addWidget(m_cancel);
    m_save = new QPushButton(s(commonTexts::save), this);
    m_save->setObjectName(u"sharedTrackingLinkSettingsSave"_s);
    m_save->setDefault(true);
    // The spinner sits in a layout inside the button itself. While a save runs, rebuild() blanks
    // the button's text, so the two are not drawn over each other.
    auto* inside = new QHBoxLayout(m_save);
    inside->setContentsMargins(8, 0, 8, 0);
    m_saveSpinner = busyBar(u"sharedTrackingLinkSettingsSaving"_s, m_save);
    m_saveSpinner->hide();
    inside->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    actions->addWidget(m_save);
    outer->addLayout(actions);
    // This calls the base reject() directly and so skips the check for a running save. That check
    // is not needed here, because rebuild() disables the button while m_state.saving is set.
    connect(m_cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // With a content width of 520 the dialog opens 568 wide. The scroll area asks for at least
    // 544, which leaves 24 for the margins of the outer layout.
    resize(kContentWidth + 48, 640);
    // The muted and error colours are set only in retranslate(), as the lines above were created
    // without one. rebuild() then replaces the two placeholders with panels and sets the state of
    // the buttons.
    retranslate();
    rebuild();
}

// Applies a new language or palette while the dialog is open. Events that arrive before the
// constructor has made m_save are ignored, since the code below uses the child widgets. Both calls
// are needed: retranslate() covers the widgets that live as long as the dialog, while rebuild()
// remakes the panels, whose texts and colours are fixed when they are built, and sets the text of
// the save button.
void SharedTrackingLinkSettingsDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (!m_save || m_restyling || (event->type() != QEvent::LanguageChange && event->type() != QEvent::PaletteChange))
        return;
    // The lines' colours are style sheets of the children: setting them must not come back here.
    m_restyling = true;
    retranslate();
    rebuild();
    m_restyling = false;
}

void SharedTrackingLinkSettingsDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setWindowTitle(s(gpsSharedTexts::linkSettings));
    setLabelText(m_heading, s(gpsSharedTexts::linkSettings));
    setLabelText(m_nameLabel, s(kSharingAudienceName));
    m_name->setPlaceholderText(s(kSharingAudienceHint));
    setLabelText(m_documentsOff, s(kDocumentsOff));
    setLabelText(m_anyone, s(kSharingAnyone));
    const QString muted = u"color: %1;"_s.arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb));
    m_documentsOff->setStyleSheet(muted);
    m_anyone->setStyleSheet(muted);
    m_saveError->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name(QColor::HexArgb)));
    m_cancel->setText(s(commonTexts::cancel));
}

SharedTrackingLinkSettingsDialog::~SharedTrackingLinkSettingsDialog() = default;

void SharedTrackingLinkSettingsDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_firstFrameSeen)
        return;
    // Set before the load is scheduled, so later repaints do not start another one. After this,
    // only the panel's retry button calls loadAudience() again.
    m_firstFrameSeen = true;
    // The audience is read once the dialog has been drawn, and never for a dialog already closed.
    QPointer<SharedTrackingLinkSettingsDialog> self(this);
    // The zero timer runs its callback from the event loop, after this paint handler has returned.
    // That matters because loadAudience() calls rebuild(), which replaces child widgets and should
    // not do so in the middle of painting. The visibility check also covers a dialog that was
    // deleted in the meantime, as the QPointer is then null.
    scheduleFirstAudienceLoad([](std::function<void()> callback) { QTimer::singleShot(0, std::move(callback)); },
        [self] { return self && self->isVisible(); }, [self] { self->loadAudience(); });
}

// Qt routes the Escape key and the window's close button through this virtual method. Returning
// without calling the base leaves the dialog open until the save has ended.
void SharedTrackingLinkSettingsDialog::reject()
{
    // Dismissing is refused only while a save runs, as "Cancel" is.
    if (m_state.saving)
        return;
    QDialog::reject();
}

void SharedTrackingLinkSettingsDialog::loadAudience()
{
    // Each load takes a new number, and only the latest one may write its answer. If a first load
    // has number 1 and a retry starts number 2, a late answer to 1 fails the check in current()
    // and is dropped. The edit revision is remembered separately, to notice edits made during the
    // wait.
    const int generation = ++m_state.loadGeneration;
    const int revision = m_state.editRevision;
    m_state.documentsLoading = true;
    m_state.documentsError.reset();
    rebuild();
    std::shared_ptr<SharedTrackingRepository> repository = m_repository();
    QPointer<SharedTrackingLinkSettingsDialog> self(this);
    // The ids are copied into locals and captured by value, so the coroutine can go on using them
    // after the dialog is gone.
    const std::optional<QString> workOrder = m_link.tripId;
    const QString session = m_link.id;
    startOwnedTask(this, u"sharedTrackingAudience"_s, [self, repository, workOrder, session, generation, revision]() -> QCoro::Task<void> {
        // Tested after the waits, before anything is written. The order matters: self must be
        // checked first, because the other conditions read through it. The repository is asked for
        // again, so a store that was swapped during the wait makes the answer stale.
        const auto current = [&] {
            return self && self->isVisible() && self->m_state.loadGeneration == generation && self->m_repository() == repository;
        };
        QList<SharedTrackingDocumentChoice> choices;
        QList<QString> ids;
        try {
            // A link without a work order has no documents to choose from, so choices stays empty.
            // Its shared ids are still read below.
            if (workOrder && !workOrder->isEmpty()) {
                auto reading = repository->fetchDocumentChoices(*workOrder);
                choices = co_await std::move(reading);
            }
            auto shared = repository->fetchAudienceDocumentIds(session);
            ids = co_await std::move(shared);
        } catch (const std::exception& e) {
            qWarning().noquote() << u"Unable to load tracking audience ("_s + errorType(e) + u")"_s;
            if (!current())
                co_return;
            self->m_state.documentsLoading = false;
            self->m_state.documentsError = AppStrings::of(self.data())(kSharingDocumentsLoadError);
            self->rebuild();
            co_return;
        }
        if (!current())
            co_return;
        self->m_state.documentChoices = std::move(choices);
        // Choices are taken in any case, but the loaded selection only if the user changed nothing
        // meanwhile. If the revision was 3 at the start and is 4 now, the ids from the server are
        // dropped and the user's own selection stays.
        if (self->m_state.editRevision == revision)
            self->m_state.selectedDocumentIds = std::move(ids);
        self->m_state.documentsLoading = false;
        // Nothing in this class clears this flag again. From here on panelInputs() passes no load
        // error, so documents that were once loaded are not hidden behind one.
        self->m_state.documentsLoaded = true;
        self->rebuild();
    });
}

void SharedTrackingLinkSettingsDialog::save()
{
    // The same test enables the button in rebuild(); it is repeated here so that the method holds
    // to it however it is called.
    if (!m_state.canSave())
        return;
    // Set before rebuild(), which reads it to lock the content and Cancel and to show the spinner.
    // Each way out of the task that leaves the dialog open has to clear it, or reject() would keep
    // refusing.
    m_state.saving = true;
    m_state.saveError.reset();
    rebuild();
    // What is sent is fixed once, before the wait. The same copy is used for the request and later
    // to work out the saved document ids, so both describe the same edit.
    const SharedTrackingAudienceSave sent = m_state.save(AppStrings::of(this)(commonTexts::customer));
    std::shared_ptr<SharedTrackingRepository> repository = m_repository();
    QPointer<SharedTrackingLinkSettingsDialog> self(this);
    const QString session = m_link.id;
    startOwnedTask(this, u"sharedTrackingAudienceSave"_s, [self, repository, session, sent]() -> QCoro::Task<void> {
        SharedTrackingSession stored;
        try {
            auto saving = repository->updateAudience(session, sent.preferences, sent.shareDocuments, sent.notifyOnDocumentUpload);
            stored = co_await std::move(saving);
        } catch (const std::exception& e) {
            qWarning().noquote() << u"Unable to save tracking audience ("_s + errorType(e) + u")"_s;
            if (!self || !self->isVisible())
                co_return;
            // On failure the dialog stays open with the user's edits in m_state, so they can be
            // saved again.
            self->m_state.saving = false;
            self->m_state.saveError = AppStrings::of(self.data())(kSharingSaveError);
            self->rebuild();
            co_return;
        }
        if (!self || !self->isVisible())
            co_return;
        if (self->m_repository() != repository) {
            // The account changed under the save: its answer belongs to another store, and the
            // dialog cannot stay busy for ever.
            self->m_state.saving = false;
            self->QDialog::reject();
            co_return;
        }
        // The result must be stored before accept(), which emits the dialog's closing signals at
        // once; a slot that reads result() would otherwise find it empty.
        self->m_result = SharedTrackingLinkSettingsResult{stored, SharedTrackingLinkSettingsState::savedDocumentIds(sent, stored)};
        self->m_state.saving = false;
        self->accept();
    });
}

// Brings the widgets in line with m_state and m_link. It has to run after a state change that
// should be visible, as the panels do not watch the state themselves.
void SharedTrackingLinkSettingsDialog::rebuild()
{
    // replaceWidget() hands back the old layout item, which the caller must delete. The old panel
    // itself is only hidden and deleted later, because rebuild() often runs inside a signal sent
    // by that very panel, and deleting it at once would destroy the sender during its own call.
    // The slot is a reference, so the member then points to the new panel.
    const auto replace = [this](QWidget*& slot, QWidget* fresh) {
        auto* layout = static_cast<QVBoxLayout*>(m_content->layout());
        delete layout->replaceWidget(slot, fresh);
        slot->hide();
        slot->deleteLater();
        slot = fresh;
        fresh->show();
    };
    replace(m_presets, presetFace(m_content));
    replace(m_audience, audienceFace(m_content));
    m_saveError->setVisible(m_state.saveError.has_value());
    setLabelText(m_saveError, m_state.saveError.value_or(QString()));
    m_content->setEnabled(!m_state.saving);
    m_cancel->setEnabled(!m_state.saving);
    m_save->setEnabled(m_state.canSave());
    m_save->setText(m_state.saving ? QString() : AppStrings::of(this)(commonTexts::save));
    m_saveSpinner->setVisible(m_state.saving);
}

// Gathers what the panels need into one value, so both faces are built from the same view of the
// state. A trip id that is missing and one that is empty both count as no work order, as in
// loadAudience().
SharingOptionsInputs SharedTrackingLinkSettingsDialog::panelInputs() const
{
    const bool workOrder = m_link.tripId && !m_link.tripId->isEmpty();
    SharingOptionsInputs inputs;
    inputs.preset = m_state.sharingPreset;
    inputs.documentChoices = m_state.documentChoices;
    inputs.selectedDocumentIds = m_state.selectedDocumentIds;
    inputs.documentsLoading = m_state.documentsLoading;
    // The load's error only while nothing was loaded.
    inputs.documentsError = m_state.documentsLoaded ? std::nullopt : m_state.documentsError;
    inputs.shareDocuments = m_state.shareDocuments;
    inputs.hasWorkOrder = workOrder;
    inputs.workOrderPresetsEnabled = workOrder;
    // A link whose location sharing has a stop time gets no arrival alerts, even if it has a work
    // order.
    inputs.arrivalAlertsAvailable = workOrder && !m_link.locationStoppedAt;
    inputs.emailAlertsAvailable = m_link.recipientEmail && !m_link.recipientEmail->isEmpty();
    inputs.teamArrivalAlerts = m_state.teamArrivalAlerts;
    inputs.customerArrivalAlerts = m_state.customerArrivalAlerts;
    inputs.customerArrivalEmail = m_state.customerArrivalEmail;
    inputs.notifyOnDocumentUpload = m_state.notifyOnDocumentUpload;
    return inputs;
}

// Choosing a preset changes the state and rebuilds both faces, since the preset also decides
// whether the audience face shows its document section.
QWidget* SharedTrackingLinkSettingsDialog::presetFace(QWidget* parent)
{
    auto* face = new QWidget(parent);
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* panel = new SharingOptionsPanel(SharingOptionsPanel::Face::customerView, panelInputs(), face);
    connect(panel, &SharingOptionsPanel::presetChosen, this, [this](SharedTrackingPreset preset) {
        m_state.choosePreset(preset);
        rebuild();
    });
    column->addWidget(panel);
    if (m_link.documentAudienceMode == SharedTrackingDocumentAudienceMode::allShared)
        column->addWidget(sharingTextLine(AppStrings::of(this)(kOlderLink), "sharedTrackingOlderLinkNotice", face, themeOf(this).scheme.onSurfaceVariant));
    return face;
}

QWidget* SharedTrackingLinkSettingsDialog::audienceFace(QWidget* parent)
{
    auto* panel = new SharingOptionsPanel(SharingOptionsPanel::Face::audience, panelInputs(), parent);
    // Wraps a state change so that a rebuild follows it. The inner lambda copies change, because
    // it is kept by the connection and outlives this method's local variables.
    const auto then = [this](auto change) {
        return [this, change](auto value) {
            change(value);
            rebuild();
        };
    };
    connect(panel, &SharingOptionsPanel::shareDocumentsToggled, this, then([this](bool on) { m_state.setShareDocuments(on); }));
    connect(panel, &SharingOptionsPanel::selectionChanged, this,
        then([this](QList<QString> ids) { m_state.setSelection(std::move(ids)); }));
    // Not wrapped in then(): the signal carries no value, and loadAudience() rebuilds by itself
    // both at the start and when its answer is applied.
    connect(panel, &SharingOptionsPanel::retryDocuments, this, [this] { loadAudience(); });
    connect(panel, &SharingOptionsPanel::teamArrivalAlertsToggled, this, then([this](bool on) { m_state.teamArrivalAlerts = on; }));
    connect(panel, &SharingOptionsPanel::customerArrivalAlertsToggled, this,
        then([this](bool on) { m_state.setCustomerArrivalAlerts(on); }));
    connect(panel, &SharingOptionsPanel::customerArrivalEmailToggled, this, then([this](bool on) { m_state.customerArrivalEmail = on; }));
    connect(panel, &SharingOptionsPanel::notifyOnDocumentUploadToggled, this,
        then([this](bool on) { m_state.notifyOnDocumentUpload = on; }));
    return panel;
}

QCoro::Task<std::optional<SharedTrackingLinkSettingsResult>> showSharedTrackingLinkSettingsDialog(QWidget* context,
    SharedTrackingSession link, SharedTrackingLinkSettingsDialog::RepositoryOf repository)
{
    // The context must not be null, as its window becomes the dialog's parent. The dialog deletes
    // itself when closed, so it is held through a QPointer and nothing here frees it.
    QPointer<SharedTrackingLinkSettingsDialog> dialog = new SharedTrackingLinkSettingsDialog(std::move(link), std::move(repository), context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto asking = acceptedResultOf(dialog.data());
    co_return co_await std::move(asking);
}

} // namespace quorvane
