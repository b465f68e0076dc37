/*
 * Builds two modal forms that let a user correct one row of an order table, and awaits them as
 * coroutines. Each form is filled from a copy of the row, and its accept() checks the typed
 * values, stores them in m_corrected and only then closes; a failed check leaves the form open
 * with an error shown. The opening functions go through correctedRowOf, which hands back
 * m_corrected and disposes of the dialog. Fields, labels and errors are tied together by position,
 * so the order of construction must match the label tables and the reading code.
 */
#include "tariffs/ui/SourceRowEditDialogs.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "tariffs/logic/AustrotermImportOrders.h"
#include "tariffs/logic/AustrotermTariffs.h"
#include "tariffs/logic/PlaceNames.h"
#include "tariffs/ui/TariffsSharedTexts.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// Index i here is also the index in m_labels, which retranslate() relies on. It is not always the
// index in m_fields: entry 5, the delivery text, has a QPlainTextEdit of its own, so entries 6 and
// 7 belong to m_fields 5 and 6.
constexpr TextPair kAustrotermLabels[8]{{"Order number", "Номер на поръчка"}, {"Unloading city", "Град на разтоварване"},
    {"Street / delivery address", "Улица / адрес за разтоварване"}, {"Unloading company", "Фирма получател"},
    {"Phone", "Телефон"}, {"Delivery window and instructions", "Период за доставка и указания"},
    {"Volume (m³)", "Обем (м³)"}, {"Pallets", "Палети"}};
constexpr TextPair kBaumitLabels[8]{{"Loading date (YYYY-MM-DD)", "Дата на товарене (ГГГГ-ММ-ДД)"},
    {"Transport Group", "Транспортна група"}, {"Plant (ЯМБОЛ or ЕЛИН ПЕЛИН)", "Завод (ЯМБОЛ или ЕЛИН ПЕЛИН)"},
    {"Client / unloading site name", "Клиент / име на мястото за разтоварване"},
    {"Unloading city", "Град на разтоварване"}, {"Truck plate", "Регистрационен номер"},
    {"Driver name", "Име на шофьора"}, {"Driver phone", "Телефон на шофьора"}};
constexpr TextPair kBaumitFieldError{"Correct the date, group, plant, client or city using Edit source row.",
    "Коригирайте датата, групата, завода, клиента или града чрез Редакция на реда."};
// Counted in QString's UTF-16 units after trimming; a group of exactly 80 passes, 81 fails.
constexpr int kTransportGroupLimit = 80;

// The scrollable content of a row dialog, `width` wide, above the footer.
QVBoxLayout* scrollableContent(QDialog* dialog, QVBoxLayout* outer, int width)
{
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setMinimumWidth(width);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(12);
    scroll->setWidget(content);
    // The stretch of 1 gives spare height to the scroll area, and the footer added later to the
    // same outer layout stays in view below it.
    outer->addWidget(scroll, 1);
    dialog->resize(width + 48, 560);
    return layout;
}

// Appends the label to `labels` as well as to the layout, so each call takes the next position
// that retranslate() maps to a label table. The caller does the same with the returned field. Both
// widgets are children of the layout's parent widget, which owns them.
QLineEdit* labelledField(QVBoxLayout* layout, const QString& objectName, const QString& label, const QString& text,
    QList<QLabel*>& labels)
{
    labels.append(plainTextLabel(label, layout->parentWidget()));
    layout->addWidget(labels.last());
    auto* field = new QLineEdit(text, layout->parentWidget());
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    layout->addWidget(field);
    return field;
}

// Opens `dialog` and gives the row it corrected once Save accepted it; none when it was cancelled
// or went with its window.
template<typename Row, typename Dialog>
QCoro::Task<std::optional<Row>> correctedRowOf(QPointer<Dialog> dialog)
{
    // The dialog may be destroyed with its parent during this wait, so the QPointer is tested
    // again before any use.
    const int result = co_await openAndAwait(dialog);
    if (!dialog)
        co_return std::nullopt;
    // The value is copied, so it outlives the dialog, which deleteLater() removes once control is
    // back in the event loop.
    const auto corrected = result == QDialog::Accepted ? dialog->corrected() : std::nullopt;
    dialog->deleteLater();
    co_return corrected;
}

} // namespace

AustrotermSourceRowEditDialog::AustrotermSourceRowEditDialog(AustrotermSourceRow row, QWidget* parent)
    : QDialog(parent), m_row(std::move(row))
{
    const AppStrings& s = AppStrings::of(parent != nullptr ? parent : this);
    setObjectName(u"austrotermSourceRowEditDialog"_s);
    setWindowTitle(s(tariffsSharedTexts::editSourceRow));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* layout = scrollableContent(this, outer, 560);
    const QString texts[5]{m_row.orderNumber, m_row.city, m_row.street, m_row.company, m_row.phone};
    const char* names[5]{"austrotermRowOrderNumber", "austrotermRowCity", "austrotermRowStreet", "austrotermRowCompany",
        "austrotermRowPhone"};
    for (int i = 0; i < 5; ++i)
        m_fields.append(labelledField(layout, QString::fromLatin1(names[i]), s(kAustrotermLabels[i]), texts[i], m_labels));
    m_labels.append(plainTextLabel(s(kAustrotermLabels[5]), this));
    layout->addWidget(m_labels.last());
    m_delivery = new QPlainTextEdit(m_row.deliveryText, this);
    m_delivery->setObjectName(u"austrotermRowDeliveryText"_s);
    m_delivery->setAccessibleName(s(kAustrotermLabels[5]));
    m_delivery->setFixedHeight(m_delivery->fontMetrics().lineSpacing() * 3 + 16);
    layout->addWidget(m_delivery);
    // An amount the row lacks opens as a blank field, not as 0.
    m_fields.append(labelledField(layout, u"austrotermRowVolume"_s, s(kAustrotermLabels[6]),
        m_row.volume ? shortestNumberText(*m_row.volume) : QString(), m_labels));
    m_fields.append(labelledField(layout, u"austrotermRowPallets"_s, s(kAustrotermLabels[7]),
        m_row.pallets ? shortestNumberText(*m_row.pallets) : QString(), m_labels));
    m_warning = plainTextLabel(s(tariffsSharedTexts::austrotermImportInvalidRow), u"austrotermRowWarning"_s, this);
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(u"color: %1;"_s.arg(themeOf(parent != nullptr ? parent : this).scheme.error.name()));
    m_warning->hide();
    layout->addWidget(m_warning);
    layout->addStretch();
    // The footer goes in the outer layout, so it does not scroll. retranslate() finds its buttons
    // by these two object names and uses them unchecked, so the names must stay the same in both
    // places.
    addDialogFooter(this, outer, u"austrotermRowCancel"_s, s(commonTexts::cancel), u"austrotermRowSave"_s, s(commonTexts::save));
}

// Texts and the error colour are set once in the constructor, so both are set again here when the
// language or the palette changes. m_warning is tested because it is null until the constructor
// makes it.
void AustrotermSourceRowEditDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // A switch of theme while the dialog is open.
    if (m_warning && event->type() == QEvent::PaletteChange)
        m_warning->setStyleSheet(u"color: %1;"_s.arg(themeOf(this).scheme.error.name()));
}

void AustrotermSourceRowEditDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(tariffsSharedTexts::editSourceRow));
    // Depends on m_labels holding the eight labels in table order; a label added to the list
    // without an entry in the table would read past its end.
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        m_labels.at(i)->setText(s(kAustrotermLabels[i]));
    m_warning->setText(s(tariffsSharedTexts::austrotermImportInvalidRow));
    findChild<QPushButton*>(u"austrotermRowCancel"_s)->setText(s(commonTexts::cancel));
    findChild<QPushButton*>(u"austrotermRowSave"_s)->setText(s(commonTexts::save));
}

AustrotermSourceRow AustrotermSourceRowEditDialog::typedRow() const
{
    AustrotermSourceRow typed;
    typed.index = m_row.index;
    typed.orderNumber = m_fields.at(0)->text();
    typed.city = m_fields.at(1)->text();
    typed.street = m_fields.at(2)->text();
    typed.company = m_fields.at(3)->text();
    typed.phone = m_fields.at(4)->text();
    typed.deliveryText = m_delivery->toPlainText();
    // Positions 5 and 6 are volume and pallets, because the delivery text is not in m_fields.
    typed.volume = parseNonNegativeAmount(m_fields.at(5)->text());
    typed.pallets = parseNonNegativeAmount(m_fields.at(6)->text());
    typed.deliveryDate = m_row.deliveryDate;
    return typed;
}

// Runs one check on the whole row as typed, so there is a single warning for the form and not one
// per field. m_corrected is set before QDialog::accept() finishes the dialog, because
// correctedRowOf reads it after an Accepted result.
void AustrotermSourceRowEditDialog::accept()
{
    const AustrotermSourceRow typed = typedRow();
    if (!isAustrotermSourceRowValid(typed)) {
        // Once shown, the warning stays until the dialog closes.
        m_warning->show();
        return;
    }
    m_corrected = typed;
    QDialog::accept();
}

BaumitSourceRowEditDialog::BaumitSourceRowEditDialog(BaumitSourceRow row, QWidget* parent)
    : QDialog(parent), m_row(std::move(row))
{
    const AppStrings& s = AppStrings::of(parent != nullptr ? parent : this);
    setObjectName(u"baumitSourceRowEditDialog"_s);
    setWindowTitle(s(tariffsSharedTexts::editSourceRow));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* layout = scrollableContent(this, outer, 520);
    const QString texts[8]{m_row.loadingDate, m_row.transportGroup, m_row.plant, m_row.client, m_row.city,
        m_row.truckPlate, m_row.driverName, m_row.driverPhone};
    const char* names[8]{"baumitRowLoadingDate", "baumitRowTransportGroup", "baumitRowPlant", "baumitRowClient",
        "baumitRowCity", "baumitRowTruckPlate", "baumitRowDriverName", "baumitRowDriverPhone"};
    const QString errorStyle = u"color: %1;"_s.arg(themeOf(parent != nullptr ? parent : this).scheme.error.name());
    for (int i = 0; i < 8; ++i) {
        m_fields.append(labelledField(layout, QString::fromLatin1(names[i]), s(kBaumitLabels[i]), texts[i], m_labels));
        // Only these five get an error label, so m_errors i belongs to m_fields i; the truck
        // plate, driver name and driver phone may stay blank.
        if (i < 5) {
            auto* error = plainTextLabel(s(kBaumitFieldError), QString::fromLatin1(names[i]) + u"Error"_s, this);
            error->setWordWrap(true);
            error->setStyleSheet(errorStyle);
            error->hide();
            layout->addWidget(error);
            m_errors.append(error);
        }
    }
    layout->addStretch();
    addDialogFooter(this, outer, u"baumitRowCancel"_s, s(commonTexts::cancel), u"baumitRowSave"_s, s(commonTexts::save));
}

void BaumitSourceRowEditDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // A switch of theme while the dialog is open.
    if (event->type() == QEvent::PaletteChange) {
        const QString errorStyle = u"color: %1;"_s.arg(themeOf(this).scheme.error.name());
        for (QLabel* error : std::as_const(m_errors))
            error->setStyleSheet(errorStyle);
    }
}

void BaumitSourceRowEditDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(tariffsSharedTexts::editSourceRow));
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        m_labels.at(i)->setText(s(kBaumitLabels[i]));
    for (QLabel* error : std::as_const(m_errors))
        error->setText(s(kBaumitFieldError));
    findChild<QPushButton*>(u"baumitRowCancel"_s)->setText(s(commonTexts::cancel));
    findChild<QPushButton*>(u"baumitRowSave"_s)->setText(s(commonTexts::save));
}

// Goes through all five fields without stopping at the first failure, so each error label is shown
// or hidden afresh and a field corrected since the last try loses its error. A blank field fails
// at once; the further rules run only on text that is left after trimming. The city, position 4,
// has no further rule.
bool BaumitSourceRowEditDialog::validate()
{
    bool valid = true;
    for (int i = 0; i < 5; ++i) {
        const QString text = m_fields.at(i)->text().trimmed();
        bool ok = !text.isEmpty();
        // The parsed value serves only as a test; accept() stores the text.
        if (ok && i == 0)
            ok = parseBaumitLoadingDate(text).has_value();
        else if (ok && i == 1)
            ok = text.size() <= kTransportGroupLimit;
        else if (ok && i == 2)
            ok = parseBaumitPlant(text).has_value();
        else if (ok && i == 3)
            ok = !simplifyPlaceText(text).isEmpty();
        m_errors.at(i)->setVisible(!ok);
        valid = valid && ok;
    }
    return valid;
}

void BaumitSourceRowEditDialog::accept()
{
    if (!validate())
        return;
    // Texts are stored trimmed, as validate() judged them: a group typed with spaces around it is
    // stored without them. Date and plant stay text, not the parsed values.
    BaumitSourceRow typed;
    typed.index = m_row.index;
    typed.loadingDate = m_fields.at(0)->text().trimmed();
    typed.transportGroup = m_fields.at(1)->text().trimmed();
    typed.plant = m_fields.at(2)->text().trimmed();
    typed.client = m_fields.at(3)->text().trimmed();
    typed.city = m_fields.at(4)->text().trimmed();
    typed.truckPlate = m_fields.at(5)->text().trimmed();
    typed.driverName = m_fields.at(6)->text().trimmed();
    typed.driverPhone = m_fields.at(7)->text().trimmed();
    m_corrected = typed;
    QDialog::accept();
}

QCoro::Task<std::optional<AustrotermSourceRow>> editAustrotermSourceRow(QWidget* parent, AustrotermSourceRow row)
{
    QPointer<AustrotermSourceRowEditDialog> dialog = new AustrotermSourceRowEditDialog(std::move(row), parent);
    co_return co_await correctedRowOf<AustrotermSourceRow>(dialog);
}

QCoro::Task<std::optional<BaumitSourceRow>> showBaumitSourceRowEditDialog(QWidget* parent, BaumitSourceRow row)
{
    QPointer<BaumitSourceRowEditDialog> dialog = new BaumitSourceRowEditDialog(std::move(row), parent);
    co_return co_await correctedRowOf<BaumitSourceRow>(dialog);
}

} // namespace quorvane
