/*
 * Builds the Invoicing section and the Operations work-order and map groups as rows bound to
 * stored preferences. A user's pick does not move a control for good: the row puts it back to the
 * holder's value and passes the pick to startSave, which runs it through the shared save status.
 * Once the holder has taken the value, its valueChanged signal brings the row to the new state, so
 * a failed save needs no undoing. The builders read the holders and the status from the account
 * container and hand them to the rows by reference, so these objects have to outlive the rows.
 */
#include "settings/ui/PreferenceRows.h"

#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/RoutingCountries.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/prefs/PreferenceLabels.h"
#include "settings/prefs/PreferenceProviders.h"
#include "settings/ui/InvoiceReminderViews.h"
#include "settings/ui/PreferenceAttachmentRows.h"
#include "settings/ui/PreferenceRowsParts.h"
#include "settings/ui/SettingsWidgets.h"
#include "settings/ui/TwoLineMenuItemDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using preferenceRowsParts::startSave;

// The save of one holder, run by the save status: the very same attempt on a retry. A holder
// that ended with its account fails the attempt rather than writing for another account.
SettingsSaveStatusNotifier::Action holderSave(LocalPreference& holder, QString value)
{
    // The holder is held weakly and the value by copy, because a retry can run long after the
    // click that made this action.
    QPointer<LocalPreference> target(&holder);
    // The captures live in the lambda object and not in the coroutine frame, so whoever runs the
    // action must keep it until its task has ended.
    return [target, value]() -> QCoro::Task<void> {
        // Tested on every run, not when the action is made: the first attempt may find the holder
        // alive and a later retry may not. The throw makes that attempt fail instead of ending as
        // if the value had been stored.
        if (!target)
            throw StateError(QStringLiteral("Could not save invoice preference"));
        co_await target->save(value);
    };
}

// Puts the rows under one titled block in list order, with a rule before every row but the first:
// three rows get two rules, a single row gets none. Rows may come with another parent, since
// adding them to the block's layout moves them to the widget that layout serves. The block itself
// belongs to the given parent but is not yet in a layout.
QWidget* rowsGroup(const QString& title, const QString& anchor, const QList<QWidget*>& rows, QWidget* parent)
{
    auto* block = new SettingsGroupBlock(title, anchor, parent);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            block->rows()->addWidget(horizontalRule(block, themeOf(parent).scheme.outlineVariant));
        }
        block->rows()->addWidget(rows.at(i));
    }
    return block;
}

// Each language is labelled in its own tongue. Bulgarian also has an English detail line for the
// menu; English has an empty one and so stays a single line.
QList<PreferenceChoice> languageChoices()
{
    return {{QStringLiteral("en"), QStringLiteral("English"), QString()},
        {QStringLiteral("bg"), QStringLiteral("Български"), QStringLiteral("Bulgarian")}};
}

// Any code other than "bg" is described as English.
QString languageDescription(const QString& code)
{
    return code == u"bg" ? QStringLiteral("Български (Bulgarian)") : QStringLiteral("English (English)");
}

} // namespace

// The switch starts from the stored value and then has two separate paths: valueChanged brings
// stored changes in, and clicked sends the user's wish out. They cannot feed each other, because
// setChecked() does not emit clicked.
SettingsSwitchRow::SettingsSwitchRow(const QString& objectName, char16_t icon, const QString& title,
    const QString& description, LocalPreference& holder, SettingsSaveStatusNotifier& status, QWidget* parent)
    : QWidget(parent), m_holder(holder)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_switch = new QCheckBox;
    m_switch->setObjectName(objectName + QStringLiteral("Switch"));
    m_switch->setChecked(holder.boolValue());
    layout->addWidget(settingsRow(icon, title, description, m_switch, this));
    connect(&holder, &LocalPreference::valueChanged, this, [this] {
        // Keeps toggled from telling listeners of control() about a change the user did not make.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(m_holder.boolValue());
    });
    // Qt has already flipped the box when clicked arrives, so the argument holds the wanted state.
    // With "false" stored, a click gives on = true, the box goes back to unchecked, and "true" is
    // sent to be saved; valueChanged then checks it. The status is captured by reference and must
    // live as long as the row can be clicked.
    connect(m_switch, &QCheckBox::clicked, this, [this, &status](bool on) {
        {
            // The switch follows the holder: it moves once the value is stored.
            const QSignalBlocker block(m_switch);
            m_switch->setChecked(m_holder.boolValue());
        }
        startSave(this, status, holderSave(m_holder, on ? QStringLiteral("true") : QStringLiteral("false")));
    });
}

// The description goes to settingsRow empty and is filled by show(), which also picks the current
// entry, so the choices must be in the drop-down before show() first runs. At that point neither a
// fallback nor iconFor is set; both come from the builder afterwards.
SettingsChoiceRow::SettingsChoiceRow(const QString& objectName, char16_t icon, const QString& title, Describe describe,
    QList<PreferenceChoice> choices, LocalPreference& holder, SettingsSaveStatusNotifier& status, QWidget* parent)
    : QWidget(parent), m_holder(holder), m_describe(std::move(describe))
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_combo = new QComboBox;
    m_combo->setObjectName(objectName + QStringLiteral("Choice"));
    m_combo->setMinimumWidth(180);
    for (const PreferenceChoice& choice : choices) {
        // The label is what the user sees and the value is kept as item data, which is how show()
        // finds the entry and how a pick is turned back into the text to store.
        m_combo->addItem(choice.label, choice.value);
        // The detail belongs to the entry just added, hence count() - 1: after the third addItem
        // that is index 2.
        if (!choice.detail.isEmpty())
            TwoLineMenuItemDelegate::setDetail(m_combo, m_combo->count() - 1, choice.detail);
    }
    layout->addWidget(settingsRow(icon, title, QString(), m_combo, this));
    show(holder.value());
    connect(&holder, &LocalPreference::valueChanged, this, [this] { show(m_holder.value()); });
    // The activated signal comes from the user's picks and not from setCurrentIndex(), so show()
    // cannot start a save. It also comes when the current entry is picked again, which the
    // comparison below filters out.
    connect(m_combo, &QComboBox::activated, this, [this, &status](int index) {
        const QString chosen = m_combo->itemData(index).toString();
        show(m_holder.value());
        // Compared with the stored value, not with the entry on display. If "count" is stored and
        // the fallback "none" is shown, picking "none" still differs from "count" and is saved.
        if (chosen == m_holder.value())
            return;
        startSave(this, status, holderSave(m_holder, chosen));
    });
}

// Redraws at once, because the constructor has already shown the value without a fallback.
// Anything else show() depends on, such as iconFor, should be set before this call.
void SettingsChoiceRow::setFallback(QString fallback)
{
    m_fallback = std::move(fallback);
    show(m_holder.value());
}

// Brings the drop-down, description and icon in line with a value without storing anything. The
// name hides QWidget::show() for code that holds a SettingsChoiceRow, so such code has to use
// setVisible(true).
void SettingsChoiceRow::show(const QString& value)
{
    int index = m_combo->findData(value);
    // The fallback changes what is displayed, not what is stored. If it is not among the entries
    // either, the index stays -1 and the drop-down has no current entry.
    if (index < 0)
        index = m_combo->findData(m_fallback);
    {
        const QSignalBlocker block(m_combo);
        m_combo->setCurrentIndex(index);
    }
    // The label is looked up by object name, and a row without one is left as it is. The text is
    // made from the value passed in, even when the drop-down shows the fallback, and an empty text
    // hides the label so that it takes no room.
    if (auto* description = findChild<QLabel*>(QStringLiteral("settingsRowDescription"))) {
        const QString text = m_describe ? m_describe(value) : QString();
        description->setText(text);
        description->setVisible(!text.isEmpty());
    }
    if (iconFor) {
        if (auto* icon = findChild<QLabel*>(QStringLiteral("settingsRowIcon")))
            icon->setText(QString(QChar(iconFor(value))));
    }
}

// Builds the groups from top to bottom inside one body owned by the parent. Texts are picked in
// the current language during the build and captured by value in the describe functions, so they
// do not change while the section stands.
QWidget* buildInvoicingSection(ProviderContainer& account, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const Language language = s.language();
    SettingsSaveStatusNotifier& status = account.read(settingsSaveStatusNotifierProvider);
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("invoicingSection"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 24, 24, 32);
    layout->setSpacing(24);

    // The describe function ignores the value and returns a fixed sentence. It is still needed,
    // since show() overwrites the description and would hide it if there were none.
    auto* documentLanguage = new SettingsChoiceRow(QStringLiteral("invoiceLanguage"), materialIcon::description,
        s({"Invoice / Credit / Debit Note language", "Език на фактури / кредитни / дебитни известия"}),
        [text = s({"Applies to invoice, credit note, and debit note PDFs", "Прилага се за PDF файловете на фактури, кредитни и дебитни известия"})](
            const QString&) { return text; },
        languageChoices(), account.read(invoiceLanguageControllerProvider), status, body);
    QList<PreferenceChoice> methods;
    // These codes are what gets stored, and the labels are derived from them. Renaming a code
    // would leave values already stored under the old one without a matching entry.
    for (const char* method : {"cash", "bank_transfer", "none"})
        methods.append({QString::fromLatin1(method), invoicePaymentMethodLabel(language, QString::fromLatin1(method)), QString()});
    auto* paymentMethod = new SettingsChoiceRow(QStringLiteral("invoicePaymentMethod"), materialIcon::creditCard,
        s({"Invoice Payment Method", "Начин на плащане"}),
        [language](const QString& value) { return invoicePaymentMethodLabel(language, value); }, methods,
        account.read(invoicePaymentMethodControllerProvider), status, body);
    QList<PreferenceChoice> quantities;
    // A line without a unit prints none, but the choice needs words to be seen and picked.
    quantities.append({QStringLiteral("none"), s({"No unit", "Без мерна единица"}), QString()});
    for (const char* type : {"tonnes", "hours", "litres"})
        quantities.append({QString::fromLatin1(type), quantityUnitLabel(language, QString::fromLatin1(type)), QString()});
    auto* quantityType = new SettingsChoiceRow(QStringLiteral("invoiceQuantityType"), materialIcon::formatListNumbered,
        s({"Default quantity type", "Тип количество по подразбиране"}),
        [text = s({"Choose the quantity type used for new invoice line items", "Изберете типа количество за нови редове във фактури"})](
            const QString&) { return text; },
        quantities, account.read(invoiceQuantityTypeControllerProvider), status, body);
    // "count" is not offered: a stored one shows as none.
    quantityType->setFallback(QStringLiteral("none"));
    // Blank and 0 are different answers here: as the text tells the user, blank follows the
    // company VAT rate while 0 is a rate of its own.
    auto* taxRate = new NumberPreferenceRow(QStringLiteral("defaultTaxRate"), materialIcon::percent,
        {s({"Default invoice tax rate", "Данъчна ставка по подразбиране"}),
            s({"Leave blank to use the company VAT rate, or enter a custom default such as 0",
                "Оставете празно за ДДС ставката на фирмата или въведете стойност, например 0"}),
            s({"Auto", "Авто"}), QStringLiteral("%")},
        true, account.read(defaultTaxRateControllerProvider), status, body);
    // The list order decides what the user sees, not the order of construction: the tax rate
    // stands above the quantity type although it is built after it. The attachment-dates row gets
    // the account instead of a holder and the save status, as its switch is company-wide.
    layout->addWidget(rowsGroup(s({"Defaults", "По подразбиране"}), QStringLiteral("defaults"),
        {documentLanguage, paymentMethod, taxRate, quantityType, new AttachmentDatesRow(account, body)}, body));

    QList<PreferenceChoice> modes;
    for (const char* mode : {"monthly", "consecutive"})
        modes.append({QString::fromLatin1(mode), invoiceNumberingModeLabel(language, QString::fromLatin1(mode)), QString()});
    auto* numbering = new SettingsChoiceRow(QStringLiteral("invoiceNumberingMode"), materialIcon::confirmationNumber,
        s({"Invoice numbering", "Номериране на фактури"}),
        [text = s({"Choose how automatic invoice numbers are created", "Изберете как се създават автоматичните номера на фактури"})](
            const QString&) { return text; },
        modes, account.read(invoiceNumberingModeControllerProvider), status, body);
    auto* lastNumber = new NumberPreferenceRow(QStringLiteral("lastUsedInvoiceNumber"), materialIcon::tag,
        {s({"Last used invoice number", "Последно използван номер"}),
            s({"Used by consecutive numbering; enter 150 to start from 151",
                "Използва се при последователно номериране; въведете 150, за да започне от 151"}),
            QStringLiteral("0"), QString()},
        false, account.read(lastUsedInvoiceNumberControllerProvider), status, body);
    // Only while numbering is consecutive, following the stored mode.
    LocalPreference& mode = account.read(invoiceNumberingModeControllerProvider);
    // Sets the state for the first display; the connection below covers later changes. Since it
    // follows the holder and not the drop-down, picking "consecutive" reveals the number row only
    // after the mode has been stored.
    lastNumber->setVisible(mode.value() == u"consecutive");
    // The number row is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(&mode, &LocalPreference::valueChanged, lastNumber,
        [lastNumber, &mode] { lastNumber->setVisible(mode.value() == u"consecutive"); });
    layout->addWidget(rowsGroup(s({"Numbering", "Номерация"}), QStringLiteral("numbering"), {numbering, lastNumber}, body));

    // Captures by reference, which is sound because it is called only inside this function. The
    // name becomes the row's object name and, with "Switch" added, that of its check box:
    // "invoiceLoadComment" gives "invoiceLoadCommentSwitch".
    const auto switchRow = [&](const char* name, char16_t icon, TextPair title, TextPair description, const Provider<LocalPreference>& holder) {
        return new SettingsSwitchRow(QString::fromLatin1(name), icon, s(title), s(description), account.read(holder), status, body);
    };
    layout->addWidget(rowsGroup(s({"PDF content", "Съдържание на PDF"}), QStringLiteral("pdf-content"),
        {switchRow("invoiceAmountInWords", materialIcon::textFields, {"Show amount in words", "Показване на сума с думи"},
             {"Display the total amount in words on invoices", "Показване на общата сума с думи във фактурите"},
             invoiceAmountInWordsControllerProvider),
            switchRow("invoicePaymentTerms", materialIcon::schedule, {"Show payment terms", "Показване на условия за плащане"},
                {"Display payment terms on invoices", "Показване на условия за плащане във фактурите"},
                invoicePaymentTermsControllerProvider)},
        body));
    layout->addWidget(rowsGroup(s({"Email & reminders", "Имейл и напомняния"}), QStringLiteral("email-reminders"),
        {switchRow("invoiceEmailAttachments", materialIcon::attachEmail, {"Email attached documents", "Изпращане на прикачените документи"},
            {"When emailing an invoice, also attach the custom documents saved on that invoice",
                "При изпращане на фактура по имейл добавя и запазените към нея документи"},
            invoiceEmailAttachmentsControllerProvider),
            new OverdueInvoiceRemindersBlock(account, body)},
        body));
    layout->addWidget(rowsGroup(s({"Work-order import", "Импорт от работни заявки"}), QStringLiteral("work-order-import"),
        {switchRow("invoiceWorkOrderNumber", materialIcon::tag, {"Include work-order number", "Включване на номер на работна поръчка"},
             {"Add the work-order number to invoice line descriptions when importing work orders. Existing descriptions stay unchanged.",
                 "Добавя номера на работната поръчка в описанията на редовете на фактурата при импорт. Съществуващите описания се запазват."},
             invoiceWorkOrderNumberControllerProvider),
            switchRow("invoiceLoadComment", materialIcon::noteAdd, {"Include goods & cargo comment", "Включване на коментар за товара"},
                {"Add goods and cargo comments to invoice descriptions when importing work orders",
                    "Добавя коментара за товара в описанието при импортиране на работни поръчки"},
                invoiceLoadCommentControllerProvider),
            switchRow("invoiceTruckNumber", materialIcon::localShipping, {"Show truck number in descriptions", "Показване на номер на камион в описанията"},
                {"Add the truck plate to invoice descriptions generated from work orders",
                    "Добавя регистрационния номер на камиона в описанията на фактури от работни поръчки"},
                invoiceTruckNumberControllerProvider)},
        body));
    // Takes up the spare height, so the groups stay together at the top of a tall page.
    layout->addStretch(1);
    return body;
}

// Returns the groups in display order. They are owned by the parent but in no layout yet; the
// caller has to place them.
QList<QWidget*> buildOperationsPreferenceGroups(ProviderContainer& account, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const Language language = s.language();
    SettingsSaveStatusNotifier& status = account.read(settingsSaveStatusNotifierProvider);
    auto* workOrderLanguage = new SettingsChoiceRow(QStringLiteral("workOrderLanguage"), materialIcon::localShipping,
        s({"Work Order Language", "Език на заявката"}), languageDescription, languageChoices(),
        account.read(workOrderLanguageControllerProvider), status, parent);
    QList<PreferenceChoice> modes;
    // Unlike the invoice choices, both modes bring a description, which show up as second lines in
    // the menu.
    for (const char* mode : {"normal", "satellite"})
        modes.append({QString::fromLatin1(mode), gpsMapModeLabel(language, QString::fromLatin1(mode)),
            gpsMapModeDescription(language, QString::fromLatin1(mode))});
    auto* gps = new SettingsChoiceRow(QStringLiteral("gpsMapMode"), materialIcon::map,
        s({"Default GPS map mode", "Режим на GPS картата по подразбиране"}),
        [language](const QString& value) {
            const QString label = gpsMapModeLabel(language, value);
            return language == Language::bulgarian ? QStringLiteral("Използвай %1 при отваряне на GPS карти").arg(label)
                                                   : QStringLiteral("Use %1 when opening GPS maps").arg(label);
        },
        modes, account.read(gpsMapModeControllerProvider), status, parent);
    // Must come before setFallback(), whose call to show() is the first to use it. With
    // "satellite" stored, the constructor leaves the map icon in place and setFallback() then
    // swaps it; in the other order the icon would wait for the next change of value.
    gps->iconFor = [](const QString& value) { return value == u"satellite" ? materialIcon::satellite : materialIcon::map; };
    gps->setFallback(QStringLiteral("normal"));
    return {rowsGroup(s({"Work orders", "Работни заявки"}), QStringLiteral("work-orders"), {workOrderLanguage}, parent),
        rowsGroup(s({"Maps", "Карти"}), QStringLiteral("maps"), {gps}, parent)};
}

} // namespace quorvane
