/*
 * Turns the raw keys and values of audit records into text a user can read, in English or
 * Bulgarian. The label functions look a key up in a fixed table and, when it is not listed, fall
 * back on humanizeAuditKey, so a new key still gets a readable English-style text.
 * formatAuditValue does the same for a value: it goes by the JSON type first, then by the shape of
 * the text and the field's name, and hands statuses, roles and moments to the functions here that
 * know them. The tables are built on first use and only read afterwards, so the functions may be
 * called in any order.
 */
#include "core/util/SofiaTime.h"
#include "settings/audit/AuditLabels.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <vector>
#include <utility>

namespace quorvane {

namespace {

using Catalogue = QHash<QString, TextPair>;

// Labels of the entity types, looked up by auditEntityLabel. The keys are compared exactly,
// including case, and a key missing here is no error: it costs only the translation, since the
// caller then derives a text from the key itself.
const Catalogue& entityLabels()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together. The reference returned below therefore stays valid until the program's
    // statics are destroyed.
    static const Catalogue labels = [] {
        Catalogue c;
        // One row may carry several keys for one label, so that synonyms cannot drift apart:
        // "trip" and "trips" both read "Work order". A new synonym belongs in the existing row
        // rather than in a row of its own.
        const std::pair<std::vector<const char*>, TextPair> rows[] = {
            {{"address"}, {"Address", "Адрес"}},
            {{"bank_account"}, {"Bank account", "Банкова сметка"}},
            {{"comment_template"}, {"Comment template", "Шаблон за коментар"}},
            {{"company"}, {"Company", "Фирма"}},
            {{"company_invitation"}, {"Team invitation", "Покана за екипа"}},
            {{"company_profile"}, {"Company profile", "Фирмен профил"}},
            {{"credit_note"}, {"Credit note", "Кредитно известие"}},
            {{"credit_note_item"}, {"Credit note line", "Ред от кредитно известие"}},
            {{"customer_contractor"}, {"Customer contact", "Контакт на контрагент"}},
            {{"customer_driver"}, {"Customer driver", "Шофьор на контрагент"}},
            {{"customer_label"}, {"Customer label", "Етикет на контрагент"}},
            {{"customer_saved_address"}, {"Customer address", "Адрес на контрагент"}},
            {{"customer_trailer"}, {"Customer trailer", "Ремарке на контрагент"}},
            {{"customer_truck"}, {"Customer truck", "Камион на контрагент"}},
            {{"debit_note"}, {"Debit note", "Дебитно известие"}},
            {{"debit_note_item"}, {"Debit note line", "Ред от дебитно известие"}},
            {{"driver_assignment"}, {"Driver assignment", "Задача за шофьор"}},
            {{"driver_document_review"}, {"Driver document review", "Преглед на документ от шофьор"}},
            {{"driver_route_version"}, {"Driver route update", "Промяна на маршрут за шофьор"}},
            {{"driver_stop_confirmation"}, {"Driver stop confirmation", "Потвърждение на спирка от шофьор"}},
            {{"expense"}, {"Expense", "Разход"}},
            {{"expense_category"}, {"Expense category", "Категория разход"}},
            {{"fuel_price"}, {"Fuel price", "Цена на гориво"}},
            {{"geofence"}, {"Geofence", "Геозона"}},
            {{"invoice"}, {"Invoice", "Фактура"}},
            {{"invoice_item"}, {"Invoice line", "Ред от фактура"}},
            {{"maintenance_record"}, {"Maintenance record", "Запис за поддръжка"}},
            {{"maintenance_schedule"}, {"Maintenance schedule", "График за поддръжка"}},
            {{"payroll_period"}, {"Payroll period", "Период за заплати"}},
            {{"tacho_import"}, {"Tachograph import", "Импорт от тахограф"}},
            {{"time_off_request"}, {"Leave request", "Заявка за отпуск"}},
            {{"trip_bonus"}, {"Work order bonus", "Бонус за транспортна заявка"}},
            {{"truck_cost"}, {"Truck cost", "Разход за камион"}},
            {{"truck_document"}, {"Truck document", "Документ на камион"}},
            {{"vat_validation"}, {"VAT number check", "Проверка на ДДС номер"}},
            {{"worker_document"}, {"Worker document", "Документ на служител"}},
            {{"invoice_template", "invoice_templates"}, {"Invoice template", "Шаблон за фактура"}},
            {{"customer"}, {"Customer", "Клиент"}},
            {{"trip", "trips"}, {"Work order", "Работна поръчка"}},
            {{"truck"}, {"Truck", "Камион"}},
            {{"fleet_availability"}, {"Availability", "Готовност"}},
            {{"fleet_defect"}, {"Report defect", "Докладвай дефект"}},
            {{"fleet_inspection"}, {"Safety inspection", "Проверка за безопасност"}},
            {{"fleet_repair"}, {"Repair jobs", "Ремонти"}},
            {{"fleet_downtime"}, {"Downtime", "Престой"}},
            {{"trailer"}, {"Trailer", "Ремарке"}},
            {{"worker"}, {"Worker", "Служител"}},
            {{"company_member", "company_members"}, {"Team member", "Член на екипа"}},
            {{"profile"}, {"Profile", "Профил"}},
            {{"company_settings"}, {"Company settings", "Фирмени настройки"}},
            {{"driver_advance"}, {"Driver advance", "Аванс за шофьор"}},
            {{"fleet_repair_job"}, {"Repair job", "Ремонт"}},
            {{"fleet_vehicle_state"}, {"Vehicle status", "Състояние на превозно средство"}},
            {{"gmail_connection"}, {"Gmail connection", "Връзка с Gmail"}},
            {{"invoice_attachment"}, {"Invoice attachment", "Прикачен файл към фактура"}},
            {{"invoice_payment"}, {"Invoice payment", "Плащане по фактура"}},
            {{"route_price"}, {"Route price", "Цена на маршрут"}},
            {{"invoice_category", "user_invoice_categories"}, {"Invoice category", "Категория фактура"}},
        };
        // Flattens the rows into one entry per key. An insert replaces an earlier entry, so a key
        // listed in two rows would take the label of the later one without any warning. The keys
        // go through fromLatin1 and must stay plain ASCII; the Bulgarian text is in the label and
        // does not pass through it.
        for (const auto& [keys, label] : rows)
            for (const char* key : keys)
                c.insert(QString::fromLatin1(key), label);
        return c;
    }();
    return labels;
}

// Labels of the record fields, looked up by auditFieldLabel under the whole field path. Fields
// that isTechnicalAuditField singles out, such as "id" or "company_id", have labels here too, so
// naming a field does not depend on that check.
const Catalogue& fieldLabels()
{
    // Built on the first call and unchanged from then on; callers get a reference to the shared
    // table, not a copy.
    static const Catalogue labels = [] {
        Catalogue c;
        // Fields that mean the same to a reader share a row: "created_by", "updated_by",
        // "last_modified_by" and "actor_user_id" all become "Actor". Two changed fields of one
        // record can therefore show the same name, and the label cannot be turned back into its
        // key.
        const std::pair<std::vector<const char*>, TextPair> rows[] = {
            {{"id"}, {"Record", "Запис"}},
            {{"joined_at"}, {"Joined date", "Дата на присъединяване"}},
            {{"uploaded_at"}, {"Upload date", "Дата на качване"}},
            {{"created_by", "updated_by", "last_modified_by", "actor_user_id"}, {"Actor", "Извършител"}},
            {{"user_id"}, {"User", "Потребител"}},
            {{"owner_user_id"}, {"Owner", "Собственик"}},
            {{"company_id", "company_name"}, {"Company", "Фирма"}},
            {{"customer_id"}, {"Customer", "Контрагент"}},
            {{"supplier_id", "supplier_company_id", "supplier_name"}, {"Supplier", "Доставчик"}},
            {{"invoice_id", "original_invoice_id"}, {"Invoice", "Фактура"}},
            {{"credit_note_id"}, {"Credit note", "Кредитно известие"}},
            {{"debit_note_id"}, {"Debit note", "Дебитно известие"}},
            {{"trip_id", "trip_ids"}, {"Work order", "Транспортна заявка"}},
            {{"truck_id"}, {"Truck", "Камион"}},
            {{"trailer_id"}, {"Trailer", "Ремарке"}},
            {{"worker_id"}, {"Worker", "Служител"}},
            {{"driver_id"}, {"Driver", "Шофьор"}},
            {{"assignment_id"}, {"Driver assignment", "Задача за шофьор"}},
            {{"bank_account_id"}, {"Bank account", "Банкова сметка"}},
            {{"category_id"}, {"Expense category", "Категория разход"}},
            {{"document_id"}, {"Document", "Документ"}},
            {{"name", "title"}, {"Name", "Име"}},
            {{"credit_note_number"}, {"Credit note number", "Номер на кредитно известие"}},
            {{"debit_note_number"}, {"Debit note number", "Номер на дебитно известие"}},
            {{"trip_number"}, {"Work order number", "Номер на транспортна заявка"}},
            {{"notes", "additional_comments"}, {"Notes", "Бележки"}},
            {{"payment_date"}, {"Payment date", "Дата на плащане"}},
            {{"payment_method"}, {"Invoice Payment Method", "Начин на плащане"}},
            {{"reference"}, {"Reference", "Референция"}},
            {{"supplier_reference"}, {"Supplier reference", "Референция на доставчика"}},
            {{"carrier_reference"}, {"Carrier reference", "Референция на превозвача"}},
            {{"contractor_name", "supplier_contractor_name"}, {"Contractor Name", "Име на подизпълнител"}},
            {{"driver_name"}, {"Driver name", "Име на шофьора"}},
            {{"role"}, {"Role", "Роля"}},
            {{"description"}, {"Description", "Описание"}},
            {{"reason"}, {"Reason", "Причина"}},
            {{"rejection_reason"}, {"Rejection reason", "Причина за отказ"}},
            {{"email", "client_email", "contractor_email", "supplier_contractor_email", "invited_email"}, {"Email", "Имейл"}},
            {{"phone"}, {"Phone", "Телефон"}},
            {{"phone_number", "client_phone_number", "driver_phone", "contractor_phone", "supplier_contractor_phone"},
                {"Phone Number", "Телефонен номер"}},
            {{"address", "client_address"}, {"Address", "Адрес"}},
            {{"city"}, {"City", "Град"}},
            {{"country"}, {"Country", "Държава"}},
            {{"postal_code"}, {"Postal code", "Пощенски код"}},
            {{"website"}, {"Website", "Уебсайт"}},
            {{"vat_number", "client_vat_number"}, {"VAT Number", "ДДС номер"}},
            {{"eik", "client_eik"}, {"EIK", "ЕИК"}},
            {{"mol_name", "client_mol", "current_mol"}, {"MOL", "МОЛ"}},
            {{"responsible_person"}, {"Responsible person", "Отговорно лице"}},
            {{"iban"}, {"IBAN", "IBAN"}},
            {{"bank_name"}, {"Bank name", "Име на банката"}},
            {{"bank_account_number"}, {"Bank account number", "Номер на банкова сметка"}},
            {{"bank_swift_code", "swift_code"}, {"SWIFT / BIC", "SWIFT / BIC"}},
            // Named as the invoice editor names it.
            {{"invoice_number"}, {"Invoice Number", "Номер на фактура"}},
            {{"issue_date"}, {"Issue date", "Дата на издаване"}},
            {{"due_date"}, {"Due date", "Падеж"}},
            {{"date"}, {"Date", "Дата"}},
            {{"start_date"}, {"Start date", "Начална дата"}},
            {{"end_date"}, {"End date", "Крайна дата"}},
            {{"period_start"}, {"Period start", "Начало на периода"}},
            {{"period_end"}, {"Period end", "Край на периода"}},
            {{"expiry_date", "expiration_date"}, {"Expiration Date", "Дата на изтичане"}},
            {{"amount", "price"}, {"Amount", "Сума"}},
            {{"net_amount", "subtotal"}, {"Net Amount", "Сума без ДДС"}},
            {{"tax_amount", "vat_amount", "custom_vat_amount"}, {"VAT", "ДДС"}},
            {{"tax_rate", "vat_rate"}, {"VAT rate", "Ставка на ДДС"}},
            {{"total_amount", "total"}, {"Total", "Общо"}},
            {{"currency"}, {"Currency", "Валута"}},
            {{"quantity"}, {"Quantity", "Количество"}},
            {{"quantity_type", "quantity_unit"}, {"Quantity unit", "Мерна единица"}},
            {{"mileage", "current_mileage", "odometer"}, {"Mileage", "Километраж"}},
            {{"distance", "distance_km"}, {"Distance", "Разстояние"}},
            {{"license_plate", "plate_number"}, {"License plate", "Регистрационен номер"}},
            {{"is_active"}, {"Active", "Активна"}},
            {{"is_enabled", "enabled"}, {"Enabled", "Активирано"}},
            {{"is_valid"}, {"Valid", "Валиден"}},
            {{"file_url", "pdf_url"}, {"File", "Файл"}},
            {{"receipt_url"}, {"Attachment", "Приложение"}},
            {{"logo_url"}, {"Logo", "Лого"}},
            // Named as the personal profile names the pictures.
            {{"signature_url"}, {"Signature", "Подпис"}},
            {{"stamp_url"}, {"Stamp", "Печат"}},
            {{"activities"}, {"Stops and activities", "Спирки и дейности"}},
            {{"pricing_configuration"}, {"Pricing", "Ценообразуване"}},
            {{"tags"}, {"Labels", "Етикети"}},
            {{"assigned_users"}, {"Assigned team members", "Назначени членове на екипа"}},
            {{"assigned_truck_ids"}, {"Assigned trucks", "Назначени камиони"}},
            {{"assigned_driver_ids"}, {"Assigned drivers", "Назначени шофьори"}},
            {{"planned_route_polyline", "actual_route_polyline"}, {"Route", "Маршрут"}},
            {{"created_at"}, {"Created date", "Дата на създаване"}},
            {{"updated_at"}, {"Last updated date", "Дата на последна промяна"}},
            {{"content"}, {"Template text", "Текст на шаблона"}},
            {{"client_name"}, {"Client name", "Име на клиента"}},
            {{"customer_name"}, {"Customer name", "Име на клиента"}},
            {{"status", "state"}, {"Status", "Статус"}},
            {{"submitted_at"}, {"Submission date", "Дата на изпращане"}},
            {{"routing_provider"}, {"Routing provider", "Доставчик на маршрути"}},
            // Named as the invoicing settings name the switch.
            {{"attachment_payment_terms_enabled"},
                {"Use attachment dates for payment terms", "Използвай датите на прикачване за сроковете за плащане"}},
            {{"default_currency"}, {"Default currency", "Валута по подразбиране"}},
            // A work order's remembered route price, named as the editor's pricing names them.
            {{"counterparty_role"}, {"Counterparty role", "Роля на контрагента"}},
            {{"origin_address"}, {"Origin address", "Начален адрес"}},
            {{"destination_address"}, {"Destination address", "Краен адрес"}},
            {{"route_addresses"}, {"Route addresses", "Адреси по маршрута"}},
            {{"pricing_type"}, {"Pricing Type", "Тип ценообразуване"}},
            {{"price_per_km"}, {"Price per km", "Цена на км"}},
            {{"total_kilometers"}, {"Total Distance", "Общо разстояние"}},
            // An invoice's lines, named as the invoice editor's line items name them.
            {{"position"}, {"Position", "Позиция"}},
            {{"unit_price"}, {"Unit Price", "Единична цена"}},
            {{"vehicle"}, {"Vehicle", "Превозно средство"}},
            {{"item_type"}, {"Type", "Тип"}},
            {{"transaction_date"}, {"Transaction date", "Дата на операцията"}},
            {{"net_amount_override"}, {"Net amount entered by hand", "Ръчно въведена сума без ДДС"}},
            {{"tax_amount_override"}, {"VAT entered by hand", "Ръчно въведено ДДС"}},
            {{"source_document_number"}, {"Source document number", "Номер на изходния документ"}},
            {{"source_country"}, {"Source country", "Държава на източника"}},
        };
        // As in entityLabels, the last row wins for a repeated key. This table is long, so search
        // it for a key before adding a row.
        for (const auto& [keys, label] : rows)
            for (const char* key : keys)
                c.insert(QString::fromLatin1(key), label);
        return c;
    }();
    return labels;
}

// Labels of the status values, shared by the entities whatever their type, so one wording has to
// fit an invoice as well as a repair. The keys must be lower case: auditStatusLabel lowers the
// status before it looks here, and a key with a capital could not be found.
const Catalogue& statusLabels()
{
    static const Catalogue labels = [] {
        Catalogue c;
        // Spelling variants share a row: "cancelled" and "canceled" give the same label.
        const std::pair<std::vector<const char*>, TextPair> rows[] = {
            {{"draft"}, {"Draft", "Чернова"}}, {{"active"}, {"Active", "Активна"}},
            {{"inactive"}, {"Inactive", "Неактивен"}}, {{"in_progress"}, {"In Progress", "В ход"}},
            {{"completed"}, {"Completed", "Завършени"}}, {{"cancelled", "canceled"}, {"Cancelled", "Анулирана"}},
            {{"issued"}, {"Issued", "Издадено"}}, {{"sent"}, {"Sent", "Изпратена"}},
            {{"received"}, {"Received", "Получена"}}, {{"paid"}, {"Paid", "Платена"}},
            {{"unpaid"}, {"Unpaid", "Неплатено"}}, {{"overdue"}, {"Overdue", "Просрочена"}},
            {{"pending"}, {"Pending", "Изчакващ"}}, {{"approved"}, {"Approved", "Одобрен"}},
            {{"rejected"}, {"Rejected", "Отхвърлен"}}, {{"accepted"}, {"Accepted", "Прието"}},
            {{"assigned"}, {"Assigned", "Назначено"}}, {{"queued"}, {"Queued", "На опашка"}},
            {{"processing"}, {"Processing", "Обработва се"}}, {{"failed"}, {"Failed", "Неуспешно"}},
            {{"delivered"}, {"Delivered", "Доставено"}}, {{"revoked"}, {"Revoked", "Оттеглено"}},
            {{"invited"}, {"Invited", "Поканен"}}, {{"unsubmitted"}, {"Not submitted", "Не е изпратено"}},
            {{"retake"}, {"Waiting for a new scan", "Очаква ново сканиране"}},
            {{"superseded"}, {"Replaced by a newer version", "Заменено с по-нова версия"}},
            {{"uploaded"}, {"Uploaded", "Качено"}}, {{"finalized"}, {"Finalized", "Приключено"}},
            {{"open"}, {"Open", "Открито"}}, {{"in_repair"}, {"In repair", "В ремонт"}},
            {{"resolved"}, {"Resolved", "Отстранено"}}, {{"planned"}, {"Planned", "Планиран"}},
            {{"available"}, {"Available", "В готовност"}}, {{"in_workshop"}, {"In workshop", "В сервиз"}},
            {{"out_of_service"}, {"Out of service", "Извън експлоатация"}},
        };
        for (const auto& [keys, label] : rows)
            for (const char* key : keys)
                c.insert(QString::fromLatin1(key), label);
        return c;
    }();
    return labels;
}

// The common look-up of the labels that need no change to the key first. A miss passes the key on
// as it came, so "bulk_edit" reads "Bulk Edit". The match is exact; a caller that wants to ignore
// case has to lower the key itself, as auditStatusLabel does.
QString pick(const Catalogue& catalogue, const QString& key, Language language)
{
    const auto found = catalogue.constFind(key);
    return found != catalogue.cend() ? found->pick(language) : humanizeAuditKey(key, language);
}

} // namespace

// Makes a readable text out of a key by splitting it into words and capitalising each. For example
// "driver_stop-note" becomes "driver stop note" and then "Driver Stop Note". The words are not
// translated; the language matters just for the text that stands in for an empty key.
QString humanizeAuditKey(const QString& key, Language language)
{
    // Matches a run of underscores and hyphens as one separator, so "a__b" gives two words with a
    // single blank between them. A dot is not a separator and stays inside its word.
    static const QRegularExpression separators(QStringLiteral("[_\\-]+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = key;
    text.replace(separators, QStringLiteral(" "));
    text = text.trimmed();
    // Tested after the replacement and the trim, because a key made of separators alone, such as
    // "__", is not empty until then. Without this step such a key would give an empty label.
    if (text.isEmpty())
        return TextPair{"Unknown", "Неизвестно"}.pick(language);
    QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    // The rest of each word is lowered as well, so a key in capitals reads normally: "ON_HOLD"
    // becomes "On Hold". Abbreviations lose their capitals the same way, "VAT_ID" becoming "Vat
    // Id", which is why those need a row in a table.
    for (QString& word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

// Finds the label in three steps: the type as it is, then its alias or its form without a final
// "s", then a text made from the key. For example "invoice_line_items" has the alias
// "invoice_item" and reads "Invoice line", while "trucks" has no alias, is looked up as "truck"
// and reads "Truck".
QString auditEntityLabel(const QString& entityType, Language language)
{
    // The exact look-up has to come first, as some listed types end in "s" themselves. "address"
    // would otherwise be shortened to "addres" and "company_settings" to "company_setting", and
    // both would miss their labels.
    const Catalogue& labels = entityLabels();
    if (const auto found = labels.constFind(entityType); found != labels.cend())
        return found->pick(language);
    // Table names share the labels of their entity types; the dropped "s" serves the look-up only.
    static const QHash<QString, QString> aliases{
        {QStringLiteral("addresses"), QStringLiteral("address")},
        {QStringLiteral("companies"), QStringLiteral("company")},
        {QStringLiteral("expense_categories"), QStringLiteral("expense_category")},
        {QStringLiteral("customer_saved_addresses"), QStringLiteral("customer_saved_address")},
        {QStringLiteral("invoice_line_item"), QStringLiteral("invoice_item")},
        {QStringLiteral("invoice_line_items"), QStringLiteral("invoice_item")},
        {QStringLiteral("credit_note_line_item"), QStringLiteral("credit_note_item")},
        {QStringLiteral("credit_note_line_items"), QStringLiteral("credit_note_item")},
        {QStringLiteral("debit_note_line_item"), QStringLiteral("debit_note_item")},
        {QStringLiteral("debit_note_line_items"), QStringLiteral("debit_note_item")},
    };
    // value() gives an empty string for a type without an alias, and no alias maps to an empty
    // string, so empty means that none is listed. Plurals that change more than a final "s" need
    // an alias: "companies" less one letter is "companie", which no label has.
    QString alias = aliases.value(entityType);
    if (alias.isEmpty())
        alias = entityType.endsWith(u's') ? entityType.chopped(1) : entityType;
    if (const auto found = labels.constFind(alias); found != labels.cend())
        return found->pick(language);
    // Built from the type as it came and not from the alias, so an unlisted "fuel_cards" reads
    // "Fuel Cards" and not "Fuel Card".
    return humanizeAuditKey(entityType, language);
}

// Ignores case in the look-up, so "PAID" and "paid" share a label. The fallback gets the status
// unlowered, which makes no difference to the result because humanizeAuditKey sets the case of
// every letter.
QString auditStatusLabel(const QString& status, Language language)
{
    // Both calls of statusLabels return the same table, so the iterator found here may be compared
    // with the end taken on the next line.
    const auto found = statusLabels().constFind(status.toLower());
    return found != statusLabels().cend() ? found->pick(language) : humanizeAuditKey(status, language);
}

// Tells the bookkeeping fields of a record from those with content of their own. The whole name is
// compared, ignoring case: "Created_At" counts, while "customer_id" or a longer path that ends in
// "company_id" does not.
bool isTechnicalAuditField(const QString& fieldPath)
{
    static const QStringList technical{QStringLiteral("id"), QStringLiteral("created_at"), QStringLiteral("updated_at"),
        QStringLiteral("created_by"), QStringLiteral("updated_by"), QStringLiteral("last_modified_by"),
        QStringLiteral("company_id"), QStringLiteral("user_id"), QStringLiteral("actor_user_id")};
    return technical.contains(fieldPath.toLower());
}

// Tests the layout alone: groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by hyphens, in
// either case. The version digit is not looked at, and an identifier within a longer sentence does
// not count, so such a text is later shown in full.
bool isUuidText(const QString& text)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return uuid.match(text).hasMatch();
}

// Keeps up to 8 characters whole and cuts anything longer to its first 8 with an ellipsis. For a
// UUID that is exactly the first group, so "3f2a9c10-" and the rest becomes "3f2a9c10…". The
// result is for display: different identifiers can share it.
QString shortAuditId(const QString& text)
{
    return text.size() <= 8 ? text : text.left(8) + QChar(0x2026);
}

// Writes a moment as date and time to the second, for example "Mar 5, 2024 14:07:09" in English
// and "5.03.2024 г. 14:07:09" in Bulgarian. The clock is the one sofiaWallDateTime gives, whatever
// time zone the device is set to.
QString formatAuditDateTime(const Instant& instant, Language language)
{
    // Date and time are both taken from this one conversion, so they belong to the same day even
    // close to midnight.
    const QDateTime local = sofiaWallDateTime(instant);
    const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
    // The quotes in the Bulgarian pattern keep "г." as literal text. The time is written with a
    // fixed 24-hour pattern in both languages, so just the date depends on the locale.
    return locale.toString(local.date(), language == Language::bulgarian ? QStringLiteral("d.MM.yyyy 'г.'") : QStringLiteral("MMM d, yyyy"))
        + u' ' + local.time().toString(QStringLiteral("HH:mm:ss"));
}

// Turns one recorded value into display text. The order of the steps matters: blank and redacted
// values are answered before anything reads the content, then the JSON type decides, and for
// strings the UUID shape comes before the field's name. Text that no step recognises is returned
// unchanged.
QString formatAuditValue(const std::optional<Json>& value, const QString& fieldPath, Language language)
{
    // The steps further down dereference the value without a test of their own, so an absent one
    // has to be answered here. The reader sees a dash.
    if (isBlankAuditValue(value))
        return QString(QChar(0x2014));
    // Has to stay ahead of the type checks: a redacted value that got past it would be described
    // or written out like an ordinary one.
    if (isRedactedAuditValue(value))
        return TextPair{"private information", "поверителна информация"}.pick(language);
    if (value->is_boolean())
        return value->get<bool>() ? TextPair{"Yes", "Да"}.pick(language) : TextPair{"No", "Не"}.pick(language);
    // Whole and fractional numbers alike are read as double and written without an exponent, with
    // as few digits as identify the number. 1250.5 reads "1,250.5" in English, and 1250.0 reads
    // "1,250" without a trailing zero; Bulgarian uses a decimal comma.
    if (value->is_number()) {
        const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
        return locale.toString(value->get<double>(), 'f', QLocale::FloatingPointShortest);
    }
    // Arrays and objects end here, summarised instead of printed as JSON. From this point the
    // value is known to be a string, which the conversion below relies on.
    if (!value->is_string())
        return TextPair{"a detailed system value", "подробна системна стойност"}.pick(language);
    const QString text = QString::fromStdString(value->get<std::string>());
    // Runs before the field's name is considered, so an identifier is shortened in whatever field
    // it stands.
    if (isUuidText(text))
        return shortAuditId(text);
    // "payment_status" with "paid" reads "Paid", while the same word in "notes" is left alone. The
    // field names here and below are compared with case, unlike in isTechnicalAuditField.
    if (fieldPath == u"status" || fieldPath == u"state" || fieldPath.endsWith(u"_status"))
        return auditStatusLabel(text, language);
    // Needs the exact name "role": a value of "counterparty_role" is not looked up among the
    // team's roles and keeps its own text.
    if (fieldPath == u"role")
        return auditRoleLabel(text, language);
    // Accepts a date alone or a date followed by "T" and more. Both the shape and the field's name
    // must fit, so a "reference" that happens to read "2024-03-05" is not reformatted.
    static const QRegularExpression dateLike(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(?:T.*)?$"));
    if (dateLike.match(text).hasMatch() && (fieldPath.endsWith(u"_at") || fieldPath.endsWith(u"_date") || fieldPath == u"date")) {
        // The "T" marks a moment, which is converted to the display clock. If it cannot be parsed,
        // the recorded text is shown rather than nothing.
        if (text.contains(u'T')) {
            const std::optional<Instant> instant = Instant::parseIso(text);
            return instant ? formatAuditDateTime(*instant, language) : text;
        }
        // A date without a time is handled as a calendar day with no time zone involved, so it
        // cannot slip to the day before or after. The pattern checks digits and not the calendar:
        // "2024-02-30" gets this far, is found invalid and is returned as recorded.
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return text;
        // These are the same date patterns as in formatAuditDateTime; change both together, or
        // dates and moments will look different in one list.
        const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
        return locale.toString(date, language == Language::bulgarian ? QStringLiteral("d.MM.yyyy 'г.'") : QStringLiteral("MMM d, yyyy"));
    }
    return text;
}

// The keys are matched with case and as listed: "create" reads "Created", but "CREATE" misses the
// table and reads "Create" in both languages.
QString auditActionLabel(const QString& action, Language language)
{
    static const Catalogue labels{
        {QStringLiteral("create"), {"Created", "Създадено"}}, {QStringLiteral("update"), {"Updated", "Обновено"}},
        {QStringLiteral("delete"), {"Deleted", "Изтрито"}}, {QStringLiteral("read"), {"Viewed", "Прегледано"}},
        {QStringLiteral("send"), {"Sent", "Изпратено"}}, {QStringLiteral("approve"), {"Approved", "Одобрено"}},
        {QStringLiteral("reject"), {"Rejected", "Отхвърлено"}}, {QStringLiteral("validated"), {"Checked", "Проверено"}},
    };
    return pick(labels, action, language);
}

// The table matters most for "db_trigger", which the fallback would turn into "Db Trigger".
QString auditSourceLabel(const QString& source, Language language)
{
    static const Catalogue labels{
        {QStringLiteral("app"), {"App", "Приложение"}},
        {QStringLiteral("db_trigger"), {"Automatic database record", "Автоматичен запис от базата данни"}},
        {QStringLiteral("system"), {"System", "Система"}}, {QStringLiteral("import"), {"Import", "Импортиране"}},
    };
    return pick(labels, source, language);
}

// Kept apart from the sources although both know "system": here it reads "The system", as a source
// just "System".
QString auditActorKindLabel(const QString& kind, Language language)
{
    static const Catalogue labels{
        {QStringLiteral("user"), {"A user", "Потребител"}}, {QStringLiteral("system"), {"The system", "Системата"}},
        {QStringLiteral("service"), {"A background service", "Фоновата услуга"}},
    };
    return pick(labels, kind, language);
}

// Also serves formatAuditValue for the field "role". A role that is not listed, say
// "fleet_manager", reads "Fleet Manager" in either language.
QString auditRoleLabel(const QString& role, Language language)
{
    static const Catalogue labels{
        {QStringLiteral("owner"), {"Owner", "Собственик"}}, {QStringLiteral("admin"), {"Administrator", "Администратор"}},
        {QStringLiteral("member"), {"Member", "Член"}}, {QStringLiteral("dispatcher"), {"Dispatcher", "Диспечер"}},
        {QStringLiteral("driver"), {"Driver", "Шофьор"}},
    };
    return pick(labels, role, language);
}

// Looks the path up as a whole and does not split it at dots, so "address.city" finds neither
// "address" nor "city" and reads "Address.city".
QString auditFieldLabel(const QString& fieldPath, Language language)
{
    return pick(fieldLabels(), fieldPath, language);
}

} // namespace quorvane
