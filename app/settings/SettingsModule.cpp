/*
 * Plugs the settings area into the app: its routes, navigation entries and pages, and the answers
 * other areas need from the settings. Those answers come from small classes that implement
 * interfaces owned by the shell, the work orders and the finance area, so these depend on their
 * own interface and not on the settings. SettingsInvoicePreferences is built per account and holds
 * its preference objects, while the other three have no state and take the account with each call.
 * registerSettingsModule() ties it together by handing each class to its extension point.
 */
#include "settings/SettingsModule.h"

#include "core/shell/AppModules.h"
#include "core/shell/ShellExtensions.h"
#include "core/ui/MaterialIcons.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceService.h"
#include "core/runtime/AppErrors.h"
#include "core/enums/EnumSupport.h"
#include "settings/api/CompanyProfileControllers.h"
#include "settings/api/CompanyProfileRepository.h"
#include "settings/data/CompanySettingsFeed.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/prefs/LocalPreference.h"
#include "settings/prefs/PreferenceProviders.h"
#include "settings/api/GmailProviders.h"
#include "settings/ui/PictureViews.h"
#include "work_orders/api/WorkOrderDocumentsExtensions.h"
#include "settings/ui/SettingsScreen.h"

#include <array>

namespace quorvane {
namespace {

// The invoicing preferences as the invoice service reads them: a preference that has not loaded
// yet counts as unset, except the two the numbering waits for.
class SettingsInvoicePreferences final : public InvoiceServicePreferences {
public:
    // All preferences are looked up here once and kept as plain pointers; they belong to the
    // account's providers and are not freed by this object. Looking one up does not wait for it to
    // load, so every reader below has to deal with a preference that is not loaded yet.
    explicit SettingsInvoicePreferences(Ref& ref)
        : m_mode(&ref.watch(invoiceNumberingModeControllerProvider)),
          m_lastUsed(&ref.watch(lastUsedInvoiceNumberControllerProvider)),
          m_words(&ref.watch(invoiceAmountInWordsControllerProvider)),
          m_terms(&ref.watch(invoicePaymentTermsControllerProvider)),
          m_language(&ref.watch(invoiceLanguageControllerProvider)),
          m_method(&ref.watch(invoicePaymentMethodControllerProvider)),
          m_lineComment(&ref.watch(invoiceLoadCommentControllerProvider)),
          m_lineTruck(&ref.watch(invoiceTruckNumberControllerProvider)),
          m_lineNumber(&ref.watch(invoiceWorkOrderNumberControllerProvider)),
          m_lineUnit(&ref.watch(invoiceQuantityTypeControllerProvider)),
          m_taxRate(&ref.watch(defaultTaxRateControllerProvider))
    {
    }

    // As below: the account's preferences, not this object, are read after a wait.
    QCoro::Task<InvoiceNumberingMode> numberingMode() const override
    {
        LocalPreference* mode = m_mode;
        if (!mode->isLoaded())
            co_await mode->load();
        // Only the exact text "consecutive" selects that mode; an empty or unknown value counts as
        // monthly.
        co_return mode->value() == u"consecutive" ? InvoiceNumberingMode::consecutive : InvoiceNumberingMode::monthly;
    }
    QCoro::Task<std::optional<qint64>> lastUsedNumber() const override
    {
        LocalPreference* lastUsed = m_lastUsed;
        if (!lastUsed->isLoaded())
            co_await lastUsed->load();
        const std::optional<double> number = lastUsed->number();
        // The preference holds a double, and the conversion cuts off any fraction: 41.0 and 41.9
        // both give 41. With no number stored the result is empty and not 0, so the caller can
        // tell "never used" from a real value.
        co_return number ? std::optional<qint64>(qint64(*number)) : std::nullopt;
    }
    // This getter and the three below answer at once and never start a load. An empty result can
    // therefore mean "not loaded yet", and watchPdfPreferences() tells the caller when to ask
    // again.
    std::optional<bool> showAmountInWords() const override { return loadedBool(m_words); }
    std::optional<bool> showPaymentTerms() const override { return loadedBool(m_terms); }
    std::optional<QString> invoiceLanguage() const override { return loadedText(m_language); }
    std::optional<QString> paymentMethod() const override { return loadedText(m_method); }
    void watchPdfPreferences(QObject* context, std::function<void()> changed) const override
    {
        // These are exactly the four preferences the immediate getters above read, so a new getter
        // of that kind needs its preference in this list as well. The callback runs once for each
        // preference that changes, and the connection ends when the context object is destroyed.
        for (LocalPreference* preference : {m_words, m_terms, m_language, m_method})
            QObject::connect(preference, &LocalPreference::valueChanged, context, [changed] { changed(); });
    }
    void watchNumbering(QObject* context, std::function<void()> changed) const override
    {
        // Covers the two values that numberingMode() and lastUsedNumber() return.
        for (LocalPreference* preference : {m_mode, m_lastUsed})
            QObject::connect(preference, &LocalPreference::valueChanged, context, [changed] { changed(); });
    }
    // Lines made from work orders wait for their settings, so a line is never built with a
    // default the user changed.
    QCoro::Task<WorkOrderLineOptions> workOrderLineOptions() const override
    {
        // The preferences themselves are the account's; this object is not touched after a wait.
        LocalPreference* comment = m_lineComment;
        LocalPreference* truck = m_lineTruck;
        LocalPreference* number = m_lineNumber;
        LocalPreference* unit = m_lineUnit;
        LocalPreference* language = m_language;
        // The pointers are copied into the coroutine's own frame, which survives a wait even if
        // this object does not. A preference added to the options must be listed here too, or it
        // could be read before it has loaded.
        const std::array<LocalPreference*, 5> awaited{comment, truck, number, unit, language};
        // Loads run one after the other and loaded preferences are passed over, so a second call
        // usually goes through without waiting. Nothing here catches an error, so one thrown by a
        // load reaches whoever awaits the options.
        for (LocalPreference* preference : awaited) {
            if (!preference->isLoaded())
                co_await preference->load();
        }
        // Values are read only after the last wait, so a preference changed while a later one was
        // loading still counts with its new value.
        WorkOrderLineOptions options;
        options.includeLoadComment = comment->boolValue();
        options.includeTruck = truck->boolValue();
        options.includeNumber = number->boolValue();
        // The lines need a definite language, so an empty preference becomes English here, whereas
        // invoiceLanguage() reports the same case as unset.
        options.documentLanguage = language->value().isEmpty() ? QStringLiteral("en") : language->value();
        // A stored name that matches no quantity type gives none and does not fail the line.
        options.quantityType = enumFromName<InvoiceQuantityType>(unit->value()).value_or(InvoiceQuantityType::none);
        co_return options;
    }
    QCoro::Task<std::optional<double>> defaultTaxRate() const override
    {
        LocalPreference* rate = m_taxRate;
        if (!rate->isLoaded())
            co_await rate->load();
        // Stays empty when the preference holds no number; choosing a fallback rate is left to the
        // caller.
        co_return rate->number();
    }

private:
    static std::optional<bool> loadedBool(LocalPreference* preference)
    {
        // Keeps three cases apart: not loaded gives an empty result, while a loaded preference
        // gives true or false. A caller that treats empty as false loses that difference.
        return preference->isLoaded() ? std::optional(preference->boolValue()) : std::nullopt;
    }
    static std::optional<QString> loadedText(LocalPreference* preference)
    {
        // Unlike the bool version, a loaded but empty text also counts as unset, so callers never
        // receive an empty string.
        return preference->isLoaded() && !preference->value().isEmpty() ? std::optional(preference->value()) : std::nullopt;
    }

    LocalPreference* m_mode;
    LocalPreference* m_lastUsed;
    LocalPreference* m_words;
    LocalPreference* m_terms;
    LocalPreference* m_language;
    LocalPreference* m_method;
    LocalPreference* m_lineComment;
    LocalPreference* m_lineTruck;
    LocalPreference* m_lineNumber;
    LocalPreference* m_lineUnit;
    LocalPreference* m_taxRate;
};

// The signed-in user's avatar in the shell's navigation header.
class SettingsShellExtensions final : public ShellExtensions {
public:
    QWidget* profileAvatar(ProviderContainer& account, int size, QWidget* parent) const override
    {
        return newProfileAvatar(account, size, parent);
    }
};

// The company profile and the work-order language the work-order documents print with.
class SettingsWorkOrderDocuments final : public WorkOrderDocumentsExtensions {
public:
    QCoro::Task<std::optional<CompanyProfile>> fetchCompanyProfile(ProviderContainer& account) const override
    {
        // Goes to the repository at each call and hands its task straight on; nothing is kept here
        // between two documents.
        return account.read(companyProfileRepositoryProvider).fetchProfile();
    }
    QString workOrderLanguage(ProviderContainer& account) const override
    {
        // Gives the value held at this moment and waits for no load, since the interface asks for
        // a plain string.
        return account.read(workOrderLanguageControllerProvider).value();
    }
};

// The bank accounts, Gmail sender, attachment payment-term setting and held company profile the
// finance documents use.
class SettingsFinanceDocuments final : public FinanceDocumentsExtensions {
public:
    QCoro::Task<QList<BankAccount>> fetchBankAccounts(ProviderContainer& account) const override
    {
        return account.read(bankAccountRepositoryProvider).getBankAccounts();
    }
    QCoro::Task<std::optional<QString>> gmailSender(ProviderContainer& account) const override
    {
        GmailConnectionController& controller = account.read(gmailConnectionControllerProvider);
        // Waits only when the controller reports that it is loading. In any other state, a failed
        // one included, the answer comes from what is already held.
        if (controller.state().isLoading) {
            QCoro::Task<void> loading = controller.load();
            co_await std::move(loading);
        }
        // Taken after the wait, so the check below sees what the load brought. The address is
        // returned only for a connection that is marked as connected; one that is stored but
        // disconnected gives an empty result.
        const GmailConnectionState& state = controller.state();
        if (state.connection && state.connection->isConnected)
            co_return state.connection->email;
        co_return std::nullopt;
    }
    std::optional<CompanyProfile> loadedCompanyProfile(ProviderContainer& account) const override
    {
        // Checked first so that a mere question does not create the controller. An empty result
        // means that nothing has opened the profile yet, or that the controller holds none.
        if (!account.exists(companyProfileControllerProvider))
            return std::nullopt;
        return account.read(companyProfileControllerProvider).profile();
    }
    QCoro::Task<bool> attachmentPaymentTermsEnabled(ProviderContainer& account) const override
    {
        CompanySettingsFeed& feed = account.read(companySettingsFeedProvider);
        // A feed that is not ready gets one reload, and its outcome is judged below. There is no
        // further attempt.
        if (feed.status() != CompanySettingsFeed::Status::ready) {
            QCoro::Task<void> reading = feed.reload();
            co_await reading;
        }
        // The status is tested again because the reload may end without success. An error is
        // thrown instead of returning false, since false would tell the caller that the setting is
        // switched off. Being a coroutine, the method delivers the error when its task is awaited.
        if (feed.status() != CompanySettingsFeed::Status::ready || !feed.companyId())
            throw StateError(QStringLiteral("Company settings are unavailable."));
        // This one setting can fail although the feed as a whole is ready, so it is checked
        // separately and its own message is passed on.
        if (const std::optional<QString>& failure = feed.attachmentPaymentTermsFailure())
            throw StateError(*failure);
        co_return feed.values().attachmentPaymentTermsEnabled;
    }
};

} // namespace

// Runs once per set of modules and only registers things: the factories and page builders passed
// along are called later, when an account or a location needs them.
void registerSettingsModule(AppModules& modules)
{
    // Each pair is a path and its route name. A new section needs a pair here and its value in the
    // page loop further down, because a route and the page shown for it are registered separately.
    for (const auto& [path, name] : {std::pair{"/settings", "settings"}, std::pair{"/settings/personal", "settingsPersonal"},
             std::pair{"/settings/company", "settingsCompany"}, std::pair{"/settings/billing", "settingsBilling"},
             std::pair{"/settings/team", "settingsTeam"}, std::pair{"/settings/general", "settingsGeneral"},
             std::pair{"/settings/invoicing", "settingsInvoicing"}, std::pair{"/settings/operations", "settingsOperations"},
             std::pair{"/settings/audit", "settingsAudit"},
             std::pair{"/settings/company-verification", "settingsCompanyVerification"}})
        modules.addRoute(pageRoute(QString::fromLatin1(path), QString::fromLatin1(name), RouteAccess::open));
    // The former profile screen's tabs lead to their settings sections.
    modules.addRoute(redirectRoute(QStringLiteral("/profile"), QStringLiteral("profile"), [](const RouterState& state) {
        // "/profile?tab=financial" leads to "/settings/billing". A missing or unknown tab falls
        // through to the personal section, so old locations still arrive somewhere useful.
        const auto tab = state.query(QStringLiteral("tab"));
        if (tab == u"company")
            return QStringLiteral("/settings/company");
        if (tab == u"financial")
            return QStringLiteral("/settings/billing");
        return QStringLiteral("/settings/personal");
    }));
    NavigationEntries& navigation = modules.navigation();
    navigation.setSideFooter({"sideNavSettings", {"Settings", "Настройки"}, materialIcon::settings, materialIcon::settings,
        QStringLiteral("/settings")});
    // The profile entry and its summary below both carry 10, and the settings entry and its
    // summary both carry 50; change each pair together.
    navigation.add(NavigationPlace::more, 10, {"moreMenuProfile", {"Profile", "Профил"}, materialIcon::personOutline,
        materialIcon::personOutline, QStringLiteral("/settings/personal"), nullptr, true});
    navigation.add(NavigationPlace::more, 50, {"moreMenuSettings", {"Settings", "Настройки"}, materialIcon::settings,
        materialIcon::settings, QStringLiteral("/settings")});
    navigation.setProfilePath(QStringLiteral("/settings/personal"));
    navigation.addMoreSummary(10, {"Profile", "Профил"});
    navigation.addMoreSummary(50, {"settings", "Настройки"});
    // Both areas are entered from the "more" menu, so that tab is the one marked while they are
    // open. The old profile path is listed beside the settings path it redirects to.
    navigation.selectTabFor(QStringLiteral("/profile"), "navTabMore");
    navigation.selectTabFor(QStringLiteral("/settings"), "navTabMore");
    for (SettingsSection section : {SettingsSection::overview, SettingsSection::personal, SettingsSection::company,
             SettingsSection::billing, SettingsSection::team, SettingsSection::general, SettingsSection::invoicing,
             SettingsSection::operations, SettingsSection::audit, SettingsSection::companyVerification}) {
        // The settings screen sits inside the signed-in navigation, as the area screens do.
        modules.addPage(settingsLocation(section), [section](const PageContext& context, const RouterState& state) -> QWidget* {
            std::optional<QString> entityType;
            std::optional<QString> entityId;
            // The audit trail alone is opened on one record.
            if (section == SettingsSection::audit) {
                // For the other sections both values stay empty even if the location carries them,
                // so a stray query cannot narrow a page that has no use for it.
                entityType = state.query(QStringLiteral("entityType"));
                entityId = state.query(QStringLiteral("entityId"));
            }
            return new SettingsScreen(context, section, state.query(QStringLiteral("anchor")), entityType, entityId);
        }, AppModules::PageFrame::navigation);
    }
    // The work-order documents print the company profile and follow the work-order language.
    modules.implement(workOrderDocumentsExtensionsPoint, [](Ref&) { return std::make_unique<SettingsWorkOrderDocuments>(); });
    // Invoices and notes print the user's bank accounts.
    modules.implement(financeDocumentsExtensionsPoint, [](Ref&) { return std::make_unique<SettingsFinanceDocuments>(); });
    // Invoices are numbered, printed and laid out with the invoicing preferences and the company
    // profile of this area.
    modules.implement(invoiceServicePreferencesProvider,
        [](Ref& ref) { return std::make_unique<SettingsInvoicePreferences>(ref); });
    // Supplies a function and not a profile, so each call by the finance area fetches anew. The
    // repository pointer is captured because the Ref is only passed in for building the value.
    modules.overrideApp(financeCompanyProfileProvider.overrideWith([](Ref& ref) {
        CompanyProfileRepository* profiles = &ref.watch(companyProfileRepositoryProvider);
        return std::function<QCoro::Task<std::optional<CompanyProfile>>()>([profiles]() { return profiles->fetchProfile(); });
    }));
    // A written bank account reaches the next invoice and note PDFs.
    modules.overrideApp(bankAccountsControllerProvider.overrideWith([](Ref& ref) {
        // The callback fires long after this builder has returned, so it holds the account's
        // container and not the Ref it was given.
        ProviderContainer* account = &ref.container();
        return std::make_unique<BankAccountsController>(ref.watch(bankAccountRepositoryProvider),
            [account] { bankAccountsChanged(*account); });
    }));
    modules.implement(shellExtensionsPoint, [](Ref&) { return std::make_unique<SettingsShellExtensions>(); });
}

} // namespace quorvane
