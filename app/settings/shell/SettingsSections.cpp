/*
 * Describes the settings sections as data and derives navigation, search and summary texts. The
 * table of sections is filtered by role and platform right into a list of destinations; the search
 * index is then built from those destinations plus a second table of single settings, so a section
 * hidden from the user also hides its rows. Matching works on the finished index entries. Texts
 * are picked for one language when a list is built, so destinations and index have to be rebuilt
 * together when the language changes. The summaries stand apart and depend only on the values
 * passed in.
 */
#include "settings/api/SettingsSections.h"

#include "core/shell/CommonTexts.h"

#include <QLocale>
#include <QUrlQuery>

#include <array>
#include <vector>

namespace quorvane {

namespace {

struct SectionInfo {
    SettingsSection section;
    SettingsDestinationGroup group;
    TextPair title;
    TextPair subtitle;
};

// Row order matters twice: info() uses the section's numeric value as a direct index, so each row
// has to stand at its enum value or another section's texts would be returned, and
// buildSettingsDestinations() lists the sections in this order. A new section needs its row at the
// matching place and the array size raised.
const std::array<SectionInfo, 10> kSections{{
    {SettingsSection::overview, SettingsDestinationGroup::workspace, {"Overview", "Преглед"},
        {"Manage your workspace, preferences, and company administration from one place.",
            "Управлявайте работното пространство, предпочитанията и фирмената администрация на едно място."}},
    {SettingsSection::personal, SettingsDestinationGroup::workspace,
        {"Personal profile", "Личен профил"},
        {"Your identity, contact details, email, signature, and stamp", "Вашата самоличност, контакти, имейл, подпис и печат"}},
    {SettingsSection::company, SettingsDestinationGroup::workspace,
        {"Company details", "Данни за фирмата"},
        {"Company identity, VAT verification, contacts, and defaults",
            "Фирмена идентичност, ДДС проверка, контакти и стойности по подразбиране"}},
    {SettingsSection::billing, SettingsDestinationGroup::workspace,
        {"Billing & banks", "Плащания и банки"},
        {"Bank accounts used on financial documents", "Банкови сметки за финансовите документи"}},
    {SettingsSection::team, SettingsDestinationGroup::workspace,
        {"Team Management", "Управление на екипа"},
        {"Manage team members and invitations", "Управлявайте членовете на екипа и поканите"}},
    {SettingsSection::general, SettingsDestinationGroup::preferences, {"General", "Общи"},
        {"App appearance and interface language", "Изглед на приложението и език на интерфейса"}},
    {SettingsSection::invoicing, SettingsDestinationGroup::preferences,
        {"Invoicing", "Фактуриране"},
        {"Invoice defaults, numbering, PDF output, and reminders", "Настройки на фактури, номерация, PDF и напомняния"}},
    {SettingsSection::operations, SettingsDestinationGroup::preferences,
        {"Operations", "Операции"},
        {"Work-order documents, maps, and scanner integration", "Документи за заявки, карти и интеграция със скенер"}},
    {SettingsSection::audit, SettingsDestinationGroup::governance,
        {"Audit Trail", "Одитна следа"},
        {"Review company changes and actor history", "Преглед на промените във фирмата и извършителите"}},
    {SettingsSection::companyVerification, SettingsDestinationGroup::governance,
        {"Company Verification", "Проверка на фирми"},
        {"Approve pending VAT company claims", "Одобряване на чакащи фирмени заявки по ДДС"}},
}};

const SectionInfo& info(SettingsSection section)
{
    return kSections[std::size_t(section)];
}

QString joined(Language language, const std::vector<TextPair>& texts)
{
    QStringList parts;
    for (const TextPair& text : texts)
        parts.append(text.pick(language));
    return parts.join(QLatin1Char(' '));
}

// One setting inside a section, findable by search on its own. The anchor is handed on in the
// search entry and need not be unique: three invoicing rows share "defaults".
struct RowEntry {
    SettingsSection section;
    TextPair title;
    TextPair description;
    const char* anchor;
    std::vector<TextPair> keywords;
};

// The headings from here to kWorkOrderImport serve both rowEntries() and
// settingsDestinationKeywords(), so a search finds the section and its rows under the same words.
constexpr TextPair kDefaults{"Defaults", "По подразбиране"};
constexpr TextPair kNumbering{"Numbering", "Номерация"};
constexpr TextPair kPdfContent{"PDF content", "Съдържание на PDF"};
constexpr TextPair kEmailReminders{"Email & reminders", "Имейл и напомняния"};
constexpr TextPair kWorkOrderImport{"Work-order import", "Импорт от работни заявки"};
// Title of one row and keyword of the payment-method row, so a search for the document language
// finds both.
constexpr TextPair kDocumentLanguage{"Invoice / Credit / Debit Note language", "Език на фактури / кредитни / дебитни известия"};

// Built once, on the first call; the rows hold both languages, so the list does not depend on the
// language in use then. Its order is the order of the rows in the index.
const std::vector<RowEntry>& rowEntries()
{
    static const std::vector<RowEntry> rows{
        {SettingsSection::general, {"Theme", "Тема"}, {"Appearance", "Външен вид"}, "display",
            {{"System", "Системна"}, {"Dark", "Тъмна"}, {"Light", "Светла"}}},
        {SettingsSection::general, {"Language", "Език"}, {"Language", "Език"}, "language", {}},
        {SettingsSection::general, {"Traffic bans", "Забрани за движение"}, {"Alerts", "Известия"}, "traffic-ban-alerts", {}},
        {SettingsSection::invoicing, kDocumentLanguage,
            {"Applies to invoice, credit note, and debit note PDFs",
                "Прилага се за PDF файловете на фактури, кредитни и дебитни известия"},
            "defaults", {}},
        {SettingsSection::invoicing, {"Invoice Payment Method", "Начин на плащане"}, kDefaults, "defaults", {kDocumentLanguage}},
        {SettingsSection::invoicing, {"Default invoice tax rate", "Данъчна ставка по подразбиране"},
            {"Leave blank to use the company VAT rate, or enter a custom default such as 0",
                "Оставете празно за ДДС ставката на фирмата или въведете стойност, например 0"},
            "defaults", {}},
        {SettingsSection::invoicing, {"Invoice numbering", "Номериране на фактури"},
            {"Choose how automatic invoice numbers are created", "Изберете как се създават автоматичните номера на фактури"},
            "numbering", {kNumbering}},
        {SettingsSection::invoicing, {"Show amount in words", "Показване на сума с думи"},
            {"Display the total amount in words on invoices", "Показване на общата сума с думи във фактурите"},
            "pdf-content", {kPdfContent}},
        {SettingsSection::invoicing, {"Email attached documents", "Изпращане на прикачените документи"},
            {"When emailing an invoice, also attach the custom documents saved on that invoice",
                "При изпращане на фактура по имейл добавя и запазените към нея документи"},
            "email-reminders", {kEmailReminders}},
        {SettingsSection::invoicing, {"Send overdue invoice reminders", "Изпращане на напомняния за просрочени фактури"},
            {"Email reminders for invoices that remain overdue after the selected number of days",
                "Изпраща имейл напомняния за фактури, които остават просрочени след избрания брой дни"},
            "email-reminders", {}},
        {SettingsSection::invoicing, {"Include work-order number", "Включване на номер на работна поръчка"},
            {"Add the work-order number to invoice line descriptions when importing work orders. Existing descriptions stay unchanged.",
                "Добавя номера на работната поръчка в описанията на редовете на фактурата при импорт. Съществуващите описания се запазват."},
            "work-order-import", {kWorkOrderImport}},
        {SettingsSection::invoicing, {"Include goods & cargo comment", "Включване на коментар за товара"},
            {"Add goods and cargo comments to invoice descriptions when importing work orders",
                "Добавя коментара за товара в описанието при импортиране на работни поръчки"},
            "work-order-import", {kWorkOrderImport}},
        {SettingsSection::operations, {"Routing provider", "Доставчик на маршрути"},
            {"Applies to routing and maps for the entire company. Saved routes remain unchanged.",
                "Прилага се за маршрутите и картите на цялата компания. Запазените маршрути остават непроменени."},
            "routing", {{"PTV TomTom", "PTV TomTom"}}},
        {SettingsSection::operations, {"Work Order Language", "Език на заявката"}, {"Work orders", "Работни заявки"},
            "work-orders", {}},
        {SettingsSection::operations, {"Default GPS map mode", "Режим на GPS картата по подразбиране"},
            {"Use Normal when opening GPS maps", "Използвай Стандартна при отваряне на GPS карти"}, "maps", {}},
    };
    return rows;
}

constexpr TextPair kUnavailable{"Unavailable", "Недостъпно"};

} // namespace

QString settingsLocation(SettingsSection section, const std::optional<QString>& anchor)
{
    QString location = section == SettingsSection::overview ? QStringLiteral("/settings")
                                                             : QStringLiteral("/settings/") + settingsSectionSegment(section);
    // An empty anchor counts as none, so no bare "?anchor=" is produced.
    if (anchor && !anchor->isEmpty()) {
        QUrlQuery query;
        // addQueryItem() takes percent sequences in a value as already encoded, so the anchor is
        // encoded first to keep a literal percent sign or ampersand as text: "a&b" becomes
        // "?anchor=a%26b". Anchors such as "traffic-ban-alerts" hold nothing to encode and pass
        // unchanged.
        query.addQueryItem(QStringLiteral("anchor"), QString::fromUtf8(QUrl::toPercentEncoding(*anchor)));
        location += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    }
    return location;
}

QString settingsGroupLabel(SettingsDestinationGroup group, Language language)
{
    return enumLabel(group, language);
}

QString settingsScreenTitle(Language language)
{
    return TextPair{"Settings", "Настройки"}.pick(language);
}

bool isSettingsSectionVisible(SettingsSection section, bool isPlatformAdmin, const std::optional<QString>& role)
{
    // Without a role the audit trail is hidden; with one it is shown unless the role is exactly
    // "driver". Being a platform administrator does not open it.
    if (section == SettingsSection::audit)
        return role.has_value() && *role != QLatin1String("driver");
    if (section == SettingsSection::companyVerification)
        return isPlatformAdmin;
    return true;
}

// Keeps the table's order. For the role "driver" without the platform right, eight of the ten
// sections remain: audit and company verification drop out.
QList<SettingsDestination> buildSettingsDestinations(Language language, bool isPlatformAdmin,
    const std::optional<QString>& role)
{
    QList<SettingsDestination> out;
    for (const SectionInfo& s : kSections)
        if (isSettingsSectionVisible(s.section, isPlatformAdmin, role))
            out.append({s.section, s.group, s.title.pick(language), s.subtitle.pick(language)});
    return out;
}

// Search words for a section's own entry, next to its title and subtitle. The switch has no
// default, so a compiler that checks enum switches can point out a section added without a case.
QString settingsDestinationKeywords(Language language, SettingsSection section)
{
    switch (section) {
    case SettingsSection::personal:
        return joined(language, {{"Phone Number", "Телефонен номер"}, {"Email Integration", "Имейл интеграция"},
                                    {"Signature & Stamp", "Подпис и печат"}});
    case SettingsSection::company:
        return joined(language, {{"VAT Number", "ДДС номер"}, {"Company Verification", "Проверка на фирми"}});
    case SettingsSection::billing:
        return TextPair{"Bank Accounts", "Банкови сметки"}.pick(language) + QStringLiteral(" IBAN SWIFT");
    case SettingsSection::team:
        return joined(language, {{"Role", "Роля"}, info(SettingsSection::team).subtitle});
    case SettingsSection::general:
        return joined(language, {{"Appearance", "Външен вид"}, {"Language", "Език"}, {"Dark", "Тъмна"}, {"Light", "Светла"}});
    case SettingsSection::invoicing:
        return joined(language, {kDefaults, kNumbering, kPdfContent, kEmailReminders, kWorkOrderImport});
    case SettingsSection::operations:
        return joined(language, {{"Work Order Language", "Език на заявката"}, {"Maps", "Карти"}});
    case SettingsSection::audit:
    case SettingsSection::companyVerification:
        return info(section).subtitle.pick(language);
    case SettingsSection::overview:
        break;
    }
    return QString();
}

// Section entries come first, without an anchor, then the single settings with theirs. The
// destinations have to be built in the same language: a row's section title is taken from them,
// while its other texts are picked here.
QList<SettingsSearchEntry> buildSettingsSearchIndex(Language language, const QList<SettingsDestination>& destinations)
{
    QList<SettingsSearchEntry> entries;
    const QString settingsTitle = settingsScreenTitle(language);
    for (const SettingsDestination& d : destinations)
        if (d.section != SettingsSection::overview)
            entries.append({d.section, d.title, d.subtitle, settingsTitle, settingsDestinationKeywords(language, d.section),
                std::nullopt});
    for (const RowEntry& row : rowEntries()) {
        // Finding the row's section among the destinations does two jobs: it supplies the section
        // title and drops the row when the section is not offered. With only General in the list,
        // three rows remain: theme, language and traffic bans.
        const auto destination = std::find_if(destinations.cbegin(), destinations.cend(),
            [&](const SettingsDestination& d) { return d.section == row.section; });
        if (destination == destinations.cend())
            continue;
        entries.append({row.section, row.title.pick(language), row.description.pick(language), destination->title,
            joined(language, row.keywords), QString::fromLatin1(row.anchor)});
    }
    return entries;
}

// A blank query matches every entry. Otherwise the query has to occur, ignoring case, as one
// unbroken piece in the entry's texts, so word order counts.
bool settingsSearchMatches(const SettingsSearchEntry& entry, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    // The separating spaces keep one text from running into the next, yet let a query span two of
    // them: the English theme row reads "theme appearance general system dark light", so "theme
    // app" matches and "dark theme" does not.
    const QString haystack = (entry.title + QLatin1Char(' ') + entry.description + QLatin1Char(' ') +
                              entry.sectionTitle + QLatin1Char(' ') + entry.keywords)
                                 .toLower();
    return haystack.contains(q);
}

QString companySummary(const CompanyProfileState& state, const std::optional<Company>& company, Language language)
{
    if (const auto* success = std::get_if<CompanyProfileStateSuccess>(&state)) {
        // The VAT lookup's validity says nothing of the review: the company's own row does.
        if (!company)
            return success->profile.companyName;
        // The company is known to be present here, after the check above. Whatever does not count
        // as pending reads as approved.
        return success->profile.companyName + QStringLiteral(" · ") +
            (companyVerificationPending(*company) ? TextPair{"Pending", "Чакаща"} : TextPair{"Approved", "Одобрена"}).pick(language);
    }
    if (std::holds_alternative<CompanyProfileStateEmpty>(state))
        return TextPair{"Not configured", "Не е настроено"}.pick(language);
    if (std::holds_alternative<CompanyProfileStateError>(state))
        return kUnavailable.pick(language);
    // A state other than success, empty or error reads as loading.
    return commonTexts::loading.pick(language);
}

QString bankAccountsSummary(const BankAccountsState& state, Language language)
{
    // The checks run in priority order: while loading, neither an old error nor accounts already
    // held are shown, and an error wins over the empty mark and the accounts.
    if (state.isLoading)
        return commonTexts::loading.pick(language);
    if (state.errorMessage)
        return kUnavailable.pick(language);
    if (state.isEmpty)
        return TextPair{"No bank accounts", "Няма банкови сметки"}.pick(language);
    if (state.accounts) {
        const QString n = QString::number(state.accounts->size());
        return language == Language::english ? n + QStringLiteral(" bank account(s)") : QStringLiteral("Банкови сметки: ") + n;
    }
    // No flag set and no accounts yet: shown as still loading rather than as zero accounts.
    return commonTexts::loading.pick(language);
}

QString personalSummary(const ProfileState& state, Language language)
{
    // The lambda without a parameter gives the loading text; the success one returns the name by
    // value, as stored, whatever the language.
    return matchOrElse(
        state, [&] { return commonTexts::loading.pick(language); },
        [](const ProfileStateSuccess& success) { return success.profile.name; },
        [&](const ProfileStateError&) { return kUnavailable.pick(language); });
}

QString generalSettingsSummary(const QString& themeMode, const QString& localeName, Language language)
{
    // System is the starting value, so a mode other than exactly "light" or "dark" reads as
    // System.
    TextPair theme{"System", "Системна"};
    if (themeMode == QLatin1String("light"))
        theme = {"Light", "Светла"};
    else if (themeMode == QLatin1String("dark"))
        theme = {"Dark", "Тъмна"};
    // QLocale brings the name to language_TERRITORY form, so "bg" and "bg-BG" both become "bg_BG"
    // and yield "bg". A name it does not know becomes the C locale and, like every language but
    // Bulgarian, is labelled English.
    const QString code = QLocale(localeName).name().section(QLatin1Char('_'), 0, 0);
    const QString native = code == QLatin1String("bg") ? QStringLiteral("Български") : QStringLiteral("English");
    // Only the theme follows the screen language: "dark" with "bg_BG" on English screens gives
    // "Dark · Български".
    return theme.pick(language) + QStringLiteral(" · ") + native;
}

} // namespace quorvane
