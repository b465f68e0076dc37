#include "settings/audit/AuditLabels.h"

#include <QHash>

namespace quorvane {

namespace {

using Catalogue = QHash<QString, TextPair>;

const Catalogue& entityLabels()
{
    static const Catalogue labels{
        {QStringLiteral("address"), {"Address", "Адрес"}},
        {QStringLiteral("bank_account"), {"Bank account", "Банкова сметка"}},
        {QStringLiteral("comment_template"), {"Comment template", "Шаблон за коментар"}},
        {QStringLiteral("company"), {"Company", "Фирма"}},
        {QStringLiteral("company_invitation"), {"Team invitation", "Покана за екипа"}},
        {QStringLiteral("company_profile"), {"Company profile", "Фирмен профил"}},
        {QStringLiteral("credit_note"), {"Credit note", "Кредитно известие"}},
        {QStringLiteral("customer_contractor"), {"Customer contact", "Контакт на контрагент"}},
        {QStringLiteral("debit_note"), {"Debit note", "Дебитно известие"}},
        {QStringLiteral("expense"), {"Expense", "Разход"}},
        {QStringLiteral("invoice"), {"Invoice", "Фактура"}},
        {QStringLiteral("invoice_item"), {"Invoice line", "Ред от фактура"}},
        {QStringLiteral("maintenance_record"), {"Maintenance record", "Запис за поддръжка"}},
        {QStringLiteral("maintenance_schedule"), {"Maintenance schedule", "График за поддръжка"}},
        {QStringLiteral("vat_validation"), {"VAT number check", "Проверка на ДДС номер"}},
        {QStringLiteral("customer"), {"Customer", "Клиент"}},
        {QStringLiteral("trip"), {"Work order", "Работна поръчка"}},
        {QStringLiteral("trips"), {"Work order", "Работна поръчка"}},
        {QStringLiteral("truck"), {"Truck", "Камион"}},
        // The tables of this system's own that the catalogue above does not name.
        {QStringLiteral("profile"), {"User profile", "Потребителски профил"}},
        {QStringLiteral("company_member"), {"Team member", "Член на екипа"}},
        {QStringLiteral("company_settings"), {"Company settings", "Фирмени настройки"}},
        {QStringLiteral("worker"), {"Worker", "Служител"}},
        {QStringLiteral("driver_advance"), {"Driver advance", "Аванс на шофьор"}},
    };
    return labels;
}

const Catalogue& fieldLabels()
{
    static const Catalogue labels{
        {QStringLiteral("name"), {"Name", "Име"}},
        {QStringLiteral("company_name"), {"Company name", "Име на фирмата"}},
        {QStringLiteral("notes"), {"Notes", "Бележки"}},
        {QStringLiteral("email"), {"Email", "Имейл"}},
        {QStringLiteral("phone_number"), {"Phone number", "Телефонен номер"}},
        {QStringLiteral("address"), {"Address", "Адрес"}},
        {QStringLiteral("city"), {"City", "Град"}},
        {QStringLiteral("vat_number"), {"VAT number", "ДДС номер"}},
        {QStringLiteral("eik"), {"EIK", "ЕИК"}},
        {QStringLiteral("mol_name"), {"MOL", "МОЛ"}},
        {QStringLiteral("iban"), {"IBAN", "IBAN"}},
        {QStringLiteral("swift_code"), {"SWIFT code", "SWIFT код"}},
        {QStringLiteral("bank_name"), {"Bank name", "Име на банката"}},
        {QStringLiteral("currency"), {"Currency", "Валута"}},
        {QStringLiteral("role"), {"Role", "Роля"}},
        {QStringLiteral("status"), {"Status", "Статус"}},
        {QStringLiteral("state"), {"Status", "Статус"}},
        {QStringLiteral("created_at"), {"Created date", "Дата на създаване"}},
    };
    return labels;
}

QString pick(const Catalogue& catalogue, const QString& key, Language language)
{
    const auto found = catalogue.constFind(key);
    return found != catalogue.cend() ? found->pick(language) : humanizeAuditKey(key);
}

} // namespace

QString humanizeAuditKey(const QString& key)
{
    QString text = key.trimmed();
    text.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('.'), QLatin1Char(' '));
    text = text.simplified().toLower();
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString auditEntityLabel(const QString& entityType, Language language)
{
    return pick(entityLabels(), entityType, language);
}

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

QString auditSourceLabel(const QString& source, Language language)
{
    static const Catalogue labels{
        {QStringLiteral("app"), {"App", "Приложение"}},
        {QStringLiteral("db_trigger"), {"Automatic database record", "Автоматичен запис от базата данни"}},
        {QStringLiteral("system"), {"System", "Система"}}, {QStringLiteral("import"), {"Import", "Импортиране"}},
    };
    return pick(labels, source, language);
}

QString auditActorKindLabel(const QString& kind, Language language)
{
    static const Catalogue labels{
        {QStringLiteral("user"), {"A user", "Потребител"}}, {QStringLiteral("system"), {"The system", "Системата"}},
        {QStringLiteral("service"), {"A background service", "Фоновата услуга"}},
    };
    return pick(labels, kind, language);
}

QString auditRoleLabel(const QString& role, Language language)
{
    static const Catalogue labels{
        {QStringLiteral("owner"), {"Owner", "Собственик"}}, {QStringLiteral("admin"), {"Administrator", "Администратор"}},
        {QStringLiteral("member"), {"Member", "Член"}}, {QStringLiteral("dispatcher"), {"Dispatcher", "Диспечер"}},
        {QStringLiteral("driver"), {"Driver", "Шофьор"}},
    };
    return pick(labels, role, language);
}

QString auditFieldLabel(const QString& fieldPath, Language language)
{
    return pick(fieldLabels(), fieldPath, language);
}

QString auditValueText(const std::optional<Json>& value, Language language)
{
    if (isRedactedAuditValue(value))
        return TextPair{"private information", "поверителна информация"}.pick(language);
    if (isBlankAuditValue(value))
        return TextPair{"empty", "празно"}.pick(language);
    if (value->is_object() || value->is_array())
        return TextPair{"a detailed system value", "подробна системна стойност"}.pick(language);
    if (value->is_boolean())
        return value->get<bool>() ? TextPair{"Yes", "Да"}.pick(language) : TextPair{"No", "Не"}.pick(language);
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

QString auditActorText(const AuditEvent& event, Language language)
{
    if (isNonBlankText(event.actorNameSnapshot)) {
        QString text = *event.actorNameSnapshot;
        if (isNonBlankText(event.actorRoleSnapshot))
            text += QStringLiteral(" (") + auditRoleLabel(*event.actorRoleSnapshot, language) + QLatin1Char(')');
        return text;
    }
    return auditActorKindLabel(event.actorKind, language);
}

QString auditActivityTitle(const AuditActivity& activity, Language language)
{
    const AuditEvent& newest = activity.events.first();
    QString title = auditActionLabel(newest.action, language) + QStringLiteral(": ") +
        auditEntityLabel(newest.entityType, language);
    if (isNonBlankText(newest.targetLabel))
        title += QStringLiteral(" “") + *newest.targetLabel + QStringLiteral("”");
    if (activity.events.size() > 1)
        title += QStringLiteral(" · ") + QString::number(activity.events.size()) +
            TextPair{" edits", " редакции"}.pick(language);
    return title;
}

} // namespace quorvane
