/*
 * Lets the user pick a model from a list or type one, switching between the two pages of a stacked
 * widget. `watch` subscribes to the models of a make, and each change of them leads to
 * `showModels`, which picks the page and fills the list. The text field holds the current model
 * even while the list is shown, because a pick is written into it. Changes go out through
 * `modelChosen`, whether the user made them or the list corrected the spelling.
 */
#include "fleet/ui/VehicleModelField.h"

#include "core/shell/AppStrings.h"
#include "fleet/logic/FleetProviders.h"

#include <QComboBox>
#include <QLineEdit>

namespace quorvane {

namespace {
constexpr TextPair kOtherModel{"Other", "Друг"};
constexpr TextPair kModelHint{"Enter the vehicle's model", "Въведете модел на превозното средство"};
constexpr TextPair kModelChoiceHint{"Select the vehicle's model", "Изберете модел на превозното средство"};
// This and the next text are what `problem` returns; as pairs they leave the choice of language to
// the caller.
constexpr TextPair kSelectModel{"Please select a model", "Моля, изберете модел"};
constexpr TextPair kEnterModel{"Please enter a model", "Моля, въведете модел"};
} // namespace

VehicleModelField::VehicleModelField(ProviderContainer* account, QWidget* parent) : QStackedWidget(parent), m_account(account)
{
    m_model = new QLineEdit;
    m_model->setObjectName(QStringLiteral("vehicleModelField"));
    m_choice = new QComboBox;
    m_choice->setObjectName(QStringLiteral("vehicleModelChoice"));
    // `textEdited` fires for typing only, so the `setText` and `clear` calls elsewhere in this
    // class do not report a model through it.
    connect(m_model, &QLineEdit::textEdited, this, [this](const QString& text) { emit modelChosen(VehicleModelOption{text, text}); });
    connect(m_choice, &QComboBox::activated, this, [this] {
        const QString name = m_choice->currentData().toString();
        // The hint and "Other" both carry an empty name, so the index has to be tested first to
        // tell them apart. Both end in an empty option being emitted; a named model returns before
        // that.
        if (m_choice->currentIndex() == 0) {
            m_model->clear();
        } else if (name.isEmpty()) {
            // "Other": the user's own model, for as long as the form is open.
            m_freeModel = true;
            m_model->clear();
            setCurrentWidget(m_model);
            m_model->setFocus();
        } else {
            m_model->setText(name);
            emit modelChosen(VehicleModelOption{name, name});
            return;
        }
        emit modelChosen(VehicleModelOption{});
    });
    addWidget(m_model);
    addWidget(m_choice);
    // As tall as the taller of the two once styled (sizeHint): a height taken from the unstyled
    // text field squashed both. A page shown for the first time is polished then, and may grow.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
    // The list is still empty here, so this only sets the placeholder.
    retranslate();
}

VehicleModelField::~VehicleModelField() = default;

QSize VehicleModelField::sizeHint() const
{
    return m_model->sizeHint().expandedTo(m_choice->sizeHint());
}

QSize VehicleModelField::minimumSizeHint() const
{
    // The width may shrink to the wider of the two minimums, but the height stays at the full hint
    // so that a tight layout cannot squash the field.
    return QSize(m_model->minimumSizeHint().expandedTo(m_choice->minimumSizeHint()).width(), sizeHint().height());
}

QString VehicleModelField::text() const
{
    return m_model->text();
}

void VehicleModelField::setText(const QString& text)
{
    // Does not itself emit, but `showModels` may do so when the list spells the model differently.
    m_model->setText(text);
    showModels();
}

std::optional<TextPair> VehicleModelField::problem() const
{
    // Index 0 is the hint and -1 an empty selection, and neither is a model. Typed text is judged
    // trimmed, so spaces alone count as blank, though `text` returns them untrimmed.
    if (currentWidget() == m_choice)
        return m_choice->currentIndex() <= 0 ? std::optional(kSelectModel) : std::nullopt;
    return m_model->text().trimmed().isEmpty() ? std::optional(kEnterModel) : std::nullopt;
}

void VehicleModelField::watch(const QString& category, const QString& makeKey)
{
    m_makeKey = makeKey;
    // The former subscription and reader go first, so that a make without a list, or an empty key,
    // ends up with no reader and thus with free text.
    m_subscription.reset();
    m_readModels = nullptr;
    if (m_account && !makeKey.isEmpty() && !category.isEmpty() && category != u"trailer") {
        ProviderContainer* account = m_account;
        if (category == u"truck") {
            const auto family = truckModelsProvider(makeKey);
            m_subscription = m_account->listen(family, [this] { showModels(); });
            // The reader keeps the account as a plain pointer, so the account has to outlive this
            // field.
            m_readModels = [account, family]() -> const AsyncValue<QList<VehicleModelEntry>>& { return account->read(family); };
        } else {
            const auto family = vehicleModelsByClassProvider(vehicleModelsKey(makesClassForKind(category), makeKey));
            m_subscription = m_account->listen(family, [this] { showModels(); });
            m_readModels = [account, family]() -> const AsyncValue<QList<VehicleModelEntry>>& { return account->read(family); };
        }
    }
    showModels();
}

// Runs after each `watch`, `setText` and change of the models, so it has to give the same result
// when repeated. "Other" and a missing reader both lead straight to free text.
void VehicleModelField::showModels()
{
    if (m_freeModel || !m_readModels) {
        setCurrentWidget(m_model);
        return;
    }
    const AsyncValue<QList<VehicleModelEntry>>& state = m_readModels();
    // Until the models arrive, the page and its items stay as they were; the subscription calls
    // again after the load.
    if (state.isLoading())
        return;
    QStringList models;
    for (const VehicleModelEntry& entry : state.valueOrNull() ? *state.valueOrNull() : QList<VehicleModelEntry>())
        models.append(entry.name);
    // Covers a failed load without a value as well as a catalogue that has no models for the make.
    if (models.isEmpty())
        models = builtInModels(m_makeKey);
    models.removeAll(QStringLiteral("Other")); // offered once, as the way to free text
    const QString current = m_model->text().trimmed();
    qsizetype match = -1;
    for (qsizetype i = 0; i < models.size() && match < 0; ++i) {
        if (models[i].compare(current, Qt::CaseInsensitive) == 0)
            match = i;
    }
    // A stored model the list does not know stays as typed rather than being dropped.
    if (models.isEmpty() || (!current.isEmpty() && match < 0)) {
        setCurrentWidget(m_model);
        return;
    }
    m_choice->clear();
    m_choice->addItem(AppStrings::of(this)(kModelChoiceHint), QString()); // nothing chosen yet
    for (const QString& model : models)
        m_choice->addItem(model, model);
    m_choice->addItem(AppStrings::of(this)(kOtherModel), QString());
    if (match >= 0) {
        // The hint takes index 0 and shifts the models by one: with the models A, B, C and the
        // text "b", `match` is 1 and index 2 is selected.
        m_choice->setCurrentIndex(int(match) + 1);
        // Compared untrimmed and by letter case, so " b" becomes "B" and is reported. On the next
        // run the texts are equal and nothing is emitted, which keeps a receiver that sets the
        // text again from causing a loop.
        if (m_model->text() != models[match]) {
            m_model->setText(models[match]); // the catalogue's own spelling
            emit modelChosen(VehicleModelOption{models[match], models[match]});
        }
    } else {
        m_choice->setCurrentIndex(0);
    }
    setCurrentWidget(m_choice);
}

void VehicleModelField::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_model->setPlaceholderText(strings(kModelHint));
    // A filled list has at least the hint first and "Other" last, and only these two are
    // translated. Changing texts in place keeps the selection and the stored names.
    if (m_choice->count() > 1) {
        m_choice->setItemText(0, strings(kModelChoiceHint));
        m_choice->setItemText(m_choice->count() - 1, strings(kOtherModel));
    }
}

} // namespace quorvane
