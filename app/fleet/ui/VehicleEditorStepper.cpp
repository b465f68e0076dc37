#include "fleet/ui/VehicleEditorStepper.h"

#include "core/auth/AccountSession.h"
#include "core/data/FleetRows.h"
#include "core/format/UpperCaseTextFormatter.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "fleet/ui/VehicleModelField.h"
#include "people/PeopleProviders.h"

#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kEditVehicleTitle{"Edit Vehicle", "Редактиране на превозно средство"};
constexpr TextPair kContinue{"Continue", "Продължи"};
constexpr TextPair kIncomplete{"Please complete all required fields", "Моля, попълнете всички задължителни полета"};
constexpr TextPair kVehicleAdded{"Vehicle added successfully", "Превозното средство е добавено успешно"};
constexpr TextPair kVehicleUpdated{"Vehicle updated successfully", "Превозното средство е обновено успешно"};
constexpr TextPair kBasicTitle{"Basic Information", "Основна информация"};
constexpr TextPair kBasicSubtitle{"Enter the vehicle plate number and type",
    "Въведете регистрационния номер и типа на превозното средство"};
constexpr TextPair kPlateExampleHint{"e.g., AB1234CD", "напр. AB1234CD"};
constexpr TextPair kVehicleTypeRequired{"Vehicle Type *", "Тип превозно средство *"};
constexpr TextPair kVehicleDetailsTitle{"Vehicle Details", "Данни за превозното средство"};
constexpr TextPair kDetailsSubtitle{"Select the make, model, and year", "Изберете марка, модел и година"};
constexpr TextPair kMakesError{"Error loading makes: ", "Грешка при зареждане на марките: "};
constexpr TextPair kProfileTitle{"Vehicle Profile", "Профил на превозното средство"};
constexpr TextPair kProfileSubtitle{"Select a preset or customize specifications",
    "Изберете готов профил или задайте спецификациите ръчно"};
constexpr TextPair kOtherTechnical{"Other Specifications", "Други спецификации"};
constexpr TextPair kAxleCount{"Number of axles", "Брой оси"};
constexpr TextPair kEmpty{"Empty: ", "Празно: "};
constexpr TextPair kMax{", Max: ", ", макс.: "};

struct NumberField {
    QString VehicleDimensions::*value;
    const char* objectName;
    TextPair label;
    TextPair hint;
};
// Dimensions first (the fourth only for trucks), then the weights in the order the card lists them.
const NumberField kDimensionFields[] = {
    {&VehicleDimensions::heightCm, "vehicleHeightField", {"Height (cm)", "Височина (см)"}, {"Enter height", "Въведете височина"}},
    {&VehicleDimensions::lengthCm, "vehicleLengthField", {"Length (cm)", "Дължина (см)"}, {"Enter length", "Въведете дължина"}},
    {&VehicleDimensions::widthCm, "vehicleWidthField", {"Width (cm)", "Ширина (см)"}, {"Enter width", "Въведете ширина"}},
    {&VehicleDimensions::heightAboveFrontAxleCm, "vehicleHeightAboveFrontAxleField",
        {"Height Above Front Axle (cm)", "Височина над предната ос (см)"}, {"Enter height", "Въведете височина"}}};
const NumberField kWeightFields[] = {
    {&VehicleDimensions::emptyWeightKg, "vehicleEmptyWeightField", {"Empty Weight (kg)", "Собствено тегло (кг)"}, fleetTexts::enterWeight},
    {&VehicleDimensions::maxAxleLoadKg, "vehicleMaxAxleLoadField", {"Max Axle Load (kg)", "Максимално натоварване на ос (кг)"},
        {"Enter load", "Въведете товар"}},
    {&VehicleDimensions::totalPermittedWeightKg, "vehicleTotalWeightField",
        {"Total Permitted Weight (kg)", "Общо допустимо тегло (кг)"}, fleetTexts::enterWeight},
    {&VehicleDimensions::technicallyPermittedWeightKg, "vehicleTechnicalWeightField",
        {"Technically Permitted Weight (kg)", "Технически допустимо тегло (кг)"}, fleetTexts::enterWeight}};

struct Choice {
    const char* key;
    const char* label;
    char16_t icon = 0;
};
// The chips' labels read the same in both languages.
constexpr Choice kCategories[] = {{"truck", "Truck", 0xe558}, {"car", "Car", 0xe531}, {"trailer", "Trailer", 0xe642}};

constexpr char16_t kRulerIcon = 0xe41c;
constexpr char16_t kScaleIcon = 0xe91a;
constexpr char16_t kInfoOutlineIcon = 0xe88f;

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(labelFont(parent));
    return label;
}

QWidget* labelled(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* caption = fieldLabel(label, box);
    caption->setBuddy(field);
    layout->addWidget(caption);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

QPushButton* chip(const QString& objectName, const QString& text, bool selected, QWidget* parent)
{
    auto* button = variantButton(objectName, text, selected ? "filled" : "outlined", parent);
    button->setCheckable(true);
    button->setChecked(selected);
    return button;
}

// A card whose body folds under its header (icon, title, the subtitle that summarises it).
QWidget* expandableCard(const QString& objectName, char16_t icon, const QString& title, const QString& subtitle,
    QWidget* body, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card);
    auto* header = new QToolButton(card);
    header->setObjectName(objectName + u"Header"_qs);
    header->setAutoRaise(true);
    header->setCheckable(true);
    header->setChecked(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setIcon(materialIconOf(icon, themeOf(parent).scheme.primary, 22));
    header->setText(title + u'\n' + subtitle);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(header);
    auto* subtitleLabel = new QLabel(subtitle, card);
    subtitleLabel->setObjectName(objectName + u"Subtitle"_qs);
    subtitleLabel->hide(); // the header shows it; kept for whoever reads the summary alone
    layout->addWidget(subtitleLabel);
    body->setParent(card);
    layout->addWidget(body);
    QObject::connect(header, &QToolButton::toggled, body, &QWidget::setVisible);
    return card;
}

} // namespace

VehicleEditorStepper::VehicleEditorStepper(FleetScreenContext context, VehicleFormOptions options, QWidget* parent)
    : QWidget(parent), m_context(context), m_account(context.account ? context.account->container() : nullptr),
      m_options(std::move(options)), m_truckId(m_options.truckId)
{
    setObjectName(QStringLiteral("vehicleEditorStepper"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_account) {
        m_trailersSubscription = m_account->listen(fleetTrailersStreamProvider, [this] {
            if (m_trailer)
                fillTrailerChoices(m_trailer, *m_account, m_state.trailerId);
        });
        m_workersSubscription = m_account->listen(workersStreamProvider, [this] {
            if (m_operator)
                fillOperatorChoices(m_operator, *m_account, m_state.operatorId, m_state.operatorName);
        });
        if (m_truckId)
            startOwnedTask(this, QStringLiteral("vehicleEditorLoad"), [this] { return loadTruck(); });
    }
    if (!m_truckId && m_options.prefill) {
        m_state.fillPrefill(m_options.prefill->plateNumber);
        watchMakes();
    }
    rebuild();
}

VehicleEditorStepper::~VehicleEditorStepper() = default;

QCoro::Task<void> VehicleEditorStepper::loadTruck()
{
    QPointer<VehicleEditorStepper> self(this);
    auto task = m_account->read(trucksRepositoryProvider).fetchTruck(*m_truckId);
    const std::optional<Truck> truck = co_await std::move(task);
    if (!self || !truck)
        co_return;
    m_state.fill(*truck);
    watchMakes();
    rebuild();
}

void VehicleEditorStepper::watchMakes()
{
    m_makesSubscription.reset();
    m_readMakes = nullptr;
    if (!m_account || !m_state.category)
        return;
    ProviderContainer* account = m_account;
    const auto changed = [this] {
        if (m_state.step == 1)
            scheduleRebuild();
    };
    if (*m_state.category == u"truck") {
        m_makesSubscription = m_account->listen(truckMakesProvider, changed);
        m_readMakes = [account]() -> const AsyncValue<QList<VehicleMakeOption>>& { return account->read(truckMakesProvider); };
    } else {
        const auto family = vehicleMakesByClassProvider(makesClassForKind(*m_state.category));
        m_makesSubscription = m_account->listen(family, changed);
        m_readMakes = [account, family]() -> const AsyncValue<QList<VehicleMakeOption>>& { return account->read(family); };
    }
}

const AsyncValue<QList<VehicleMakeOption>>* VehicleEditorStepper::makes() const
{
    return m_readMakes ? &m_readMakes() : nullptr;
}

void VehicleEditorStepper::scheduleRebuild()
{
    runOnceNextTurn(this, m_rebuildPending, [this] { rebuild(); });
}

void VehicleEditorStepper::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const int step = m_state.step;
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 8, 16, 16);
    contentLayout->addWidget(step == 0 ? buildBasicInfo() : step == 1 ? buildDetails() : buildTechnical());
    contentLayout->addStretch(1);
    const QString forward = step < VehicleEditorState::stepCount - 1 ? strings(kContinue)
                            : strings(m_truckId ? fleetTexts::save : fleetTexts::addVehicle);
    const QString stepText = strings.isEnglish() ? QStringLiteral("Step %1 of %2").arg(step + 1).arg(VehicleEditorState::stepCount)
                                                 : QStringLiteral("Стъпка %1 от %2").arg(step + 1).arg(VehicleEditorState::stepCount);
    auto* page = new StepPage(strings(m_truckId ? kEditVehicleTitle : fleetTexts::addVehicle), stepText, content, step + 1,
        VehicleEditorState::stepCount, strings(step == 0 ? fleetTexts::cancel : fleetTexts::back), forward, this);
    page->setCanGoForward(m_state.canContinue());
    // A narrow window wraps the long titles rather than widening.
    for (QLabel* label : page->findChildren<QLabel*>())
        label->setWordWrap(true);
    page->setBusy(m_busy);
    connect(page, &StepPage::closeRequested, this, &VehicleEditorStepper::cancel);
    connect(page, &StepPage::backRequested, this, &VehicleEditorStepper::goBack);
    connect(page, &StepPage::forwardRequested, this,
        [this] { startOwnedTask(this, QStringLiteral("vehicleEditorNext"), [this] { return goNext(); }); });
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    m_layout->addWidget(page);
    refreshFromScope(page);
}

QWidget* VehicleEditorStepper::buildBasicInfo()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* plate = new QLineEdit(this);
    plate->setObjectName(QStringLiteral("vehiclePlateField"));
    plate->setPlaceholderText(strings(kPlateExampleHint));
    plate->addAction(materialIconOf(0xe558, themeOf(this).scheme.onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    TextInputFormatterValidator::install(plate, UpperCaseTextFormatter());
    plate->setText(m_state.plate);
    connect(plate, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.plate = text;
        if (m_page)
            m_page->setCanGoForward(m_state.canContinue());
    });

    auto* chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("vehicleTypeChips"));
    auto* chipsLayout = new QHBoxLayout(chips);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    for (const Choice& category : kCategories) {
        const QString key = QString::fromLatin1(category.key);
        QPushButton* button = chip(u"vehicleTypeChip_"_qs + key, QString::fromLatin1(category.label), m_state.category == key, chips);
        button->setIcon(materialIconOf(category.icon, themeOf(this).scheme.primary, 18));
        connect(button, &QPushButton::clicked, this, [this, key] {
            if (m_busy)
                return;
            m_state.chooseCategory(key);
            watchMakes();
            scheduleRebuild();
        });
        chipsLayout->addWidget(button);
    }
    chipsLayout->addStretch(1);

    QWidget* plateBox = labelled(strings(fleetTexts::plateNumber) + u" *"_qs, plate, this);
    QWidget* chipsBox = labelled(strings(kVehicleTypeRequired), chips, this);
    auto* section = new FormSection(strings(kBasicTitle), strings(kBasicSubtitle), {plateBox, chipsBox}, false, this);
    section->setObjectName(QStringLiteral("vehicleEditorBasicInfoStep"));
    section->setEnabled(!m_busy);
    return section;
}

QWidget* VehicleEditorStepper::buildMakeField()
{
    const AppStrings& strings = AppStrings::of(this);
    const AsyncValue<QList<VehicleMakeOption>>* state = makes();
    if (!state || state->isLoading()) {
        auto* progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("vehicleMakesLoading"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        return progress;
    }
    if (state->hasError()) {
        const QString message = failureText(state->error());
        auto* label = new QLabel(strings(kMakesError) + message, this);
        label->setObjectName(QStringLiteral("vehicleMakesError"));
        label->setWordWrap(true);
        label->setStyleSheet(u"color: "_qs + cssColor(themeOf(this).scheme.error) + u';');
        return label;
    }
    const QList<VehicleMakeOption> list = *state->valueOrNull();
    QString text;
    for (const VehicleMakeOption& make : list) {
        if (m_state.makeKey && make.key == *m_state.makeKey)
            text = make.name;
    }
    if (text.isEmpty() && !m_state.makeKey && m_state.makeName) {
        text = *m_state.makeName;
        for (const VehicleMakeOption& make : list) {
            if (make.name.compare(*m_state.makeName, Qt::CaseInsensitive) == 0)
                text = make.name;
        }
    }
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("vehicleMakeField"));
    field->setPlaceholderText(strings(fleetTexts::makeSearchHint));
    field->setClearButtonEnabled(true);
    field->addAction(materialIconOf(0xe531, themeOf(this).scheme.onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    field->setText(text);
    QStringList names;
    for (const VehicleMakeOption& make : list)
        names.append(make.name);
    auto* completer = new QCompleter(new QStringListModel(names, field), field);
    completer->setObjectName(QStringLiteral("vehicleMakeCompleter"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setMaxVisibleItems(6);
    field->setCompleter(completer);
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this, list](const QString& name) {
        if (m_busy)
            return;
        for (const VehicleMakeOption& make : list) {
            if (make.name == name) {
                m_state.chooseMake(make.key, make.name);
                scheduleRebuild();
                return;
            }
        }
    });
    connect(field, &QLineEdit::textChanged, this, [this](const QString& now) {
        // The clear button (or the text deleted): no make any more.
        if (now.isEmpty() && (m_state.makeKey || m_state.makeName)) {
            m_state.chooseMake(std::nullopt, std::nullopt);
            if (m_page)
                m_page->setCanGoForward(m_state.canContinue());
            scheduleRebuild();
        }
    });
    return labelled(strings(fleetTexts::makeOrBrand) + u" *"_qs, field, this);
}

QWidget* VehicleEditorStepper::buildDetails()
{
    const AppStrings& strings = AppStrings::of(this);
    QList<QWidget*> children;
    if (m_state.category)
        children.append(buildMakeField());
    m_operator = nullptr;
    m_trailer = nullptr;
    if (m_state.makeKey) {
        if (!m_state.isTrailer()) {
            auto* model = new VehicleModelField(m_account, this);
            model->setText(m_state.modelName.value_or(QString()));
            model->watch(*m_state.category, *m_state.makeKey);
            connect(model, &VehicleModelField::modelChanged, this, [this](const QString& text) {
                const QString name = text.trimmed();
                m_state.chooseModel(name.isEmpty() ? std::nullopt : std::optional(name));
            });
            children.append(labelled(strings(fleetTexts::model), model, this));
        }
        auto* year = vehicleChoiceBox(u"vehicleYearField"_qs, vehicleYearChoices(strings(fleetTexts::yearHint), m_account), {}, this);
        // A stored year outside the offered range stays offered as itself.
        if (m_state.year && year->findData(int(*m_state.year)) < 0)
            year->addItem(QString::number(*m_state.year), int(*m_state.year));
        year->setCurrentIndex(m_state.year ? year->findData(int(*m_state.year)) : 0);
        connect(year, &QComboBox::activated, this, [this, year] {
            const QVariant value = year->currentData();
            m_state.year = value.isValid() ? std::optional<qint64>(value.toInt()) : std::nullopt;
        });
        children.append(labelled(strings(fleetTexts::year), year, this));
        if (!m_state.isTrailer() && m_account) {
            m_operator = vehicleChoiceBox(u"vehicleOperatorField"_qs, {}, {}, this);
            fillOperatorChoices(m_operator, *m_account, m_state.operatorId, m_state.operatorName);
            connect(m_operator, &QComboBox::activated, this, [this] {
                const QString id = m_operator->currentData().toString();
                m_state.operatorId = id.isEmpty() ? std::nullopt : std::optional(id);
                m_state.operatorName = id.isEmpty() ? std::nullopt : std::optional(m_operator->currentText());
            });
            children.append(labelled(strings(fleetTexts::operatorName), m_operator, this));
            m_trailer = vehicleChoiceBox(u"vehicleTrailerField"_qs, {}, {}, this);
            fillTrailerChoices(m_trailer, *m_account, m_state.trailerId);
            connect(m_trailer, &QComboBox::activated, this, [this] {
                const QString id = m_trailer->currentData().toString();
                m_state.trailerId = id.isEmpty() ? std::nullopt : std::optional(id);
            });
            children.append(labelled(strings(fleetTexts::trailer), m_trailer, this));
        }
    }
    auto* section = new FormSection(strings(kVehicleDetailsTitle), strings(kDetailsSubtitle), children, false, this);
    section->setObjectName(QStringLiteral("vehicleEditorDetailsStep"));
    section->setEnabled(!m_busy);
    return section;
}

QWidget* VehicleEditorStepper::buildTechnical()
{
    const AppStrings& strings = AppStrings::of(this);
    const bool trailer = m_state.isTrailer();
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("vehicleEditorTechnicalStep"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* chips = new QWidget(body);
    chips->setObjectName(QStringLiteral("vehicleProfilePresetChips"));
    auto* chipsLayout = new QGridLayout(chips);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    chipsLayout->setSpacing(8);
    int index = 0;
    for (const VehicleProfileChip& choice : vehicleProfileChips(trailer)) {
        const QString key = QString::fromLatin1(choice.key);
        QPushButton* button = chip(u"vehiclePresetChip_"_qs + key, QString::fromLatin1(choice.label), m_state.profileKey == key, chips);
        connect(button, &QPushButton::clicked, this, [this, key] {
            if (m_busy || m_state.profileKey == key) {
                scheduleRebuild(); // deselecting does nothing: the chip shows the choice again
                return;
            }
            m_state.applyPreset(key);
            scheduleRebuild();
        });
        chipsLayout->addWidget(button, index / 2, index % 2);
        ++index;
    }
    layout->addWidget(new FormSection(strings(kProfileTitle), strings(kProfileSubtitle), {chips}, false, body));

    const auto numberField = [&](const NumberField& entry, QWidget* parent) {
        auto* field = new QLineEdit(parent);
        field->setObjectName(QString::fromLatin1(entry.objectName));
        field->setPlaceholderText(strings(entry.hint));
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        field->setText(m_state.technical.*entry.value);
        QString VehicleDimensions::*member = entry.value;
        connect(field, &QLineEdit::textEdited, this, [this, field, member](const QString& text) {
            QString digits;
            for (QChar c : text) {
                if (c >= u'0' && c <= u'9')
                    digits.append(c);
            }
            if (digits != text)
                field->setText(digits);
            m_state.technical.*member = digits;
        });
        return labelled(strings(entry.label), field, parent);
    };
    if (m_state.isCustomProfile()) {
        auto* dimensions = new QWidget(body);
        auto* dimensionsLayout = new QVBoxLayout(dimensions);
        for (int i = 0; i < (trailer ? 3 : 4); ++i)
            dimensionsLayout->addWidget(numberField(kDimensionFields[i], dimensions));
        const VehicleDimensions& technical = m_state.technical;
        layout->addWidget(expandableCard(QStringLiteral("vehicleDimensionsCard"), kRulerIcon, strings(fleetTexts::dimensionsCm),
            technical.heightCm + u" x "_qs + technical.lengthCm + u" x "_qs + technical.widthCm, dimensions, body));
        auto* weights = new QWidget(body);
        auto* weightsLayout = new QVBoxLayout(weights);
        for (const NumberField& entry : kWeightFields)
            weightsLayout->addWidget(numberField(entry, weights));
        layout->addWidget(expandableCard(QStringLiteral("vehicleWeightsCard"), kScaleIcon, strings(fleetTexts::weightKg),
            strings(kEmpty) + technical.emptyWeightKg + strings(kMax) + technical.totalPermittedWeightKg, weights, body));
    }

    auto* other = new QWidget(body);
    auto* otherLayout = new QVBoxLayout(other);
    if (!trailer) {
        auto* emission =
            vehicleChoiceBox(u"vehicleEmissionField"_qs, emissionClassChoices(), int(m_state.technical.emissionClass), other);
        connect(emission, &QComboBox::activated, this, [this, emission] {
            m_state.technical.emissionClass = EmissionClass(emission->currentData().toInt());
            scheduleRebuild();
        });
        otherLayout->addWidget(labelled(strings(fleetTexts::emissionClass), emission, other));
    }
    auto* axles = vehicleChoiceBox(u"vehicleAxlesField"_qs, axleCountChoices(strings(fleetTexts::axlesSuffix)), int(m_state.technical.axleCount), other);
    connect(axles, &QComboBox::activated, this, [this, axles] {
        m_state.technical.axleCount = AxleCount(axles->currentData().toInt());
        scheduleRebuild();
    });
    otherLayout->addWidget(labelled(strings(kAxleCount), axles, other));
    QString summary = QString::number(int(m_state.technical.axleCount) + 2) + strings(fleetTexts::axlesSuffix);
    if (!trailer)
        summary += u", Euro "_qs + storedValue(m_state.technical.emissionClass).mid(4).toUpper();
    layout->addWidget(expandableCard(QStringLiteral("vehicleOtherTechnicalCard"), kInfoOutlineIcon, strings(kOtherTechnical), summary, other, body));
    layout->addStretch(1);
    body->setEnabled(!m_busy);
    return body;
}

QCoro::Task<void> VehicleEditorStepper::goNext()
{
    if (m_busy)
        co_return;
    if (!m_state.canContinue()) {
        showErrorSnackMessage(this, AppStrings::of(this)(kIncomplete));
        co_return;
    }
    if (m_state.step == VehicleEditorState::stepCount - 1) {
        co_await save();
        co_return;
    }
    m_state.goNext();
    rebuild();
}

void VehicleEditorStepper::goBack()
{
    if (m_busy)
        return;
    if (!m_state.goBack()) {
        cancel();
        return;
    }
    rebuild();
}

void VehicleEditorStepper::cancel()
{
    if (m_busy)
        return;
    leaveVehicleForm(this, m_context.router, m_options, std::nullopt);
}

void VehicleEditorStepper::setBusy(bool busy)
{
    m_busy = busy;
    if (!m_page)
        return;
    m_page->setBusy(busy);
    if (QScrollArea* scroll = m_page->findChild<QScrollArea*>(); scroll && scroll->widget())
        scroll->widget()->setEnabled(!busy);
}

QCoro::Task<void> VehicleEditorStepper::save()
{
    if (m_busy || !m_account)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    const VehicleValues values = m_state.values();
    if (values.plateNumber.isEmpty())
        co_return; // the first step does not let a blank plate through
    setBusy(true);
    QPointer<VehicleEditorStepper> self(this);
    const bool editing = m_truckId.has_value();
    auto task = storeVehicle(*m_account, m_truckId, values);
    const TruckState outcome = co_await std::move(task);
    if (!self)
        co_return;
    setBusy(false);
    if (outcome.kind == TruckState::Kind::error) {
        showErrorSnackMessage(this, strings(fleetTexts::errorPrefix) + outcome.message);
        co_return;
    }
    leaveVehicleForm(this, m_context.router, m_options, outcome.truck, strings(editing ? kVehicleUpdated : kVehicleAdded));
}

void VehicleEditorStepper::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_page)
        scheduleRebuild();
    QWidget::changeEvent(event);
}

} // namespace quorvane
