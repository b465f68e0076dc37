/*
 * Edits one goods line in a modal form, with m_fields as the state behind the widgets. A handler
 * that redraws first reads the typed texts into m_fields, then applies its rule, and showFields
 * writes the whole state back to the widgets. While code fills the combo boxes, m_updating is set
 * so that their signals are not taken for the user's choices. Saving validates the same state, and
 * either shows the messages and stays open or hands the finished goods to the callback and closes.
 */
#include "work_orders/ui/GoodsDialog.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/ui/DialogCancelSaveRow.h"
#include "work_orders/ui/DialogTitleLook.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

constexpr TextPair kEditTitle{"Edit Goods", "Редактирай стоки"};
constexpr TextPair kUpdate{"Update Goods", "Обнови стоки"};
constexpr TextPair kDimensions{"Dimensions & capacity", "Размери и капацитет"};
constexpr TextPair kDimensionsCustom{"Enter the pallet length and width in centimeters. Height is optional.",
    "Въведете дължината и ширината на палета в сантиметри. Височината е по избор."};
constexpr TextPair kDimensionsOptional{"Optional · volume is calculated from dimensions and quantity",
    "По избор · обемът се изчислява от размерите и количеството"};
constexpr TextPair kCalculated{"Calculated: ", "Изчислен: "};
constexpr TextPair kUseCalculated{"Use calculated value", "Използвай изчислената стойност"};
constexpr TextPair kAdditionalNote{"Enter the load reference number here. Stop-specific references can also be added to "
                                   "the corresponding route stops.",
    "Въведете референтния номер на товара тук. Референции за отделни спирки могат да се добавят и към "
    "съответните спирки по маршрута."};

// One numeric input: `key` is its object name, and with "-error" added the name of its message
// label. An empty suffix means the label carries no measure in brackets.
struct GoodsFieldRow {
    GoodsField field;
    const char* key;
    TextPair label;
    const char* suffix;
};

// The description is not listed, as it has its own widget beside the sub-type. The order here does
// not set the layout; the constructor places the fields by their GoodsField value.
const GoodsFieldRow kGoodsFieldRows[] = {
    {GoodsField::quantity, "goods-quantity", {"Quantity", "Количество"}, ""},
    {GoodsField::weight, "goods-weight", {"Total weight", "Общо тегло"}, ""},
    {GoodsField::length, "goods-length", {"L", "L"}, "cm"},
    {GoodsField::width, "goods-width", {"W", "W"}, "cm"},
    {GoodsField::height, "goods-height", {"H", "H"}, "cm"},
    {GoodsField::volume, "goods-volume", {"Volume", "Обем"}, "m³"},
    {GoodsField::loadingMeters, "goods-loading-meters", {"Loading meters", "Товарни метри"}, "LDM"},
};

// Gives the place of a field's text inside the state, for reading and writing alike. Callers
// dereference the result unchecked, so every field used as a key in m_edits needs a case here.
QString* textOf(GoodsDialogFields& f, GoodsField field)
{
    switch (field) {
    case GoodsField::quantity: return &f.quantity;
    case GoodsField::weight: return &f.weight;
    case GoodsField::length: return &f.length;
    case GoodsField::width: return &f.width;
    case GoodsField::height: return &f.height;
    case GoodsField::volume: return &f.volume;
    case GoodsField::loadingMeters: return &f.loadingMeters;
    case GoodsField::description: return &f.description;
    }
    return nullptr;
}

} // namespace

// A missing `line` means that goods are being added. After the initialisers only m_line may be
// used, since `line` has been moved from.
GoodsDialog::GoodsDialog(std::optional<Goods> line, std::function<void(const Goods&)> onSave, QWidget* parent)
    : QDialog(parent), m_line(std::move(line)), m_onSave(std::move(onSave)), m_fields(goodsDialogFieldsFor(m_line))
{
    setObjectName(u"goods-dialog"_qs);
    setModal(true);
    setMaximumWidth(560);
    auto* outer = new QVBoxLayout(this);
    m_title = plainTextLabel(this);
    m_title->setObjectName(u"goods-dialog-title"_qs);
    setDialogTitleLook(m_title);
    outer->addWidget(m_title);

    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form scrolls down only: the area is as wide as the form's narrowest layout (set with the
    // texts, which decide it) beside the vertical bar.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* form = new QVBoxLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Puts a still empty label above a field and files it in m_labels, where retranslate finds it
    // by the same key. Numeric fields use their enum number as the key. The returned box lets the
    // caller add an error label below.
    const auto labelled = [&](const QString& key, QWidget* field, QBoxLayout* into) {
        auto* box = new QVBoxLayout;
        auto* label = plainTextLabel(body);
        m_labels.insert(key, label);
        box->addWidget(label);
        box->addWidget(field);
        into->addLayout(box);
        return box;
    };

    m_type = new QComboBox(body);
    m_type->setObjectName(u"goods-type"_qs);
    labelled(u"type"_qs, m_type, form);
    m_subType = new QComboBox(body);
    m_subType->setObjectName(u"goods-sub-type"_qs);
    m_description = new QLineEdit(body);
    m_description->setObjectName(u"goods-description"_qs);
    // The sub-type list and the description share one box and one label, as showFields shows just
    // one of the two.
    auto* subBox = labelled(u"subType"_qs, m_subType, form);
    subBox->addWidget(m_description);
    auto* descriptionError = plainTextLabel(body);
    descriptionError->setObjectName(u"goods-description-error"_qs);
    subBox->addWidget(descriptionError);
    m_errors.insert(GoodsField::description, descriptionError);

    for (const GoodsFieldRow& row : kGoodsFieldRows) {
        auto* edit = new QLineEdit(body);
        edit->setObjectName(QString::fromLatin1(row.key));
        edit->setPlaceholderText(u"0"_qs);
        // Quantity is a whole number, so it takes digits only; the other fields take decimals.
        if (row.field == GoodsField::quantity)
            TextInputFormatterValidator::installDigitsOnly(edit);
        else
            TextInputFormatterValidator::install(edit, DecimalInputFormatter());
        auto* error = plainTextLabel(body);
        error->setObjectName(QString::fromLatin1(row.key) + u"-error"_qs);
        m_edits.insert(row.field, edit);
        m_errors.insert(row.field, error);
    }
    auto* amountRow = new QHBoxLayout;
    m_unit = new QComboBox(body);
    m_unit->setObjectName(u"goods-weight-unit"_qs);
    // Worded in retranslate; index 0 is kg, 1 is t.
    m_unit->addItem(QString());
    m_unit->addItem(QString());
    for (GoodsField f : {GoodsField::quantity, GoodsField::weight}) {
        auto* box = labelled(QString::number(int(f)), m_edits[f], amountRow);
        box->addWidget(m_errors[f]);
    }
    labelled(u"unit"_qs, m_unit, amountRow)->addStretch();
    // Quantity, weight and unit share the width 1 : 2 : 1.
    amountRow->setStretch(0, 1);
    amountRow->setStretch(1, 2);
    amountRow->setStretch(2, 1);
    form->addLayout(amountRow);

    m_dimensionsToggle = new QPushButton(body);
    m_dimensionsToggle->setObjectName(u"goods-dimensions-capacity"_qs);
    m_dimensionsToggle->setProperty("variant", u"text"_qs);
    form->addWidget(m_dimensionsToggle);
    // The section sits in a widget of its own, so one setVisible call hides all its fields, labels
    // and messages.
    m_dimensions = new QWidget(body);
    auto* dims = new QVBoxLayout(m_dimensions);
    dims->setContentsMargins(0, 0, 0, 0);
    auto* sizeRow = new QHBoxLayout;
    auto* capacityRow = new QHBoxLayout;
    for (GoodsField f : {GoodsField::length, GoodsField::width, GoodsField::height})
        labelled(QString::number(int(f)), m_edits[f], sizeRow)->addWidget(m_errors[f]);
    for (GoodsField f : {GoodsField::volume, GoodsField::loadingMeters})
        labelled(QString::number(int(f)), m_edits[f], capacityRow)->addWidget(m_errors[f]);
    dims->addLayout(sizeRow);
    dims->addLayout(capacityRow);
    m_calculated = plainTextLabel(m_dimensions);
    m_calculated->setObjectName(u"goods-calculated-volume"_qs);
    dims->addWidget(m_calculated);
    m_useCalculated = new QPushButton(m_dimensions);
    m_useCalculated->setObjectName(u"goods-use-calculated"_qs);
    m_useCalculated->setProperty("variant", u"text"_qs);
    dims->addWidget(m_useCalculated, 0, Qt::AlignLeft);
    form->addWidget(m_dimensions);

    m_additional = new QPlainTextEdit(body);
    m_additional->setObjectName(u"goods-additional-info"_qs);
    // Four lines of text plus 12 px: a line spacing of 16 gives 76 px.
    m_additional->setFixedHeight(m_additional->fontMetrics().lineSpacing() * 4 + 12);
    labelled(u"additional"_qs, m_additional, form);
    m_additionalNote = plainTextLabel(body);
    m_additionalNote->setWordWrap(true);
    form->addWidget(m_additionalNote);
    form->addStretch();

    outer->addWidget(horizontalRule(this));
    const CancelSaveButtons actions = addCancelSaveRow(this, outer, u"goods"_qs);
    m_cancel = actions.cancel;
    m_save = actions.save;
    m_save->setDefault(true);

    // The order matters: showFields looks up the current type among the items that buildTypes
    // adds, and the signals are connected last, so that filling the form does not run the
    // handlers.
    buildTypes();
    showFields();
    retranslate();

    connectFields();
}

// A change of type, sub-type, unit or a figure updates the fields and what they show; the
// calculated volume, the dimensions toggle, Cancel and Save.
void GoodsDialog::connectFields()
{
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index below 0 means that the list has no selection, which would give no valid type.
        if (m_updating || index < 0)
            return;
        // Typed text has to be taken in before showFields, which would otherwise put the older
        // state back over it.
        readTexts();
        setGoodsType(m_fields, GoodsType(m_type->itemData(index).toInt()));
        showFields();
    });
    // showFields clears and refills this very list. m_updating keeps the index changes that causes
    // from coming back in here and changing the sub-type.
    connect(m_subType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        readTexts();
        setGoodsSubType(m_fields, GoodsSubType(m_subType->itemData(index).toInt()));
        showFields();
    });
    // The unit changes nothing else on the form, so it is stored without a redraw.
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating)
            m_fields.weightUnit = index == 1 ? WeightUnit::t : WeightUnit::kg;
    });
    // These are the figures the volume is calculated from. textEdited is sent for the user's
    // typing but not for setText, so the redraw does not start the handler again.
    for (GoodsField f : {GoodsField::quantity, GoodsField::length, GoodsField::width, GoodsField::height}) {
        connect(m_edits[f], &QLineEdit::textEdited, this, [this] {
            readTexts();
            recalculateGoodsVolume(m_fields);
            showFields();
        });
    }
    // A volume typed by hand goes to its own setter and not through the recalculation above.
    connect(m_edits[GoodsField::volume], &QLineEdit::textEdited, this,
        [this](const QString& text) { setGoodsVolumeText(m_fields, text); });
    connect(m_useCalculated, &QPushButton::clicked, this, [this] {
        readTexts();
        useCalculatedGoodsVolume(m_fields);
        showFields();
    });
    connect(m_dimensionsToggle, &QPushButton::clicked, this, [this] {
        // The redraw writes every field from the form's state: what was typed into a field that
        // redraws nothing as it changes (the weight, the notes) is read into it first.
        readTexts();
        m_fields.dimensionsExpanded = !m_fields.dimensionsExpanded;
        showFields();
        // The opened section takes room of its own: the dialog grows to it, at most to 48 px short
        // of its window and to its screen, rather than scrolling the fields just opened away.
        if (m_fields.dimensionsExpanded && isVisible()) {
            growToShowMessages(this);
            const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
            // Over a window 700 px high the dialog is cut to 652 px, though never below its own
            // minimum height.
            if (owner && height() > owner->height() - 48)
                resize(width(), std::max(minimumSizeHint().height(), owner->height() - 48));
            fitDialogToScreen(this);
            // Grown downwards from where it was placed, it moves up to stay over its window.
            if (owner) {
                // `bottom` is the first pixel row below the owner, while a frame's bottom is its
                // last row inside, hence the + 1. With an owner ending at 800 and a frame ending
                // at 830 the dialog moves up 31 px and ends at 799. It does not go above the
                // owner's top edge.
                const int bottom = owner->mapToGlobal(QPoint(0, owner->height())).y();
                if (frameGeometry().bottom() >= bottom)
                    move(x(), std::max(owner->mapToGlobal(QPoint()).y(), y() - (frameGeometry().bottom() - bottom + 1)));
            }
        }
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

// Adds the types without a text, which retranslate supplies. The enum value is kept as item data,
// so the handlers do not depend on the order of the list.
void GoodsDialog::buildTypes()
{
    m_updating = true;
    for (GoodsType type : {GoodsType::palletized, GoodsType::looseCargo, GoodsType::bigBags, GoodsType::dangerousGoods,
             GoodsType::other})
        m_type->addItem(QString(), int(type));
    m_updating = false;
}

// Takes in the text inputs only; type, sub-type and unit are stored by their own handlers as they
// change.
void GoodsDialog::readTexts()
{
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        *textOf(m_fields, it.key()) = it.value()->text();
    m_fields.description = m_description->text();
    m_fields.additionalInfo = m_additional->toPlainText();
}

void GoodsDialog::showFields()
{
    m_updating = true;
    const AppStrings& strings = AppStrings::of(this);
    m_type->setCurrentIndex(m_type->findData(int(m_fields.type)));
    // The choices depend on the type, so the list is built anew each time. It is worded here too,
    // which is why retranslate has no loop for it.
    m_subType->clear();
    for (GoodsSubType sub : goodsSubTypesOf(m_fields.type))
        m_subType->addItem(strings(goodsSubTypeLabel(sub)), int(sub));
    m_subType->setCurrentIndex(m_subType->findData(int(m_fields.subType)));
    // The type "other" has no sub-type to pick; the user describes the goods in words instead.
    const bool other = m_fields.type == GoodsType::other;
    m_subType->setVisible(!other);
    m_description->setVisible(other);
    if (m_description->text() != m_fields.description)
        m_description->setText(m_fields.description);
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const QString text = *textOf(m_fields, it.key());
        // Writing the same text again would move the cursor to the end, which would disturb
        // someone typing in the middle of a number. The description and the notes are compared for
        // the same reason.
        if (it.value()->text() != text)
            it.value()->setText(text);
    }
    m_unit->setCurrentIndex(m_fields.weightUnit == WeightUnit::t ? 1 : 0);
    if (m_additional->toPlainText() != m_fields.additionalInfo)
        m_additional->setPlainText(m_fields.additionalInfo);
    m_dimensions->setVisible(m_fields.dimensionsExpanded);
    // Three decimals are always shown, so 1.2 reads 1.200 m³.
    m_calculated->setText(strings(kCalculated) + QString::number(m_fields.calculatedVolume, 'f', 3) + u" m³"_qs);
    // With a calculated volume of 0 there is nothing to take over.
    m_useCalculated->setEnabled(m_fields.calculatedVolume > 0);
    // "&" marks a mnemonic on a button; doubled, it shows as itself.
    m_dimensionsToggle->setText((m_fields.dimensionsExpanded ? u"▾ "_qs : u"▸ "_qs) + strings(kDimensions).replace(u'&', u"&&"_qs) + u"\n"_qs
        + strings(m_fields.subType == GoodsSubType::customPallet ? kDimensionsCustom : kDimensionsOptional));
    // The messages are those of the last save attempt; a redraw words them again but does not
    // validate. If a field has several errors, the last one is shown. A label without a message is
    // hidden and takes no room.
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it) {
        QString message;
        for (const GoodsFieldError& e : m_shownErrors) {
            if (e.field == it.key())
                message = strings(e.message);
        }
        it.value()->setText(message);
        it.value()->setVisible(!message.isEmpty());
    }
    m_updating = false;
}

void GoodsDialog::save()
{
    readTexts();
    // The errors are stored before the redraw, which is what puts them on screen.
    m_shownErrors = validateGoodsFields(m_fields);
    showFields();
    if (!m_shownErrors.isEmpty())
        return;
    // The id maker is passed as a function, so an id is generated only if the conversion asks for
    // one.
    const Goods goods = goodsFromDialogFields(m_fields, m_line, [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); });
    // The callback runs while the dialog is still open, and accept closes it afterwards.
    if (m_onSave)
        m_onSave(goods);
    accept();
}

// Sets every text that depends on the language and the colour that depends on the theme. Each key
// used with m_labels must have been filed by the constructor: a missing one would yield a null
// label and crash on setText.
void GoodsDialog::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const bool adding = !m_line.has_value();
    m_title->setText(strings(adding ? workOrderSharedTexts::addGoods : kEditTitle));
    m_save->setText(strings(adding ? workOrderSharedTexts::addGoods : kUpdate));
    m_cancel->setText(strings(commonTexts::cancel));
    m_labels[u"type"_qs]->setText(strings(TextPair{"Goods Type", "Вид стока"}));
    m_labels[u"subType"_qs]->setText(strings(TextPair{"Sub Type", "Подтип"}));
    m_labels[u"unit"_qs]->setText(strings(TextPair{"Unit", "Единица"}));
    m_unit->setItemText(0, weightUnitLabel(WeightUnit::kg, strings.language()));
    m_unit->setItemText(1, weightUnitLabel(WeightUnit::t, strings.language()));
    m_labels[u"additional"_qs]->setText(
        strings(TextPair{"Additional Information (Optional)", "Допълнителна информация (Незадължително)"}));
    for (const GoodsFieldRow& row : kGoodsFieldRows) {
        QString label = strings(row.label);
        // Gives "Quantity" without brackets but "L (cm)" and "Volume (m³)"; the suffix is read as
        // UTF-8 because of the raised 3.
        if (*row.suffix)
            label += u" ("_qs + QString::fromUtf8(row.suffix) + u')';
        m_labels[QString::number(int(row.field))]->setText(label);
    }
    m_description->setPlaceholderText(strings(TextPair{"Describe goods...", "Опишете товара..."}));
    // Replaces the "0" that the constructor gave to all numeric fields.
    m_edits[GoodsField::quantity]->setPlaceholderText(strings(TextPair{"e.g., 10", "напр. 10"}));
    m_additional->setPlaceholderText(strings(TextPair{"Reference number, handling instructions, or other load details",
        "Референтен номер, инструкции за обработка или други данни за товара"}));
    m_additionalNote->setText(strings(kAdditionalNote));
    m_useCalculated->setText(strings(kUseCalculated));
    m_updating = true;
    for (int i = 0; i < m_type->count(); ++i)
        m_type->setItemText(i, strings(goodsTypeLabel(GoodsType(m_type->itemData(i).toInt()))));
    m_updating = false;
    const QString errorStyle = u"color: %1;"_qs.arg(cssColor(themeOf(this).scheme.error));
    for (QLabel* error : std::as_const(m_errors))
        error->setStyleSheet(errorStyle);
    // Brings the sub-types, the toggle, the calculated volume and the error messages into the new
    // language.
    showFields();
    // Measured last, as the texts just set decide how narrow the form can be. A form of 420 px and
    // a bar of 14 px give 434 px; any less would cut off the right edge, which cannot be scrolled
    // to.
    if (QWidget* body = m_scroll->widget())
        m_scroll->setMinimumWidth(body->minimumSizeHint().width() + m_scroll->verticalScrollBar()->sizeHint().width());
}

void GoodsDialog::changeEvent(QEvent* event)
{
    // A palette change comes here too, because the error colour is written into style sheets and
    // does not follow the theme by itself.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QDialog::changeEvent(event);
}

} // namespace quorvane
