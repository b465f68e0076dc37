#include "fleet/ui/VehicleEditorSections.h"

#include "core/format/UpperCaseTextFormatter.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TrailerPickerField.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "fleet/ui/VehicleModelField.h"

#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kSectionBasicTitle{"Basic Information", "Основна информация"};
constexpr TextPair kSectionBasicSubtitle{"Enter the vehicle plate number and type",
    "Въведете регистрационния номер и типа на превозното средство"};
constexpr TextPair kSectionPlateHint{"e.g., AB1234CD", "напр. AB1234CD"};
constexpr TextPair kSectionVehicleType{"Vehicle Type *", "Тип превозно средство *"};
constexpr TextPair kSectionDetailsTitle{"Vehicle Details", "Данни за превозното средство"};
constexpr TextPair kSectionDetailsSubtitle{"Select the make, model, and year", "Изберете марка, модел и година"};
constexpr TextPair kSectionProfileTitle{"Vehicle Profile", "Профил на превозното средство"};
constexpr TextPair kSectionProfileSubtitle{"Select a preset or customize specifications",
    "Изберете готов профил или задайте спецификациите ръчно"};
constexpr TextPair kSectionOtherSpecs{"Other Specifications", "Други спецификации"};
constexpr TextPair kSectionAxleCount{"Number of axles", "Брой оси"};
constexpr TextPair kSectionEmpty{"Empty: ", "Празно: "};
constexpr TextPair kSectionMax{", Max: ", ", макс.: "};

struct SectionNumberField {
    QString VehicleDimensions::*value;
    const char* objectName;
    TextPair label;
    TextPair hint;
};
// Dimensions first (the fourth only for trucks), then the weights in the order the card lists them.
const SectionNumberField kSectionDimensionFields[] = {
    {&VehicleDimensions::heightCm, "vehicleHeightField", {"Height (cm)", "Височина (см)"}, {"Enter height", "Въведете височина"}},
    {&VehicleDimensions::lengthCm, "vehicleLengthField", {"Length (cm)", "Дължина (см)"}, {"Enter length", "Въведете дължина"}},
    {&VehicleDimensions::widthCm, "vehicleWidthField", {"Width (cm)", "Ширина (см)"}, {"Enter width", "Въведете ширина"}},
    {&VehicleDimensions::heightAboveFrontAxleCm, "vehicleHeightAboveFrontAxleField",
        {"Height Above Front Axle (cm)", "Височина над предната ос (см)"}, {"Enter height", "Въведете височина"}}};
const SectionNumberField kSectionWeightFields[] = {
    {&VehicleDimensions::emptyWeightKg, "vehicleEmptyWeightField", {"Empty Weight (kg)", "Собствено тегло (кг)"},
        fleetTexts::enterWeight},
    {&VehicleDimensions::maxAxleLoadKg, "vehicleMaxAxleLoadField", {"Max Axle Load (kg)", "Максимално натоварване на ос (кг)"},
        {"Enter load", "Въведете товар"}},
    {&VehicleDimensions::totalPermittedWeightKg, "vehicleTotalWeightField",
        {"Total Permitted Weight (kg)", "Общо допустимо тегло (кг)"}, fleetTexts::enterWeight},
    {&VehicleDimensions::technicallyPermittedWeightKg, "vehicleTechnicalWeightField",
        {"Technically Permitted Weight (kg)", "Технически допустимо тегло (кг)"}, fleetTexts::enterWeight}};

struct CategoryChipRow {
    const char* key;
    const char* label;
    char16_t icon = 0;
};
// The chips' labels read the same in both languages.
constexpr CategoryChipRow kCategoryChipRows[] = {
    {"truck", "Truck", 0xe558}, {"car", "Car", 0xe531}, {"trailer", "Trailer", 0xe642}};

constexpr char16_t kSectionRulerIcon = 0xe41c;
constexpr char16_t kSectionScaleIcon = 0xe91a;
constexpr char16_t kSectionInfoIcon = 0xe88f;

QWidget* labelledField(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = plainTextLabel(label, box);
    caption->setFont(labelFont(parent));
    caption->setBuddy(field);
    layout->addWidget(caption);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

QPushButton* choiceChip(const QString& objectName, const QString& text, bool selected, QWidget* parent)
{
    auto* button = variantButton(objectName, text, selected ? "filled" : "outlined", parent);
    button->setCheckable(true);
    button->setChecked(selected);
    return button;
}

// The card frame: a header (icon, title, the subtitle that summarises it) that folds the body.
void buildExpandableCard(QFrame* card, const QString& objectName, char16_t icon, const QString& title, const QString& subtitle,
    QWidget* body)
{
    card->setObjectName(objectName);
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card);
    auto* header = new QToolButton(card);
    header->setObjectName(objectName + u"Header"_qs);
    header->setAutoRaise(true);
    header->setCheckable(true);
    header->setChecked(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setIcon(materialIconOf(icon, themeOf(card).scheme.primary, 22));
    header->setText(title + u'\n' + subtitle);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(header);
    auto* subtitleLabel = plainTextLabel(subtitle, card);
    subtitleLabel->setObjectName(objectName + u"Subtitle"_qs);
    subtitleLabel->hide(); // the header shows it; kept for whoever reads the summary alone
    layout->addWidget(subtitleLabel);
    body->setParent(card);
    layout->addWidget(body);
    QObject::connect(header, &QToolButton::toggled, body, &QWidget::setVisible);
}

QVBoxLayout* bareColumn(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

VehicleTypeChips::VehicleTypeChips(const std::optional<QString>& category, bool busy,
    std::function<void(const std::optional<QString>&)> chosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleTypeChips"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const CategoryChipRow& option : kCategoryChipRows) {
        const QString key = QString::fromLatin1(option.key);
        const bool selected = category == key;
        QPushButton* button = choiceChip(u"vehicleTypeChip_"_qs + key, QString::fromLatin1(option.label), selected, this);
        button->setIcon(materialIconOf(option.icon, themeOf(parent ? parent : this).scheme.primary, 18));
        button->setEnabled(!busy);
        connect(button, &QPushButton::clicked, this, [chosen, key, selected] {
            if (chosen)
                chosen(selected ? std::nullopt : std::optional(key));
        });
        layout->addWidget(button);
    }
    layout->addStretch(1);
}

VehicleEditorBasicInfoStep::VehicleEditorBasicInfoStep(const VehicleEditorStepperState& state, bool busy, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleEditorBasicInfoStep"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* plate = new QLineEdit(this);
    plate->setObjectName(QStringLiteral("vehiclePlateField"));
    plate->setPlaceholderText(strings(kSectionPlateHint));
    plate->addAction(materialIconOf(0xe558, themeOf(parent ? parent : this).scheme.onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    TextInputFormatterValidator::install(plate, UpperCaseTextFormatter());
    plate->setText(state.plate);
    connect(plate, &QLineEdit::textChanged, this, &VehicleEditorBasicInfoStep::plateEdited);
    auto* chips = new VehicleTypeChips(state.category, busy,
        [this](const std::optional<QString>& category) { emit categoryChosen(category); }, this);
    QWidget* plateBox = labelledField(strings(fleetTexts::plateNumber) + u" *"_qs, plate, this);
    QWidget* chipsBox = labelledField(strings(kSectionVehicleType), chips, this);
    bareColumn(this)->addWidget(
        new FormSection(strings(kSectionBasicTitle), strings(kSectionBasicSubtitle), {plateBox, chipsBox}, false, this));
    setEnabled(!busy);
}

VehicleMakeSearchField::VehicleMakeSearchField(const QList<VehicleMakeOption>& makes, const std::optional<QString>& makeKey,
    const std::optional<QString>& makeName, bool busy,
    std::function<void(const std::optional<QString>&, const std::optional<QString>&)> chosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleMakeSearchField"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    QString text;
    for (const VehicleMakeOption& make : makes) {
        if (makeKey && make.key == *makeKey)
            text = make.name;
    }
    if (text.isEmpty() && !makeKey && makeName) {
        text = *makeName;
        for (const VehicleMakeOption& make : makes) {
            if (make.name.compare(*makeName, Qt::CaseInsensitive) == 0)
                text = make.name;
        }
    }
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("vehicleMakeField"));
    field->setPlaceholderText(strings(fleetTexts::makeSearchHint));
    field->setClearButtonEnabled(true);
    field->addAction(materialIconOf(0xe531, themeOf(parent ? parent : this).scheme.onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    field->setText(text);
    QStringList names;
    for (const VehicleMakeOption& make : makes)
        names.append(make.name);
    auto* completer = new QCompleter(new QStringListModel(names, field), field);
    completer->setObjectName(QStringLiteral("vehicleMakeCompleter"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setMaxVisibleItems(6);
    field->setCompleter(completer);
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [chosen, makes, busy](const QString& name) {
        if (busy || !chosen)
            return;
        for (const VehicleMakeOption& make : makes) {
            if (make.name == name) {
                chosen(make.key, make.name);
                return;
            }
        }
    });
    const bool held = makeKey || makeName;
    connect(field, &QLineEdit::textChanged, this, [chosen, held](const QString& now) {
        // The clear button (or the text deleted): no make any more.
        if (now.isEmpty() && held && chosen)
            chosen(std::nullopt, std::nullopt);
    });
    bareColumn(this)->addWidget(labelledField(strings(fleetTexts::makeOrBrand) + u" *"_qs, field, this));
}

VehicleYearDropdown::VehicleYearDropdown(ProviderContainer* account, std::optional<qint64> year, bool busy,
    std::function<void(std::optional<qint64>)> chosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleYearDropdown"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* box = vehicleChoiceBox(u"vehicleYearField"_qs, vehicleYearChoices(strings(fleetTexts::yearHint), account), {}, this);
    // A stored year outside the offered range stays offered as itself.
    if (year && box->findData(int(*year)) < 0)
        box->addItem(QString::number(*year), int(*year));
    box->setCurrentIndex(year ? box->findData(int(*year)) : 0);
    box->setEnabled(!busy);
    connect(box, &QComboBox::activated, this, [box, chosen] {
        const QVariant value = box->currentData();
        if (chosen)
            chosen(value.isValid() ? std::optional<qint64>(value.toInt()) : std::nullopt);
    });
    bareColumn(this)->addWidget(labelledField(strings(fleetTexts::year), box, this));
}

VehicleEditorDetailsStep::VehicleEditorDetailsStep(ProviderContainer* account, const VehicleEditorStepperState& state,
    const AsyncValue<QList<VehicleMakeOption>>* makes, bool busy, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleEditorDetailsStep"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    QList<QWidget*> children;
    if (state.category) {
        if (!makes || makes->isLoading()) {
            auto* progress = new QProgressBar(this);
            progress->setObjectName(QStringLiteral("vehicleMakesLoading"));
            progress->setRange(0, 0);
            progress->setTextVisible(false);
            progress->setFixedHeight(4);
            children.append(progress);
        } else if (makes->hasError()) {
            auto* label = plainTextLabel(strings(fleetTexts::makesLoadError) + failureText(makes->error()), this);
            label->setObjectName(QStringLiteral("vehicleMakesError"));
            label->setWordWrap(true);
            label->setStyleSheet(u"color: "_qs + cssColor(themeOf(parent ? parent : this).scheme.error) + u';');
            children.append(label);
        } else {
            children.append(new VehicleMakeSearchField(*makes->valueOrNull(), state.makeKey, state.makeName, busy,
                [this](const std::optional<QString>& key, const std::optional<QString>& name) { emit makeChosen(key, name); }, this));
        }
    }
    if (state.makeKey) {
        if (!state.isTrailer()) {
            auto* model = new VehicleModelField(account, this);
            model->setText(state.modelName.value_or(QString()));
            model->watch(*state.category, *state.makeKey);
            connect(model, &VehicleModelField::modelChosen, this, &VehicleEditorDetailsStep::modelChosen);
            children.append(labelledField(strings(fleetTexts::model), model, this));
        }
        children.append(new VehicleYearDropdown(account, state.year, busy,
            [this](std::optional<qint64> year) { emit yearChosen(year); }, this));
        if (!state.isTrailer() && account) {
            QComboBox* operatorBox = vehicleChoiceBox(u"vehicleOperatorField"_qs, {}, {}, this);
            fillOperatorChoices(operatorBox, *account, state.operatorId, state.operatorName);
            connect(operatorBox, &QComboBox::activated, this, [this, operatorBox] {
                const QString id = operatorBox->currentData().toString();
                emit operatorChosen(id.isEmpty() ? std::nullopt : std::optional(id),
                    id.isEmpty() ? std::nullopt : std::optional(operatorBox->currentText()));
            });
            children.append(labelledField(strings(fleetTexts::operatorName), operatorBox, this));
            m_operator = operatorBox;
            // Of what the field reports the trailer id is kept (none for a typed plate).
            auto* trailer = new TrailerPickerField(account, std::nullopt,
                [this](const std::optional<QString>& trailerId, const std::optional<QString>&) { emit trailerChosen(trailerId); },
                !busy, this);
            trailer->setSelectedTrailerId(state.trailerId,
                state.loadedVehicle ? state.loadedVehicle->trailerPlateNumber : std::nullopt);
            children.append(labelledField(strings(TrailerPickerField::label), trailer, this));
        }
    }
    bareColumn(this)->addWidget(
        new FormSection(strings(kSectionDetailsTitle), strings(kSectionDetailsSubtitle), children, false, this));
    setEnabled(!busy);
}

VehicleProfilePresetChips::VehicleProfilePresetChips(bool trailer, const QString& profileKey, bool busy,
    std::function<void(const QString&)> chosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleProfilePresetChips"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    int index = 0;
    for (const VehicleProfileChip& choice : vehicleProfileChips(trailer)) {
        const QString key = QString::fromLatin1(choice.key);
        QPushButton* button = choiceChip(u"vehiclePresetChip_"_qs + key, QString::fromLatin1(choice.label), profileKey == key, this);
        connect(button, &QPushButton::clicked, this, [button, chosen, key, profileKey, busy] {
            if (busy || profileKey == key) {
                button->setChecked(profileKey == key); // deselecting does nothing
                return;
            }
            if (chosen)
                chosen(key);
        });
        layout->addWidget(button, index / 2, index % 2);
        ++index;
    }
}

VehicleNumberField::VehicleNumberField(const QString& objectName, const QString& label, const QString& hint, const QString& text,
    bool busy, std::function<void(const QString&)> edited, QWidget* parent)
    : QWidget(parent)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setText(text);
    field->setEnabled(!busy);
    connect(field, &QLineEdit::textEdited, this, [field, edited](const QString& typed) {
        QString digits;
        for (QChar c : typed) {
            if (c >= u'0' && c <= u'9')
                digits.append(c);
        }
        if (digits != typed)
            field->setText(digits);
        if (edited)
            edited(digits);
    });
    bareColumn(this)->addWidget(labelledField(label, field, this));
}

namespace {

QWidget* numberFields(const SectionNumberField* first, int count, const VehicleDimensions& values, bool busy,
    const std::function<void(QString VehicleDimensions::*, const QString&)>& edited, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    for (int i = 0; i < count; ++i) {
        const SectionNumberField& entry = first[i];
        QString VehicleDimensions::*member = entry.value;
        layout->addWidget(new VehicleNumberField(QString::fromLatin1(entry.objectName), strings(entry.label), strings(entry.hint),
            values.*member, busy,
            [edited, member](const QString& digits) {
                if (edited)
                    edited(member, digits);
            },
            body));
    }
    return body;
}

} // namespace

VehicleDimensionsCard::VehicleDimensionsCard(bool trailer, const VehicleDimensions& values, bool busy,
    std::function<void(QString VehicleDimensions::*, const QString&)> edited, QWidget* parent)
    : QFrame(parent)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    QWidget* body = numberFields(kSectionDimensionFields, trailer ? 3 : 4, values, busy, edited, parent ? parent : this);
    buildExpandableCard(this, QStringLiteral("vehicleDimensionsCard"), kSectionRulerIcon, strings(fleetTexts::dimensionsCm),
        values.heightCm + u" x "_qs + values.lengthCm + u" x "_qs + values.widthCm, body);
}

VehicleWeightsCard::VehicleWeightsCard(const VehicleDimensions& values, bool busy,
    std::function<void(QString VehicleDimensions::*, const QString&)> edited, QWidget* parent)
    : QFrame(parent)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    QWidget* body = numberFields(kSectionWeightFields, 4, values, busy, edited, parent ? parent : this);
    buildExpandableCard(this, QStringLiteral("vehicleWeightsCard"), kSectionScaleIcon, strings(fleetTexts::weightKg),
        strings(kSectionEmpty) + values.emptyWeightKg + strings(kSectionMax) + values.totalPermittedWeightKg, body);
}

VehicleOtherSpecsCard::VehicleOtherSpecsCard(bool trailer, EmissionClass emission, AxleCount axles, bool busy,
    std::function<void(EmissionClass)> emissionChosen, std::function<void(AxleCount)> axleCountChosen, QWidget* parent)
    : QFrame(parent)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    if (!trailer) {
        QComboBox* box = vehicleChoiceBox(u"vehicleEmissionField"_qs, emissionClassChoices(), int(emission), body);
        box->setEnabled(!busy);
        connect(box, &QComboBox::activated, this, [box, emissionChosen] {
            if (emissionChosen)
                emissionChosen(EmissionClass(box->currentData().toInt()));
        });
        layout->addWidget(labelledField(strings(fleetTexts::emissionClass), box, body));
    }
    QComboBox* axleBox = vehicleChoiceBox(u"vehicleAxlesField"_qs, axleCountChoices(strings(fleetTexts::axlesSuffix)), int(axles), body);
    axleBox->setEnabled(!busy);
    connect(axleBox, &QComboBox::activated, this, [axleBox, axleCountChosen] {
        if (axleCountChosen)
            axleCountChosen(AxleCount(axleBox->currentData().toInt()));
    });
    layout->addWidget(labelledField(strings(kSectionAxleCount), axleBox, body));
    QString summary = QString::number(int(axles) + 2) + strings(fleetTexts::axlesSuffix);
    if (!trailer)
        summary += u", Euro "_qs + storedValue(emission).mid(4).toUpper();
    buildExpandableCard(this, QStringLiteral("vehicleOtherSpecsCard"), kSectionInfoIcon, strings(kSectionOtherSpecs), summary, body);
}

VehicleEditorSpecsStep::VehicleEditorSpecsStep(const VehicleEditorStepperState& state, bool busy, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleEditorSpecsStep"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const bool trailer = state.isTrailer();
    QVBoxLayout* layout = bareColumn(this);
    auto* chips = new VehicleProfilePresetChips(trailer, state.profileKey, busy, [this](const QString& key) { emit presetChosen(key); }, this);
    layout->addWidget(new FormSection(strings(kSectionProfileTitle), strings(kSectionProfileSubtitle), {chips}, false, this));
    if (state.isCustomProfile()) {
        const auto edited = [this](VehicleDimensionField field, const QString& digits) { emit numberEdited(field, digits); };
        layout->addWidget(new VehicleDimensionsCard(trailer, state.technical, busy, edited, this));
        layout->addWidget(new VehicleWeightsCard(state.technical, busy, edited, this));
    }
    layout->addWidget(new VehicleOtherSpecsCard(trailer, state.technical.emissionClass, state.technical.axleCount, busy,
        [this](EmissionClass value) { emit emissionChosen(value); }, [this](AxleCount value) { emit axleCountChosen(value); }, this));
    layout->addStretch(1);
    setEnabled(!busy);
}

} // namespace quorvane
