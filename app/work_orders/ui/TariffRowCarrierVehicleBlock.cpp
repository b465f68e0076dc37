/*
 * Turns one tariff row into truck, trailer, driver and phone fields and reads them back as
 * quick-edit inputs. build() creates the whole content from m_row, then calls fillChoices(),
 * place() and restyle(), which work on the widgets it has just made. setRow() may run it again,
 * while the lists kept by setChoices() outlast such a rebuild, so row and lists may arrive in
 * either order. Typed text lives only in the widgets until inputs() combines it with the row and
 * the lists. The free functions at the top settle which carrier and which saved driver count, and
 * the methods share their answers.
 */
#include "work_orders/ui/TariffRowCarrierVehicleBlock.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/PlateNumbers.h"
#include "work_orders/editor/VehiclePickerRules.h"
#include "work_orders/quick_edit/QuickEditState.h"
#include "work_orders/ui/WorkOrderQuickEditDialog.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSet>

namespace quorvane {

// Version 3 of row "a7", forwarded by carrier "c1", gives "3:a7:true:c1"; not forwarded and
// without a carrier it gives "3:a7:false:". A missing and an empty carrier id yield the same key.
QString tariffRowVehicleKey(const TariffRowVehicle& row)
{
    return QStringList{QString::number(row.version), row.id, row.forwarded ? u"true"_qs : u"false"_qs,
        row.carrierCustomerId.value_or(QString())}
        .join(u':');
}

std::optional<QString> tariffRowCarrierCustomerId(const TariffRowVehicle& row)
{
    // An empty id counts as no carrier, so callers may dereference the result without testing for
    // an empty string.
    if (!row.forwarded || !row.carrierCustomerId || row.carrierCustomerId->isEmpty())
        return std::nullopt;
    return row.carrierCustomerId;
}

std::optional<CustomerDriver> tariffRowSavedCarrierDriver(const TariffRowVehicle& row)
{
    const std::optional<QString> carrier = tariffRowCarrierCustomerId(row);
    // The customer ids must match, so a saved driver left over from another carrier is not taken
    // along when the row's carrier changes.
    if (!carrier || !row.savedCarrierDriver || row.savedCarrierDriver->customerId != *carrier)
        return std::nullopt;
    CustomerDriver chosen = *row.savedCarrierDriver;
    // A selection, as every one the editor makes: not the carrier's default.
    chosen.isDefault = false;
    return chosen;
}

TariffRowCarrierVehicleBlock::TariffRowCarrierVehicleBlock(const TariffRowVehicle& row, bool editable, Language language,
    QWidget* parent)
    : QWidget(parent), m_row(row), m_editable(editable), m_language(language)
{
    setObjectName(editable ? u"tariff-row-vehicle-editor"_qs : u"tariff-row-vehicle"_qs);
    // This layout stays for the life of the block; build() swaps only the single content widget
    // inside it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
}

void TariffRowCarrierVehicleBlock::build()
{
    if (m_content) {
        // Out of sight at once; it goes later, for it may hold the sender of what rebuilt it.
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    // These pointers lead into the old content, which is about to be deleted. They are cleared
    // first so that nothing reaches a dying widget, and in read-only mode the four named ones stay
    // null.
    m_fields.clear();
    m_truck = m_trailer = m_driver = nullptr;
    m_phone = nullptr;
    // The id is read from the row only after the helper has confirmed the driver, which also
    // proves that the optional holds a value.
    m_choices.pickedSavedDriver = tariffRowSavedCarrierDriver(m_row) ? std::optional<QString>(m_row.savedCarrierDriver->id) : std::nullopt;
    m_seededKey = tariffRowVehicleKey(m_row);

    m_content = new QWidget(this);
    m_split = new QBoxLayout(QBoxLayout::TopToBottom, m_content);
    m_split->setContentsMargins(0, 0, 0, 0);
    auto* left = new QWidget(m_content);
    auto* right = new QWidget(m_content);
    for (QWidget* column : {left, right}) {
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
    }
    // The text is set before the signal is connected, because editTextChanged also fires for
    // changes made by code; seeding therefore does not report an edit.
    const auto combo = [this](const std::optional<QString>& text) {
        auto* box = new QComboBox;
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setEditText(text.value_or(QString()));
        connect(box, &QComboBox::editTextChanged, this, &TariffRowCarrierVehicleBlock::edited);
        return box;
    };
    const auto plain = [this](const std::optional<QString>& text) {
        auto* field = new QLineEdit(text.value_or(QString()));
        field->setEnabled(m_editable);
        // textEdited fires for the user's typing only, so a setText() from code stays silent here.
        connect(field, &QLineEdit::textEdited, this, &TariffRowCarrierVehicleBlock::edited);
        return field;
    };
    if (m_editable) {
        m_truck = combo(m_row.truckPlate);
        m_trailer = combo(m_row.trailerPlate);
        m_driver = combo(m_row.driverName);
        m_phone = plain(m_row.driverPhone);
        m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        connect(m_truck->lineEdit(), &QLineEdit::textEdited, this, &TariffRowCarrierVehicleBlock::truckTyped);
        connect(m_trailer->lineEdit(), &QLineEdit::textEdited, this, &TariffRowCarrierVehicleBlock::trailerTyped);
        connect(m_driver->lineEdit(), &QLineEdit::textEdited, this, &TariffRowCarrierVehicleBlock::driverTyped);
        // A saved driver is a name with its phone; a worker brings a phone only into an empty field.
        connect(m_driver, &QComboBox::activated, this, [this](int index) {
            // The phone is written by code, which does not trigger its textEdited, hence the
            // explicit edited() afterwards.
            m_phone->setText(m_choices.pickDriver(index, m_phone->text()));
            emit edited();
        });
    }
    // In read-only mode the combo pointers are null, and a disabled line edit with the row's text
    // takes their place. Only the chosen branch runs, so no spare widget is created.
    addField(left, u"tariff-row-truck-plate"_qs, sharedTexts::truckPlateNumber, m_editable ? static_cast<QWidget*>(m_truck) : plain(m_row.truckPlate));
    addField(left, u"tariff-row-trailer-plate"_qs, commonTexts::trailerPlateNumberOptional,
        m_editable ? static_cast<QWidget*>(m_trailer) : plain(m_row.trailerPlate));
    addField(right, u"tariff-row-driver-name"_qs, workOrderSharedTexts::pageDriverName, m_editable ? static_cast<QWidget*>(m_driver) : plain(m_row.driverName));
    addField(right, u"tariff-row-driver-phone"_qs, workOrderSharedTexts::pageDriverPhone, m_editable ? static_cast<QWidget*>(m_phone) : plain(m_row.driverPhone));
    m_divider = new QFrame(m_content);
    m_divider->setObjectName(u"tariff-row-vehicle-divider"_qs);
    m_divider->setFrameShape(QFrame::VLine);
    m_split->addWidget(left, 1);
    m_split->addWidget(m_divider);
    m_split->addWidget(right, 1);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_content);
    fillChoices();
    // Set to the opposite of what the width calls for, since place() returns early when nothing
    // changes. At width 640 this stores true, place() works out false, sees a difference and sets
    // direction, spacing and divider on the new widgets.
    m_sideBySide = !(width() >= kTariffVehicleSplitWidth);
    place(width());
    restyle();
}

QWidget* TariffRowCarrierVehicleBlock::addField(QWidget* column, const QString& key, const TextPair& label, QWidget* field)
{
    auto* block = new QWidget(column);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* caption = plainTextLabel(label.pick(m_language), block);
    caption->setObjectName(key + u"-label"_qs);
    layout->addWidget(caption);
    // The field arrives without a parent; from here the block owns it, and it goes when the
    // content is deleted.
    field->setParent(block);
    field->setObjectName(key);
    layout->addWidget(field);
    m_fields.append(field);
    static_cast<QVBoxLayout*>(column->layout())->addWidget(block);
    return block;
}

void TariffRowCarrierVehicleBlock::setRow(const TariffRowVehicle& row)
{
    // Compared before m_row is overwritten. With an equal key the editable widgets keep what the
    // user typed, while inputs() already starts from the new row.
    const bool reseed = !m_editable || tariffRowVehicleKey(row) != m_seededKey;
    m_row = row;
    if (reseed)
        build();
}

void TariffRowCarrierVehicleBlock::setChoices(QList<Truck> trucks, QList<Truck> trailers, QList<Worker> workers,
    QList<CustomerDriver> savedDrivers, QList<CustomerTruck> savedTrucks, QList<CustomerTrailer> savedTrailers)
{
    m_savedTrucks = std::move(savedTrucks);
    m_savedTrailers = std::move(savedTrailers);
    m_choices.trucks = std::move(trucks);
    m_choices.trailers = std::move(trailers);
    m_choices.workers = std::move(workers);
    m_choices.savedDrivers = std::move(savedDrivers);
    // The picked saved driver is left as it is: new lists change what is offered, not what was
    // chosen.
    fillChoices();
}

void TariffRowCarrierVehicleBlock::fillChoices()
{
    if (!m_editable || !m_truck)
        return;
    QStringList plates, trailerPlates, names;
    const std::optional<QString> carrier = tariffRowCarrierCustomerId(m_row);
    for (const TruckOption& option : buildTruckOptions(m_savedTrucks, m_choices.trucks, carrier))
        plates.append(option.plateNumber);
    // The carrier's trailers, the fleet's, then every other saved one; each plate once.
    QSet<QString> seen;
    // Plates are compared in normalised form but shown as given, so the first spelling met is the
    // one listed. Plates that normalise to nothing are left out.
    const auto addTrailer = [&](const QString& plate) {
        const QString key = normalizePlateNumber(plate);
        if (!key.isEmpty() && !seen.contains(key)) {
            seen.insert(key);
            trailerPlates.append(plate);
        }
    };
    for (const CustomerTrailer& trailer : std::as_const(m_savedTrailers))
        if (carrier && trailer.customerId == *carrier)
            addTrailer(trailer.plateNumber);
    for (const Truck& trailer : std::as_const(m_choices.trailers))
        addTrailer(trailer.plateNumber);
    // This pass meets the carrier's own trailers again; `seen` drops them, so they keep their
    // place at the top.
    for (const CustomerTrailer& trailer : std::as_const(m_savedTrailers))
        addTrailer(trailer.plateNumber);
    // The options are kept as a member and the names are added one per option in the same order,
    // so that a row of the driver combo corresponds to the option at that index.
    m_choices.driverOptions = buildDriverOptions(m_choices.workers, m_choices.savedDrivers, tariffRowCarrierCustomerId(m_row));
    for (const DriverOption& option : std::as_const(m_choices.driverOptions))
        names.append(option.name);
    refillEditableChoices(m_truck, plates);
    refillEditableChoices(m_trailer, trailerPlates);
    refillEditableChoices(m_driver, names);
}

QuickEditVehicleInputs TariffRowCarrierVehicleBlock::inputs() const
{
    // The row's values are the starting point in both modes; read-only returns them with the row's
    // saved driver added.
    QuickEditVehicleInputs seeded;
    seeded.selectedTruck = m_row.fleetTruck;
    seeded.selectedTrailer = m_row.fleetTrailer;
    seeded.selectedDriver = m_row.fleetDriver;
    seeded.truckPlateText = m_row.truckPlate;
    seeded.trailerPlateText = m_row.trailerPlate;
    seeded.driverNameText = m_row.driverName;
    seeded.driverPhoneText = m_row.driverPhone;
    if (!m_editable) {
        seeded.carrierDriver = tariffRowSavedCarrierDriver(m_row);
        return seeded;
    }
    // Works on a copy, with the row's own saved driver put in front, so that driver can be found
    // even before the saved drivers have been loaded or when the loaded list lacks them.
    QList<CustomerDriver> saved = m_choices.savedDrivers;
    if (const std::optional<CustomerDriver> fromRow = tariffRowSavedCarrierDriver(m_row))
        saved.prepend(*fromRow);
    return readVehicleSection({m_truck->currentText(), m_trailer->currentText(), m_driver->currentText(), m_phone->text()}, seeded,
        m_choices.trucks, m_choices.trailers, m_choices.workers, tariffRowCarrierCustomerId(m_row), saved, m_choices.pickedSavedDriver);
}

void TariffRowCarrierVehicleBlock::place(int width)
{
    // The limit belongs to the wide side: 699 stacks the columns, 700 sets them side by side.
    // Resizes that stay on one side of it leave the layout alone.
    const bool wide = width >= kTariffVehicleSplitWidth;
    if (wide == m_sideBySide)
        return;
    m_sideBySide = wide;
    m_split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, the two columns read as one: truck plate first, driver phone last.
    m_split->setSpacing(wide ? 12 : 16);
    m_divider->setVisible(wide);
}

void TariffRowCarrierVehicleBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(event->size().width());
}

void TariffRowCarrierVehicleBlock::restyle()
{
    // Recorded before any style sheet is set, so that a palette change sent meanwhile finds the
    // value up to date and does not start restyle() again.
    m_styledDark = themeOf(this).isDark();
    // m_fields also holds the combo boxes of the editable mode; the cast passes over them, so only
    // line edits get the input style.
    for (QWidget* field : std::as_const(m_fields)) {
        if (qobject_cast<QLineEdit*>(field))
            field->setStyleSheet(editorInputDecoration(this));
    }
    // The captions are not kept in a list; they are found as the labels at any depth below this
    // block.
    for (QLabel* caption : findChildren<QLabel*>())
        caption->setFont(labelFont(this));
    m_divider->setStyleSheet(u"color: %1;"_qs.arg(cssColor(subtleBorderColor(this))));
}

void TariffRowCarrierVehicleBlock::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only a change of the theme restyles: the style sheets set here send palette changes too.
    if (event->type() == QEvent::PaletteChange && m_styledDark != themeOf(this).isDark())
        restyle();
}

} // namespace quorvane
