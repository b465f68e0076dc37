#include "gps/sharing/ui/SharedTrackingLinkSettingsDialog.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/RadioOptionCard.h"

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

constexpr TextPair kTitle{"Link settings", "Настройки на връзката"};
constexpr TextPair kCustomerView{"Customer view", "Изглед за клиента"};
constexpr TextPair kLocation{"Location", "Местоположение"};
constexpr TextPair kLocationText{"Vehicle position and latest GPS update.", "Позиция на камиона и последно GPS обновяване."};
constexpr TextPair kLocationEta{"Location + ETA", "Местоположение + ETA"};
constexpr TextPair kLocationEtaText{"Location and estimated arrival at the next drop-off.",
    "Местоположение и очаквано пристигане за следващото разтоварване."};
constexpr TextPair kDeliveryDetails{"Delivery details", "Подробности за доставката"};
constexpr TextPair kDeliveryDetailsText{"Location, ETA, stops, cargo and the documents you select.",
    "Местоположение, ETA, спирки, товар и избраните документи."};
constexpr TextPair kAudienceName{"Audience name", "Име на аудиторията"};
constexpr TextPair kAudienceHint{"For example, Customer · Acme", "Например, Клиент · Acme"};
constexpr TextPair kShareDocuments{"Share selected documents", "Сподели избраните документи"};
constexpr TextPair kShareDocumentsLine{"This link shows only checked files. New uploads are added to this link only when you select them.",
    "Тази връзка показва само отметнатите файлове. Новите файлове се добавят към нея само когато ги изберете."};
constexpr TextPair kRetry{"Retry", "Опитай отново"};
constexpr TextPair kNoDocuments{"No documents are ready to share. Driver scans appear here after dispatcher approval.",
    "Няма документи за споделяне. Сканираните документи се появяват след одобрение от диспечера."};
constexpr TextPair kAlsoShared{"Also shared with: ", "Споделено и с: "};
constexpr TextPair kYourTeam{"Your team", "Вашият екип"};
constexpr TextPair kTeamAlerts{"Arrival alerts in the ERP", "Известия за пристигане в ERP"};
constexpr TextPair kTeamAlertsLine{"Notify your team when the vehicle reaches a pending stop. Existing work-order alerts are managed separately.",
    "Извести екипа при достигане на предстояща спирка. Съществуващите известия по заявката се управляват отделно."};
constexpr TextPair kCustomer{"Customer", "Клиент"};
constexpr TextPair kCustomerAlerts{"Show arrivals on the tracking page", "Показвай пристиганията в проследяването"};
constexpr TextPair kCustomerAlertsLine{"Add arrival updates for this audience.", "Добави информация за пристиганията за тази аудитория."};
constexpr TextPair kArrivalNote{"Arrival alerts need a pending stop with map coordinates.",
    "За известия при пристигане е нужна предстояща спирка с координати."};
constexpr TextPair kArrivalEmail{"Email arrival alerts", "Изпращай пристиганията по имейл"};
constexpr TextPair kDocumentEmail{"Email when a document is shared", "Имейл при споделен документ"};
constexpr TextPair kDocumentEmailLine{"Sent only for documents you select for this audience.",
    "Изпраща се само за избраните документи за тази аудитория."};
constexpr TextPair kEmailNote{"For email alerts, choose email delivery and a recipient, and connect Gmail in your profile. The tracking link works without email.",
    "За известия по имейл изберете получател и доставка по имейл и свържете Gmail в профила си. Проследяването работи и без имейл."};
constexpr TextPair kOlderLink{"This older link follows the work order’s shared-file setting. Saving an audience selection replaces it with only the checked files.",
    "Тази стара връзка следва настройките за споделени файлове на заявката. Запазването на избор за аудитория я заменя със само отметнатите файлове."};
constexpr TextPair kDocumentsOff{"Turning documents off blocks new downloads. Files already downloaded cannot be recalled.",
    "Изключването на документите блокира нови изтегляния. Вече изтеглените файлове не могат да бъдат отнети."};
constexpr TextPair kAnyone{"Anyone with this link can view these items. The audience name helps you manage the link; it is not a sign-in restriction.",
    "Всеки с тази връзка вижда избраните данни. Името на аудиторията помага за управление на връзката, но не ограничава достъпа с вход."};
constexpr TextPair kLoadError{"Documents could not be loaded. Retry, or turn document sharing off to save without files.",
    "Документите не можаха да се заредят. Опитайте отново или изключете споделянето им, за да запазите без файлове."};
constexpr TextPair kSaveError{"Audience changes could not be saved. Your previous choices still apply.",
    "Промените не могат да се запазят. Предишните настройки остават в сила."};
constexpr TextPair kCancel{"Cancel", "Отказ"};
constexpr TextPair kSave{"Save", "Запази"};

QLabel* line(const QString& text, const char* name, QWidget* parent, std::optional<QColor> color = std::nullopt)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    if (color)
        label->setStyleSheet(u"color: %1;"_s.arg(color->name(QColor::HexArgb)));
    return label;
}

QLabel* heading(const QString& text, const char* name, QWidget* parent, qreal scale = 1.0)
{
    QLabel* label = line(text, name, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

QString errorType(const std::exception& e)
{
    return QString::fromLatin1(typeid(e).name());
}

} // namespace

SharedTrackingLinkSettingsDialog::SharedTrackingLinkSettingsDialog(SharedTrackingSession link, RepositoryOf repository, QWidget* parent)
    : QDialog(parent), m_link(std::move(link)), m_repository(std::move(repository)), m_state(SharedTrackingLinkSettingsState::opening(m_link))
{
    setObjectName(u"sharedTrackingLinkSettingsDialog"_s);
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    setWindowTitle(s(kTitle));
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"sharedTrackingLinkSettingsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(scroll);
    m_content->setObjectName(u"sharedTrackingLinkSettingsContent"_s);
    m_content->setFixedWidth(kContentWidth);
    auto* column = new QVBoxLayout(m_content);
    column->setSpacing(12);
    m_heading = heading(s(kTitle), "sharedTrackingLinkSettingsHeading", m_content, 1.2);
    column->addWidget(m_heading);
    m_presets = new QWidget(m_content);
    column->addWidget(m_presets);
    // The name field is made once: rebuilding it would lose the caret and the typing.
    auto* nameBlock = new QWidget(m_content);
    auto* nameColumn = new QVBoxLayout(nameBlock);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(4);
    m_nameLabel = line(s(kAudienceName), "sharedTrackingAudienceNameLabel", nameBlock);
    nameColumn->addWidget(m_nameLabel);
    m_name = new QLineEdit(m_state.audienceName, nameBlock);
    m_name->setObjectName(u"sharedTrackingAudienceName"_s);
    m_name->setPlaceholderText(s(kAudienceHint));
    m_name->setMaxLength(120);
    nameColumn->addWidget(m_name);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) { m_state.audienceName = text; });
    column->addWidget(nameBlock);
    m_audience = new QWidget(m_content);
    column->addWidget(m_audience);
    m_documentsOff = line(s(kDocumentsOff), "sharedTrackingDocumentsOffLine", m_content);
    column->addWidget(m_documentsOff);
    m_saveError = line(QString(), "sharedTrackingSaveError", m_content);
    m_saveError->hide();
    column->addWidget(m_saveError);
    m_anyone = line(s(kAnyone), "sharedTrackingAnyoneLine", m_content);
    column->addWidget(m_anyone);
    column->addStretch(1);
    scroll->setWidget(m_content);
    scroll->setMinimumWidth(kContentWidth + 24);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(s(kCancel), this);
    m_cancel->setObjectName(u"sharedTrackingLinkSettingsCancel"_s);
    m_cancel->setFlat(true);
    actions->addWidget(m_cancel);
    m_save = new QPushButton(s(kSave), this);
    m_save->setObjectName(u"sharedTrackingLinkSettingsSave"_s);
    m_save->setDefault(true);
    auto* inside = new QHBoxLayout(m_save);
    inside->setContentsMargins(8, 0, 8, 0);
    m_saveSpinner = busyBar(u"sharedTrackingLinkSettingsSaving"_s, m_save);
    m_saveSpinner->hide();
    inside->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    actions->addWidget(m_save);
    outer->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    resize(kContentWidth + 48, 640);
    retranslate();
    rebuild();
}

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
    setWindowTitle(s(kTitle));
    setLabelText(m_heading, s(kTitle));
    setLabelText(m_nameLabel, s(kAudienceName));
    m_name->setPlaceholderText(s(kAudienceHint));
    setLabelText(m_documentsOff, s(kDocumentsOff));
    setLabelText(m_anyone, s(kAnyone));
    const QString muted = u"color: %1;"_s.arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb));
    m_documentsOff->setStyleSheet(muted);
    m_anyone->setStyleSheet(muted);
    m_saveError->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name(QColor::HexArgb)));
    m_cancel->setText(s(kCancel));
}

SharedTrackingLinkSettingsDialog::~SharedTrackingLinkSettingsDialog() = default;

void SharedTrackingLinkSettingsDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    // The audience is read once the dialog has been drawn, and never for a dialog already closed.
    QPointer<SharedTrackingLinkSettingsDialog> self(this);
    scheduleFirstAudienceLoad([](std::function<void()> callback) { QTimer::singleShot(0, std::move(callback)); },
        [self] { return self && self->isVisible(); }, [self] { self->loadAudience(); });
}

void SharedTrackingLinkSettingsDialog::reject()
{
    // Dismissing is refused only while a save runs, as "Cancel" is.
    if (m_state.saving)
        return;
    QDialog::reject();
}

void SharedTrackingLinkSettingsDialog::loadAudience()
{
    const int generation = ++m_state.loadGeneration;
    const int revision = m_state.editRevision;
    m_state.documentsLoading = true;
    m_state.documentsError.reset();
    rebuild();
    std::shared_ptr<SharedTrackingRepository> repository = m_repository();
    QPointer<SharedTrackingLinkSettingsDialog> self(this);
    const std::optional<QString> workOrder = m_link.tripId;
    const QString session = m_link.id;
    startOwnedTask(this, u"sharedTrackingAudience"_s, [self, repository, workOrder, session, generation, revision]() -> QCoro::Task<void> {
        const auto current = [&] {
            return self && self->isVisible() && self->m_state.loadGeneration == generation && self->m_repository() == repository;
        };
        QList<SharedTrackingDocumentChoice> choices;
        QList<QString> ids;
        try {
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
            self->m_state.documentsError = AppStrings::of(self.data())(kLoadError);
            self->rebuild();
            co_return;
        }
        if (!current())
            co_return;
        self->m_state.documentChoices = std::move(choices);
        if (self->m_state.editRevision == revision)
            self->m_state.selectedDocumentIds = std::move(ids);
        self->m_state.documentsLoading = false;
        self->m_state.documentsLoaded = true;
        self->rebuild();
    });
}

void SharedTrackingLinkSettingsDialog::save()
{
    if (!m_state.canSave())
        return;
    m_state.saving = true;
    m_state.saveError.reset();
    rebuild();
    const SharedTrackingAudienceSave sent = m_state.save(AppStrings::of(this)(kCustomer));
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
            self->m_state.saving = false;
            self->m_state.saveError = AppStrings::of(self.data())(kSaveError);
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
        self->m_result = SharedTrackingLinkSettingsResult{stored, SharedTrackingLinkSettingsState::savedDocumentIds(sent, stored)};
        self->m_state.saving = false;
        self->accept();
    });
}

void SharedTrackingLinkSettingsDialog::rebuild()
{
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
    m_save->setText(m_state.saving ? QString() : AppStrings::of(this)(kSave));
    m_saveSpinner->setVisible(m_state.saving);
}

QWidget* SharedTrackingLinkSettingsDialog::presetFace(QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    auto* face = new QWidget(parent);
    face->setObjectName(u"sharedTrackingPresetFace"_s);
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(s(kCustomerView), "sharedTrackingCustomerViewHeading", face));
    const bool workOrder = m_link.tripId && !m_link.tripId->isEmpty();
    const struct {
        SharedTrackingPreset preset;
        TextPair title, description;
    } cards[] = {{SharedTrackingPreset::location, kLocation, kLocationText}, {SharedTrackingPreset::locationEta, kLocationEta, kLocationEtaText},
        {SharedTrackingPreset::deliveryDetails, kDeliveryDetails, kDeliveryDetailsText}};
    for (const auto& c : cards) {
        auto* card = new RadioOptionCard(s(c.title), s(c.description), face);
        card->setObjectName(u"sharedTrackingPreset-"_s + storedValue(c.preset));
        card->setSelected(m_state.sharingPreset == c.preset);
        card->setEnabled(c.preset == SharedTrackingPreset::location || workOrder);
        connect(card, &RadioOptionCard::tapped, this, [this, preset = c.preset] {
            m_state.choosePreset(preset);
            rebuild();
        });
        column->addWidget(card);
    }
    if (m_link.documentAudienceMode == SharedTrackingDocumentAudienceMode::allShared)
        column->addWidget(line(s(kOlderLink), "sharedTrackingOlderLinkNotice", face, themeOf(this).scheme.onSurfaceVariant));
    return face;
}

QCheckBox* SharedTrackingLinkSettingsDialog::toggle(QVBoxLayout* column, const char* name, const QString& text, bool value, bool enabled,
    std::function<void(bool)> changed, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(value);
    box->setEnabled(enabled);
    connect(box, &QCheckBox::toggled, this, [this, changed = std::move(changed)](bool on) {
        changed(on);
        rebuild();
    });
    column->addWidget(box);
    return box;
}

QWidget* SharedTrackingLinkSettingsDialog::audienceFace(QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* face = new QWidget(parent);
    face->setObjectName(u"sharedTrackingAudienceFace"_s);
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const bool workOrder = m_link.tripId && !m_link.tripId->isEmpty();
    if (!workOrder)
        return face;
    const bool details = m_state.sharingPreset == SharedTrackingPreset::deliveryDetails;
    const QColor muted = theme.scheme.onSurfaceVariant;
    if (details) {
        toggle(column, "sharedTrackingShareDocuments", s(kShareDocuments), m_state.shareDocuments, true,
            [this](bool on) { m_state.setShareDocuments(on); }, face);
        column->addWidget(line(s(kShareDocumentsLine), "sharedTrackingShareDocumentsLine", face, muted));
        if (m_state.shareDocuments) {
            if (m_state.documentsLoading) {
                QProgressBar* bar = busyBar(u"sharedTrackingDocumentsLoading"_s, face);
                bar->setFixedWidth(kContentWidth - 24);
                bar->setFixedHeight(3);
                column->addWidget(bar);
            } else if (m_state.documentsError && !m_state.documentsLoaded) {
                column->addWidget(line(*m_state.documentsError, "sharedTrackingDocumentsError", face, theme.scheme.error));
                auto* retry = new QPushButton(s(kRetry), face);
                retry->setObjectName(u"sharedTrackingDocumentsRetry"_s);
                connect(retry, &QPushButton::clicked, this, [this] { loadAudience(); });
                column->addWidget(retry, 0, Qt::AlignLeft);
            } else if (!m_state.documentChoices.isEmpty()) {
                for (const SharedTrackingDocumentChoice& choice : m_state.documentChoices) {
                    auto* row = new QWidget(face);
                    row->setObjectName(u"sharedTrackingDocument-"_s + choice.id);
                    auto* rowColumn = new QVBoxLayout(row);
                    rowColumn->setContentsMargins(0, 0, 0, 0);
                    rowColumn->setSpacing(2);
                    auto* box = new QCheckBox(choice.title(), row);
                    box->setObjectName(u"sharedTrackingDocumentCheck"_s);
                    box->setChecked(m_state.selectedDocumentIds.contains(choice.id));
                    connect(box, &QCheckBox::toggled, this, [this, id = choice.id](bool on) {
                        QList<QString> next = m_state.selectedDocumentIds;
                        next.removeAll(id);
                        if (on)
                            next.append(id);
                        m_state.setSelection(std::move(next));
                        rebuild();
                    });
                    rowColumn->addWidget(box);
                    if (choice.title() != choice.fileName)
                        rowColumn->addWidget(line(choice.fileName, "sharedTrackingDocumentFileName", row, muted));
                    if (!choice.audiences.isEmpty())
                        rowColumn->addWidget(line(s(kAlsoShared) + QStringList(choice.audiences).join(u", "_s), "sharedTrackingDocumentAudiences", row, muted));
                    column->addWidget(row);
                }
            } else {
                column->addWidget(line(s(kNoDocuments), "sharedTrackingNoDocuments", face, muted));
            }
        }
    }
    const bool arrivals = !m_link.locationStoppedAt;
    const bool email = m_link.recipientEmail && !m_link.recipientEmail->isEmpty();
    column->addWidget(heading(s(kYourTeam), "sharedTrackingTeamHeading", face));
    toggle(column, "sharedTrackingTeamArrivalAlerts", s(kTeamAlerts), m_state.teamArrivalAlerts, arrivals,
        [this](bool on) { m_state.teamArrivalAlerts = on; }, face);
    column->addWidget(line(s(kTeamAlertsLine), "sharedTrackingTeamArrivalAlertsLine", face, muted));
    column->addWidget(heading(s(kCustomer), "sharedTrackingCustomerHeading", face));
    toggle(column, "sharedTrackingCustomerArrivalAlerts", s(kCustomerAlerts), m_state.customerArrivalAlerts, arrivals,
        [this](bool on) { m_state.setCustomerArrivalAlerts(on); }, face);
    column->addWidget(line(s(kCustomerAlertsLine), "sharedTrackingCustomerArrivalAlertsLine", face, muted));
    if (!arrivals)
        column->addWidget(line(s(kArrivalNote), "sharedTrackingArrivalNote", face, muted));
    if (m_state.customerArrivalAlerts)
        toggle(column, "sharedTrackingCustomerArrivalEmail", s(kArrivalEmail), m_state.customerArrivalEmail, email,
            [this](bool on) { m_state.customerArrivalEmail = on; }, face);
    if (details && m_state.shareDocuments) {
        toggle(column, "sharedTrackingDocumentEmail", s(kDocumentEmail), m_state.notifyOnDocumentUpload, email,
            [this](bool on) { m_state.notifyOnDocumentUpload = on; }, face);
        column->addWidget(line(s(kDocumentEmailLine), "sharedTrackingDocumentEmailLine", face, muted));
    }
    if (!email)
        column->addWidget(line(s(kEmailNote), "sharedTrackingEmailNote", face, muted));
    return face;
}

QCoro::Task<std::optional<SharedTrackingLinkSettingsResult>> showSharedTrackingLinkSettingsDialog(QWidget* context,
    SharedTrackingSession link, SharedTrackingLinkSettingsDialog::RepositoryOf repository)
{
    QPointer<SharedTrackingLinkSettingsDialog> dialog = new SharedTrackingLinkSettingsDialog(std::move(link), std::move(repository), context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto result = std::make_shared<std::optional<SharedTrackingLinkSettingsResult>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, result] { *result = dialog->result(); });
    auto waiting = openAndAwait(dialog);
    const int code = co_await std::move(waiting);
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return *result;
}

} // namespace quorvane
