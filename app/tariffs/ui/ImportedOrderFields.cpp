/*
 * Builds the widgets for an imported order: text lines on a card, a carrier name field with
 * suggestions, and a grid for the vehicle and driver texts. Typing in the carrier field emits
 * edited and starts a search, whose pages gather in m_offered; suggest turns that list into popup
 * rows, and activating a row emits chosen. A ticket that each keystroke renews keeps late results
 * of an earlier search out of the field. The vehicle panel comes from a registered provider when
 * the account has one, and otherwise from four plain fields that report into one shared vehicle
 * value.
 */
#include "tariffs/ui/ImportedOrderFields.h"

#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/TextLabels.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/customers/CustomersRepository.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>
#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// Indexed together with kImportedVehicleNames, and the same index is cast to ImportedVehicleField,
// so all three must keep one order.
constexpr TextPair kImportedVehicleLabels[4]{{"Truck plate number", "Регистрационен номер на камиона"},
    {"Trailer plate number (optional)", "Регистрационен номер на ремаркето (по избор)"},
    {"Driver name (optional)", "Име на шофьора (незадължително)"},
    {"Driver Phone Number (Optional)", "Телефон на шофьора (по избор)"}};
constexpr const char* kImportedVehicleNames[4]{"TruckPlate", "TrailerPlate", "DriverName", "DriverPhone"};
} // namespace

QLabel* ImportedOrderCard::line(const QString& text, const QString& name, bool error) const
{
    auto* label = plainTextLabel(text, name, frame);
    label->setWordWrap(true);
    if (error) {
        label->setStyleSheet(errorStyle);
        QFont semi = label->font();
        semi.setWeight(QFont::DemiBold);
        label->setFont(semi);
    }
    layout->addWidget(label);
    return label;
}

// Case and outer spaces in the typed text don't matter: " nor " finds "North". Blank text matches
// every customer that is neither deleted nor the shipper.
bool offeredAsCarrier(const Customer& customer, const QString& shipperCustomerId, const QString& typed)
{
    return !customer.isDeleted && customer.id != shipperCustomerId && customer.name.toLower().contains(typed.trimmed().toLower());
}

CustomerSearch carrierSearch(const QString& shipperCustomerId, const QString& typed)
{
    CustomerSearch search;
    search.text = typed.trimmed();
    search.order = CustomerListOrder::nameDescending;
    // Captures by value, since the search is moved into a task that outlives this call.
    search.matches = [shipperCustomerId, typed](const Customer& customer) {
        return offeredAsCarrier(customer, shipperCustomerId, typed);
    };
    return search;
}

CarrierSuggestionField::CarrierSuggestionField(CustomersRepository* customers, QString shipperCustomerId, const QString& text,
    bool editable, QWidget* parent)
    : QWidget(parent), m_customers(editable ? customers : nullptr), m_shipperCustomerId(std::move(shipperCustomerId))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(text, this);
    m_field->setEnabled(editable);
    m_field->setClearButtonEnabled(editable);
    layout->addWidget(m_field);
    m_model = new QStandardItemModel(this);
    m_completer = new QCompleter(m_model, this);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(7);
    // Attached with setWidget rather than QLineEdit::setCompleter, so the line edit doesn't drive
    // the popup itself; suggest opens it once results are in. The unfiltered mode shows the rows
    // as the search found them.
    m_completer->setWidget(m_field);
    m_completer->popup()->setMaximumHeight(200);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& typed) {
        emit edited(typed);
        search(typed);
    });
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        const int at = index.data(Qt::UserRole).toInt();
        if (at < 0 || at >= m_offered.size())
            return;
        // A copy, so the carrier stays valid even if a receiver of the signal causes m_offered to
        // be replaced.
        const Customer carrier = m_offered.at(at);
        // setText doesn't emit textEdited, so a pick neither reports an edit nor starts another
        // search.
        m_field->setText(carrier.name);
        emit chosen(carrier);
    });
}

void CarrierSuggestionField::search(const QString& typed)
{
    // Comes before the repository check and the new ticket: it outdates the search still running,
    // so the ticket taken below belongs to the newest text.
    m_searches.advance();
    if (!m_customers)
        return;
    const AsyncGuard::Ticket current = m_searches.ticket() & AsyncGuard::ticketFor(this);
    CustomersRepository* customers = m_customers;
    CustomerSearch query = carrierSearch(m_shipperCustomerId, typed);
    startOwnedTask(current, u"carrierSuggestions"_s, [this, current, customers, query = std::move(query)]() -> QCoro::Task<void> {
        // The first matches in the list's order: a page may end on its read limit before it is
        // full, and the next goes on after it.
        QList<Customer> found;
        std::optional<CustomerPageCursor> after;
        for (;;) {
            std::optional<CustomerPage> page;
            try {
                // Asks just for what is still lacking: with 3 found, the limit less 3.
                auto finding = customers->searchCustomers(query, after, int(kCarrierSuggestionLimit - found.size()));
                page = co_await std::move(finding);
            } catch (const std::exception&) {
            }
            // Must precede any use of members after the wait, as the widget may be gone or a newer
            // search begun.
            if (!current)
                co_return;
            // A failed page ends the search but keeps the matches of earlier pages; if the first
            // one fails, the offer becomes empty.
            if (!page)
                break;
            found.append(page->customers);
            if (!page->next || found.size() >= kCarrierSuggestionLimit)
                break;
            after = page->next;
        }
        m_offered = found;
        suggest();
    });
}

void CarrierSuggestionField::suggest()
{
    m_model->clear();
    if (!m_field->isEnabled())
        return;
    for (qsizetype i = 0; i < m_offered.size(); ++i) {
        auto* item = new QStandardItem(m_offered.at(i).name);
        // The row carries its index in m_offered, which activation reads back, so rows and list
        // must be rebuilt together.
        item->setData(int(i), Qt::UserRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    emit suggested();
    // Results may arrive after the user has moved on; without focus the rows are filled but no
    // popup opens.
    if (!m_offered.isEmpty() && m_field->hasFocus())
        m_completer->complete();
}

} // namespace quorvane

namespace quorvane {

QWidget* importedVehicleFields(const QString& prefix, const QString (&values)[4], bool editable,
    std::function<void(ImportedVehicleField field, const QString& text)> edited, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    const AppStrings& s = AppStrings::of(parent);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(values[i], panel);
        field->setObjectName(prefix + QString::fromLatin1(kImportedVehicleNames[i]));
        field->setAccessibleName(s(kImportedVehicleLabels[i]));
        field->setEnabled(editable);
        if (i == 3)
            field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // textEdited fires for the user's changes and not for setText, so filling a field from
        // code reports nothing.
        QObject::connect(field, &QLineEdit::textEdited, panel,
            [edited, i](const QString& text) { edited(ImportedVehicleField(i), text); });
        const int column = i < 2 ? 0 : 1;
        // Each column holds two label and field pairs: index 1 gives rows 2 and 3 of column 0,
        // index 2 gives rows 0 and 1 of column 1.
        grid->addWidget(plainTextLabel(s(kImportedVehicleLabels[i]), panel), (i % 2) * 2, column);
        grid->addWidget(field, (i % 2) * 2 + 1, column);
    }
    return panel;
}

QWidget* importedVehiclePanel(ProviderContainer& account, const QString& prefix, const ImportedOrderVehicle& vehicle,
    bool editable, std::function<void(const ImportedOrderVehicle&)> edited, QWidget* parent)
{
    // A registered provider replaces the plain fields altogether, and prefix then goes unused.
    if (const std::shared_ptr<ImportedOrderVehiclePanels> panels = account.read(importedOrderVehiclePanelsPoint))
        return panels->makePanel(account, vehicle, editable, AppStrings::of(parent).language(), std::move(edited), parent);
    const QString values[4]{vehicle.truckPlate, vehicle.trailerPlate, vehicle.driverName, vehicle.driverPhone};
    // Typed texts pick nothing: whatever was picked goes with the text it stood for.
    auto current = std::make_shared<ImportedOrderVehicle>(vehicle);
    return importedVehicleFields(prefix, values, editable,
        [current, edited = std::move(edited)](ImportedVehicleField field, const QString& text) {
            switch (field) {
            case ImportedVehicleField::truckPlate:
                current->truckPlate = text;
                current->pickedTruckId.reset();
                break;
            case ImportedVehicleField::trailerPlate:
                current->trailerPlate = text;
                current->pickedTrailerId.reset();
                break;
            case ImportedVehicleField::driverName:
                current->driverName = text;
                current->pickedDriverId.reset();
                current->pickedCarrierDriver.reset();
                break;
            case ImportedVehicleField::driverPhone:
                current->driverPhone = text;
                break;
            }
            edited(*current);
        },
        parent);
}

} // namespace quorvane

