/*
 * Shows the form in which a truck, car or trailer is added or edited, and stores it. `m_state`
 * holds the values: user input flows from the fields into it through signals, and `showState()`
 * and `showTechnical()` write it back to the fields with `m_showing` set, so that filling a field
 * is not taken for input. The fields open step by step, as the category brings the make, the make
 * the model, and both the year. Reading a vehicle and storing it are coroutines, which check after
 * the wait that the form still lives before they touch it.
 */
#include "fleet/ui/TruckFormScreen.h"

#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TextHelpers.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/TruckActionsController.h"
#include "fleet/ui/FleetPageAccount.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TechnicalSpecificationsSection.h"
#include "fleet/ui/TrailerPickerField.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "fleet/ui/VehicleModelField.h"
#include "people/api/PeopleProviders.h"

#include <QComboBox>
#include <QCompleter>
#include <QStringListModel>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kAddTitle{"Add new truck", "Добавяне на нов камион"};
constexpr TextPair kEditTruckTitle{"Edit truck", "Редактиране на камион"};
constexpr TextPair kAddTrailerTitle{"Add new trailer", "Добавяне на ново ремарке"};
constexpr TextPair kEditTrailerTitle{"Edit trailer", "Редактиране на ремарке"};
constexpr TextPair kTruckPlateHint{"Enter the truck's plate number", "Въведете регистрационния номер на камиона"};
constexpr TextPair kPlateRequired{"Please enter a plate number", "Моля, въведете регистрационен номер"};
constexpr TextPair kCategory{"Vehicle category", "Категория превозно средство"};
constexpr TextPair kCategoryHint{"Select the vehicle category", "Изберете категория превозно средство"};
constexpr TextPair kTruckAdded{"Truck added successfully", "Камионът е добавен успешно"};
constexpr TextPair kTruckUpdated{"Truck updated successfully", "Камионът е обновен успешно"};

} // namespace

TruckFormScreen::TruckFormScreen(PageContext context, VehicleFormOptions options, QWidget* parent)
    : QWidget(parent), m_context(context), m_account(fleetAccount(context)),
      m_options(std::move(options)), m_truckId(m_options.truckId)
{
    setObjectName(QStringLiteral("truckFormScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    auto* top = new QHBoxLayout;
    m_back = variantButton(QStringLiteral("vehicleFormBack"), QString(), "text", this);
    connect(m_back, &QPushButton::clicked, this, [this] {
        // Leaving is barred while a save runs. The `std::nullopt` tells that no vehicle was
        // stored.
        if (!m_state.busy)
            leaveVehicleForm(this, m_context.router, m_options, std::nullopt);
    });
    top->addWidget(m_back);
    m_title = plainTextLabel();
    m_title->setObjectName(QStringLiteral("vehicleFormTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600;"));
    top->addWidget(m_title, 1);
    outer->addLayout(top);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(makeFieldsGrid());
    outer->addWidget(scroll, 1);

    m_save = variantButton(QStringLiteral("vehicleSaveButton"), QString(), "filled", this);
    connect(m_save, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("vehicleSave"), [this] { return save(); }); });
    outer->addWidget(m_save, 0, Qt::AlignRight);

    // The signals are connected before the first `showState()`, which sets `m_showing` so that its
    // own writes do not come back as input.
    connectFieldsToState();

    // The presence of an id alone decides between editing and adding. A prefilled plate is used
    // only for a new vehicle; an existing one brings its own plate when `loadTruck()` ends.
    m_state.editing = m_truckId.has_value();
    if (!m_truckId && m_options.prefill)
        m_state.fillPrefill(m_options.prefill->plateNumber);
    retranslate();
    showState();

    // Without an account the form is still drawn, but nothing is read, and `save()` returns at
    // once.
    if (m_account) {
        m_workersSubscription = m_account->listen(workersStreamProvider, [this] { fillWorkers(); });
        // The operator list is filled now with what is known, and by the listener again whenever
        // the workers change.
        fillWorkers();
        if (m_truckId)
            startOwnedTask(this, QStringLiteral("vehicleFormLoad"), [this] { return loadTruck(); });
    }
}

TruckFormScreen::~TruckFormScreen() = default;

// Lays the fields out in four grid columns: label and field on the left (0 and 1), label and field
// on the right (2 and 3). The messages sit in rows of their own, below the field they are about.
QWidget* TruckFormScreen::makeFieldsGrid()
{
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(16);
    int row = 0;
    const auto addField = [&](QLabel*& label, QWidget* field, int column = 0) {
        label = plainTextLabel();
        // A long label wraps: the field beside it keeps the width its choice and hint need.
        label->setWordWrap(true);
        label->setBuddy(field);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
        // Only a right-hand field ends the row, so a left-hand one must be added first. Plate and
        // category thus share row 0, the plate's message takes row 1 through its own `row++`, and
        // make and model come in row 2.
        if (column == 1)
            ++row;
    };

    m_plate = new QLineEdit;
    m_plate->setObjectName(QStringLiteral("vehiclePlateField"));
    addField(m_plateLabel, m_plate);
    // The texts come with the language.
    m_category = vehicleChoiceBox(u"vehicleCategoryField"_qs,
        {{QString(), QString()}, {QString(), u"truck"_qs}, {QString(), u"car"_qs}, {QString(), u"trailer"_qs}});
    addField(m_categoryLabel, m_category, 1);
    m_plateError = plainTextLabel();
    m_plateError->setObjectName(QStringLiteral("vehiclePlateError"));
    m_plateError->hide();
    grid->addWidget(m_plateError, row++, 1);

    // The make field, or in its place the make list's loading bar or its failure.
    auto* makeBox = new QWidget;
    auto* makeLayout = new QVBoxLayout(makeBox);
    makeLayout->setContentsMargins(0, 0, 0, 0);
    m_make = new QLineEdit;
    m_make->setObjectName(QStringLiteral("vehicleMakeField"));
    makeLayout->addWidget(m_make);
    m_makesLoading = busyBar(QStringLiteral("vehicleMakesLoading"), makeBox);
    makeLayout->addWidget(m_makesLoading);
    m_makesError = errorTextLabel(QStringLiteral("vehicleMakesError"), makeBox);
    makeLayout->addWidget(m_makesError);
    addField(m_makeLabel, makeBox);
    // `addField()` made the whole box the label's buddy; the focus should go to the line edit
    // inside it instead.
    m_makeLabel->setBuddy(m_make);
    // The completer starts with an empty list, which `watchMakes()` fills for the chosen category.
    // Typed text matches anywhere in a name, in either case.
    m_makeCompleter = new QCompleter(new QStringListModel(m_make), m_make);
    m_makeCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    m_makeCompleter->setFilterMode(Qt::MatchContains);
    m_makeCompleter->setObjectName(QStringLiteral("vehicleMakeCompleter"));
    m_make->setCompleter(m_makeCompleter);
    connect(m_makeCompleter, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& name) {
        // The text is set first, because `makeChosen()` reads the make from the field and not from
        // an argument.
        m_make->setText(name);
        makeChosen(true);
    });
    // This can follow a choice from the completer for the same make; `makeChosen()` returns early
    // when the key has not changed, so the second call does no harm to the chosen model.
    connect(m_make, &QLineEdit::editingFinished, this, [this] { makeChosen(true); });
    m_model = new VehicleModelField(m_account);
    addField(m_modelLabel, m_model, 1);
    m_makeError = errorTextLabel(QStringLiteral("vehicleMakeError"), body);
    grid->addWidget(m_makeError, row, 1);
    m_modelError = errorTextLabel(QStringLiteral("vehicleModelError"), body);
    grid->addWidget(m_modelError, row++, 3);

    m_year = vehicleChoiceBox(u"vehicleYearField"_qs, vehicleYearChoices(QString(), m_account));
    addField(m_yearLabel, m_year);
    m_operator = vehicleChoiceBox(u"vehicleOperatorField"_qs, {});
    addField(m_operatorLabel, m_operator, 1);
    m_yearError = errorTextLabel(QStringLiteral("vehicleYearError"), body);
    grid->addWidget(m_yearError, row++, 1);
    // Of what the field reports the form keeps the trailer id: none for "No trailer" or a typed
    // plate that is no trailer of the fleet.
    m_trailer = new TrailerPickerField(m_account, std::nullopt,
        [this](const std::optional<QString>& trailerId, const std::optional<QString>&) { m_state.trailerId = trailerId; });
    addField(m_trailerLabel, m_trailer);
    // The technical data in its own expandable card, across the form.
    m_technical = new TechnicalSpecificationsSection(body);
    // The trailer field stands alone on the left of row 6 and did not end its row, so the row is
    // advanced here before use: the section goes to row 7, across all four columns.
    grid->addWidget(m_technical, ++row, 0, 1, 4);
    m_emission = m_technical->emissionField();
    m_axles = m_technical->axlesField();
    m_numbers = m_technical->numberFields();
    // The empty row below takes the spare height, which keeps the fields together at the top.
    grid->setRowStretch(row + 1, 1);
    return body;
}

// Ties each field to its value in `m_state`. Handlers that copy a field's value do nothing while
// `m_showing` is set; those that hide a message run in either case.
void TruckFormScreen::connectFieldsToState()
{
    connect(m_plate, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_state.plate = text;
    });
    // A message is about the value it was given: a change of the value takes it away.
    connect(m_plate, &QLineEdit::textChanged, m_plateError, &QLabel::hide);
    connect(m_make, &QLineEdit::textChanged, m_makeError, &QLabel::hide);
    connect(m_model, &VehicleModelField::modelChosen, m_modelError, &QLabel::hide);
    connect(m_year, &QComboBox::currentIndexChanged, m_yearError, &QLabel::hide);
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
        if (m_showing)
            return;
        const QString category = m_category->currentData().toString();
        // The hint at the top of the box has an empty string as its data, which becomes "no
        // category" in the state.
        m_state.chooseCategory(category.isEmpty() ? std::nullopt : std::optional(category));
        {
            // The flag is set here so that emptying the make does not write to the state again
            // after `chooseCategory()`. It is lifted at the end of the block, before
            // `categoryShown()`.
            const QScopedValueRollback showing(m_showing, true);
            m_make->clear();
            m_model->setText(QString());
        }
        categoryShown();
    });
    // Typed text is the make as far as saving goes; the list's key follows when the field is left.
    connect(m_make, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_state.makeName = trimToNull(text);
    });
    // Also while the state is being shown: the catalogue's own spelling of a stored model counts.
    connect(m_model, &VehicleModelField::modelChosen, this, [this](const VehicleModelOption& model) {
        m_state.chooseModel(model);
        revealFields();
    });
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] {
        if (m_showing)
            return;
        const QVariant year = m_year->currentData();
        // An item without data, such as a hint, clears the year.
        m_state.year = year.isValid() ? std::optional<qint64>(year.toInt()) : std::nullopt;
    });
    connect(m_technical, &TechnicalSpecificationsSection::profileChosen, this, [this](const QString& key) {
        // The preset changes the state first, then the fields are drawn from it; `showTechnical()`
        // keeps those writes from coming back as input.
        m_state.applyPreset(key);
        showTechnical();
    });
    connect(m_emission, &QComboBox::currentIndexChanged, this, [this] {
        // The item's data is the enum's number, the same number by which `showTechnical()` finds
        // the item again.
        if (!m_showing)
            m_state.technical.emissionClass = EmissionClass(m_emission->currentData().toInt());
    });
    connect(m_axles, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            m_state.technical.axleCount = AxleCount(m_axles->currentData().toInt());
    });
    // The fields and `vehicleNumberTexts` are matched by index, here and in `showTechnical()`, so
    // both must keep the same order. Each handler holds its own member pointer and writes that one
    // text.
    for (int i = 0; i < int(m_numbers.size()); ++i) {
        connect(m_numbers[i], &QLineEdit::textChanged, this, [this, member = vehicleNumberTexts[i]](const QString& text) {
            if (!m_showing)
                m_state.technical.*member = text;
        });
    }
    // `activated` comes only from a choice by the user, so refilling the list cannot change the
    // operator and no check of `m_showing` is needed. The id and name are set or cleared together.
    connect(m_operator, &QComboBox::activated, this, [this] {
        const QString id = m_operator->currentData().toString();
        m_state.operatorId = id.isEmpty() ? std::nullopt : std::optional(id);
        m_state.operatorName = id.isEmpty() ? std::nullopt : std::optional(m_operator->currentText());
    });
}

// Reads the vehicle being edited and fills the form from it. It dereferences both the account and
// the id, so it may be started only when both are there, as the constructor does.
QCoro::Task<void> TruckFormScreen::loadTruck()
{
    // The account may end (a sign-out) while the vehicle is read: the form is filled from it only
    // while both the form and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    // The ticket goes along into the state's own reading as well, so the same condition is known
    // there.
    auto task = m_state.loadTruck(*m_account, *m_truckId, alive);
    const bool filled = co_await std::move(task);
    // `alive` must be tested before any member is used: after the wait the form may be gone. When
    // nothing was filled, the fields stay as they are.
    if (!alive || !filled)
        co_return;
    showState();
    // `showState()` leaves out the trailer and the operator, so both are set from the loaded state
    // here and in `fillWorkers()`.
    m_trailer->setSelectedTrailerId(m_state.trailerId,
        m_state.loadedVehicle ? m_state.loadedVehicle->trailerPlateNumber : std::nullopt);
    fillWorkers();
    // Finds the key of the stored make. It is not a choice by the user, so the stored model is
    // kept even if the key turns out different.
    makeChosen(false);
}

// Needs an account, as all its callers have. The operator is taken from the state, not from what
// the box shows at the moment.
void TruckFormScreen::fillWorkers()
{
    fillOperatorChoices(m_operator, *m_account, m_state.operatorId, m_state.operatorName);
}

// Follows the make list of the category shown in the box, and offers its names in the completer.
// It is run again for each category shown.
void TruckFormScreen::watchMakes()
{
    // The old subscription, reader and names are dropped before the early return, so that no
    // category is left with the makes of the one before.
    m_makesSubscription.reset();
    m_readMakes = nullptr;
    static_cast<QStringListModel*>(m_makeCompleter->model())->setStringList({});
    const QString category = m_category->currentData().toString();
    if (!m_account || category.isEmpty())
        return;
    const auto offer = [this] {
        // A list still loading or failed gives no value, and the completer then gets no names;
        // `revealFields()` shows the bar or the failure in place of the field.
        const QList<VehicleMakeOption>* makes = m_readMakes ? m_readMakes().valueOrNull() : nullptr;
        QStringList names;
        for (const VehicleMakeOption& make : makes ? *makes : QList<VehicleMakeOption>())
            names.append(make.name);
        static_cast<QStringListModel*>(m_makeCompleter->model())->setStringList(names);
        revealFields();
    };
    ProviderContainer* account = m_account;
    // Trucks have a make list of their own; the other categories read theirs by the class that
    // `makesClassForKind()` gives. The reader must ask the same provider that is listened to, so
    // it keeps a copy of `family`.
    if (category == u"truck") {
        m_makesSubscription = m_account->listen(truckMakesProvider, offer);
        m_readMakes = [account]() -> const AsyncValue<QList<VehicleMakeOption>>& { return account->read(truckMakesProvider); };
    } else {
        const auto family = vehicleMakesByClassProvider(makesClassForKind(category));
        m_makesSubscription = m_account->listen(family, offer);
        m_readMakes = [account, family]() -> const AsyncValue<QList<VehicleMakeOption>>& { return account->read(family); };
    }
    // Shows the present state of the list without waiting for a change. It comes last because it
    // reads through `m_readMakes`, which is set just above.
    offer();
}

// Turns the text of the make field into a make key and lets the model field follow it. `byUser`
// tells a choice in the form from the filling of a stored vehicle.
void TruckFormScreen::makeChosen(bool byUser)
{
    const QString make = m_make->text().trimmed();
    QString key;
    if (const QList<VehicleMakeOption>* makes = m_readMakes ? m_readMakes().valueOrNull() : nullptr) {
        // The comparison ignores case. The loop runs to the end, so if two names matched, the
        // later one's key would count.
        for (const VehicleMakeOption& option : *makes) {
            if (option.name.compare(make, Qt::CaseInsensitive) == 0)
                key = option.key;
        }
    }
    // A make that is not in the list, or typed before the list is there, gets a key derived from
    // its text. An empty field keeps the empty key, which stands for no make.
    if (key.isEmpty() && !make.isEmpty())
        key = makeAliasKey(make);
    // The same key means the same make, even if it was typed differently, so the model already
    // chosen stays.
    if (key == m_state.makeKey.value_or(QString()))
        return;
    // Another make's model does not belong to this one.
    if (byUser && m_state.makeKey && !m_model->isFreeText()) {
        m_model->setText(QString());
        m_state.chooseModel({});
    }
    // The key must be in the state before `revealFields()`, which decides from it whether model
    // and year show.
    m_state.makeKey = key.isEmpty() ? std::nullopt : std::optional(key);
    m_model->watch(m_state.category.value_or(QString()), key);
    revealFields();
}

// Shows each field once what it depends on is known. This also decides what must be filled in,
// since `save()` passes over a hidden make, model or year.
void TruckFormScreen::revealFields()
{
    const AppStrings& strings = AppStrings::of(this);
    const bool category = m_state.category.has_value();
    const bool make = m_state.makeKey.has_value();
    const bool trailer = m_state.category.value_or(QString()) == u"trailer";
    // A model the catalogue does not know (a stored one, or typed) counts as chosen as well.
    const bool model = !m_state.modelKey.value_or(QString()).isEmpty() || !m_state.modelName.value_or(QString()).isEmpty();
    const AsyncValue<QList<VehicleMakeOption>>* makes = m_readMakes ? &m_readMakes() : nullptr;
    const bool makesFailed = makes && makes->hasError();
    // Loading means neither an error nor a value. A list that has failed counts as failed even if
    // it still holds an earlier value.
    const bool makesLoading = makes && !makesFailed && !makes->valueOrNull();
    m_makeLabel->setVisible(category);
    m_make->setVisible(category && !makesFailed && !makesLoading);
    m_makesLoading->setVisible(category && makesLoading);
    m_makesError->setVisible(category && makesFailed);
    if (makesFailed)
        m_makesError->setText(strings(fleetTexts::makesLoadError) + failureText(makes->error()));
    if (!category || makesFailed || makesLoading)
        m_makeError->hide();
    // For a truck with a make but no model, the model shows and the year does not; once a model is
    // chosen the year appears. A trailer has no model field, so its make alone brings the year.
    const bool showModel = category && !trailer && make;
    m_modelLabel->setVisible(showModel);
    m_model->setVisible(showModel);
    // A message goes with its field, or it would stay on the form with nothing above it.
    if (!showModel)
        m_modelError->hide();
    const bool showYear = make && (model || trailer);
    m_yearLabel->setVisible(showYear);
    m_year->setVisible(showYear);
    if (!showYear)
        m_yearError->hide();
}

// Writes the state into the fields. The trailer and operator are not among them and are set by
// whoever changes them.
void TruckFormScreen::showState()
{
    {
        const QScopedValueRollback showing(m_showing, true);
        // `findData()` gives -1 for a category the box does not offer; `std::max` turns that into
        // 0, the hint.
        m_category->setCurrentIndex(std::max(0, m_category->findData(m_state.category.value_or(QString()))));
        m_plate->setText(m_state.plate);
        m_make->setText(m_state.makeName.value_or(QString()));
        m_model->setText(m_state.modelName.value_or(QString()));
        // A stored year the list does not offer stays in the state and is saved as it was.
        m_year->setCurrentIndex(m_state.year ? std::max(0, m_year->findData(int(*m_state.year))) : 0);
    }
    // Both calls come after the block, when the plate, category, make, model and year stand in
    // their fields. `categoryShown()` needs this, as `watchMakes()` reads the category from the
    // box.
    showTechnical();
    categoryShown();
}

void TruckFormScreen::showTechnical()
{
    {
        // The rollback restores the former value on leaving the block, not plainly `false`, so it
        // would keep the guard of a caller that had already set it.
        const QScopedValueRollback showing(m_showing, true);
        for (int i = 0; i < int(m_numbers.size()); ++i)
            m_numbers[i]->setText(m_state.technical.*vehicleNumberTexts[i]);
        m_emission->setCurrentIndex(m_emission->findData(int(m_state.technical.emissionClass)));
        m_axles->setCurrentIndex(m_axles->findData(int(m_state.technical.axleCount)));
    }
    m_technical->setProfile(m_state.profileKey, m_state.isTrailer());
}

// Brings all that hangs on the category into line: the make and model lists, the operator and
// trailer fields, the texts and the shown fields.
void TruckFormScreen::categoryShown()
{
    watchMakes();
    m_model->watch(m_state.category.value_or(QString()), m_state.makeKey.value_or(QString()));
    const bool trailer = m_state.isTrailer();
    // A trailer has neither an operator nor a trailer of its own here. `busy` is tested too, so
    // that showing a category does not enable the fields during a save.
    m_operator->setEnabled(!trailer && !m_state.busy);
    m_trailer->setEnabled(!trailer && !m_state.busy);
    retranslate();
    revealFields();
}

void TruckFormScreen::setBusy(bool busy)
{
    // The flag is kept beside the disabled widgets because the back button's handler, `save()` and
    // `categoryShown()` ask for it.
    m_state.busy = busy;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_plate, m_category, m_make, m_model, m_year, m_technical,
             m_emission, m_axles, m_back, m_save})
        widget->setEnabled(!busy);
    // These two stay out of the loop above: the end of a save would otherwise enable them for a
    // trailer as well.
    m_operator->setEnabled(!busy && !m_state.isTrailer());
    m_trailer->setEnabled(!busy && !m_state.isTrailer());
    for (QLineEdit* field : m_numbers)
        field->setEnabled(!busy);
}

// Checks the shown fields, stores the vehicle and leaves the form on success. On failure the form
// stays open with its values and tells the error.
QCoro::Task<void> TruckFormScreen::save()
{
    // A second start while one save is running ends here, so the vehicle is not stored twice.
    if (m_state.busy || !m_account)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    // The values are taken once, before the wait, and live in the coroutine until it ends.
    const VehicleValues values = m_state.values();
    // Every shown field is checked at once, so that each fault is told under its field.
    const bool plateOk = !values.plateNumber.isEmpty();
    m_plateError->setVisible(!plateOk);
    // A hidden field counts as filled, since the user has no way to fill it.
    const bool makeOk = m_make->isHidden() || !m_make->text().trimmed().isEmpty();
    // `retranslate()` sets the plate's message only; those for make, model and year get their text
    // here, in the language of the moment.
    m_makeError->setText(strings(fleetTexts::selectBrand));
    m_makeError->setVisible(!makeOk);
    const std::optional<TextPair> modelProblem = !m_model->isHidden() ? m_model->problem() : std::nullopt;
    m_modelError->setText(modelProblem ? strings(*modelProblem) : QString());
    m_modelError->setVisible(modelProblem.has_value());
    // A stored year the list does not offer is kept, so it counts as chosen.
    const bool yearOk = m_year->isHidden() || m_state.year.has_value();
    m_yearError->setText(strings(fleetTexts::selectYear));
    m_yearError->setVisible(!yearOk);
    if (!plateOk || !makeOk || modelProblem || !yearOk)
        co_return;
    setBusy(true);
    // The form may be destroyed while the vehicle is being stored. The pointer is then null, and
    // the coroutine ends without touching any member.
    QPointer<TruckFormScreen> self(this);
    const bool editing = m_state.editing;
    auto task = storeVehicle(*m_account, m_truckId, values);
    const TruckState outcome = co_await std::move(task);
    if (!self)
        co_return;
    // The fields are enabled again before the outcome is looked at, so that after an error the
    // user can correct the values and save once more.
    setBusy(false);
    if (outcome.kind == TruckState::Kind::error) {
        showErrorSnackMessage(this, strings.isEnglish()
                                        ? QStringLiteral("Error %1 truck: %2").arg(editing ? u"Update"_qs : u"Add"_qs, outcome.message)
                                        : QStringLiteral("Грешка при %1 на камиона: %2").arg(editing ? u"Обнови"_qs : u"Добави"_qs, outcome.message));
        co_return;
    }
    leaveVehicleForm(this, m_context.router, m_options, outcome.truck, strings(editing ? kTruckUpdated : kTruckAdded));
}

// Sets the texts for the form's language. It is also run from `categoryShown()`, because the title
// depends on whether the vehicle is a trailer.
void TruckFormScreen::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    // The form names what is being added or edited: a trailer is no truck.
    const bool trailer = m_state.isTrailer();
    m_title->setText(strings(trailer ? (m_truckId ? kEditTrailerTitle : kAddTrailerTitle) : (m_truckId ? kEditTruckTitle : kAddTitle)));
    m_model->retranslate();
    m_back->setText(u"← "_qs + strings(commonTexts::back));
    m_plateLabel->setText(strings(fleetSharedTexts::plateNumber));
    m_plate->setPlaceholderText(strings(kTruckPlateHint));
    m_plateError->setText(strings(kPlateRequired));
    m_categoryLabel->setText(strings(kCategory));
    // The items are set by position, so the order must be that of `makeFieldsGrid()`: hint, truck,
    // car, trailer.
    m_category->setItemText(0, strings(kCategoryHint));
    m_category->setItemText(1, strings(commonTexts::truck));
    m_category->setItemText(2, strings(fleetSharedTexts::car));
    m_category->setItemText(3, strings(commonTexts::trailer));
    m_makeLabel->setText(strings(fleetTexts::makeOrBrand));
    m_make->setPlaceholderText(strings(fleetTexts::makeSearchHint));
    m_modelLabel->setText(strings(commonTexts::model));
    m_yearLabel->setText(strings(commonTexts::year));
    // Only the hint at index 0 needs words; the years below it are left alone.
    m_year->setItemText(0, strings(fleetTexts::yearHint));
    m_operatorLabel->setText(strings(fleetSharedTexts::operatorText));
    // The choices were filled before the form knew its language.
    retranslateOperatorChoices(m_operator);
    m_trailerLabel->setText(strings(commonTexts::trailerPlateNumberOptional));
    m_save->setText(strings(m_truckId ? commonTexts::saveChanges : commonTexts::addTruck));
    // The section is given its profile anew, since the kind of vehicle may have changed along with
    // the texts.
    m_technical->setProfile(m_state.profileKey, m_state.isTrailer());
}

void TruckFormScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
