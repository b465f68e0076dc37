/*
 * Builds the address search input and the placeholder shown beside the list while nothing is
 * selected. Typing goes into the account's shared search value, which other widgets can read
 * through the same provider. The wide form also listens to that value and follows it, while the
 * compact form writes to it but never copies it back. The placeholder keeps no state beyond its
 * callback, which its button runs.
 */
#include "partners/ui/AddressBookWidgets.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "partners/addresses/AddressBookRules.h"
#include "partners/api/AddressProviders.h"
#include "partners/ui/AddressBookWidgetsParts.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/GpsLoadingVisitBadge.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using addressBookWidgetsParts::mutedLabel;
using addressBookWidgetsParts::plainLabel;

} // namespace

// ---------------------------------------------------------------------------------------------
AddressBookSearchField::AddressBookSearchField(ProviderContainer& account, bool compact, QWidget* parent)
    : QLineEdit(parent), m_account(account), m_compact(compact)
{
    setObjectName(QStringLiteral("addressSearchField"));
    setClearButtonEnabled(true);
    // The compact page starts with an empty field; the wide pages show the shared text.
    if (!compact)
        setText(m_account.read(addressSearchQueryProvider));
    // textEdited fires for the user's edits but not for setText, so text copied in from the shared
    // value is not written back from here.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { m_account.set(addressSearchQueryProvider, text); });
    // The clear button empties the text without an edit signal.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The second test keeps this from writing when the shared text is already empty, as it is
        // when the listener below has just emptied the field.
        if (text.isEmpty() && !m_account.read(addressSearchQueryProvider).isEmpty())
            m_account.set(addressSearchQueryProvider, QString());
    });
    // While the user types, the shared text equals the field's and setText is skipped; calling it
    // would move the cursor to the end and drop the undo history.
    m_subscription = m_account.listen(addressSearchQueryProvider, [this] {
        const QString shared = m_account.read(addressSearchQueryProvider);
        if (!m_compact && shared != text())
            setText(shared);
    });
    // A LanguageChange event comes only with a later change, so the first hint has to be set here.
    retranslate();
}

// Defined here because the header only forward-declares ProviderSubscription, and unique_ptr needs
// the complete type to delete it.
AddressBookSearchField::~AddressBookSearchField() = default;

void AddressBookSearchField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QLineEdit::changeEvent(event);
}

void AddressBookSearchField::retranslate()
{
    setPlaceholderText(AppStrings::of(this)(m_compact ? addressBookWidgetsTexts::compactSearchHint : addressBookWidgetsTexts::searchHint));
}

// ---------------------------------------------------------------------------------------------
AddressDetailPlaceholder::AddressDetailPlaceholder(std::function<void()> onAdd, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addressDetailPlaceholder"));
    // The texts are looked up once, so a change of language shows only in a placeholder built
    // afterwards.
    const AppStrings& strings = AppStrings::of(parent);
    auto* layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which centres the block
    // vertically.
    layout->addStretch(1);
    auto* icon = new MaterialIconLabel(materialIcon::locationOn, 64, this);
    icon->setColor(themeOf(parent).scheme.outline);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = plainLabel(strings(addressBookWidgetsTexts::selectAddress), "addressPlaceholderTitle", this);
    title->setFont(themeOf(parent).font(TextStyleRole::titleMedium));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(mutedLabel(strings(addressBookWidgetsTexts::chooseAddress), this), 0, Qt::AlignHCenter);
    QPushButton* add = variantButton(QStringLiteral("addressPlaceholderAdd"), strings(addressBookWidgetsTexts::addNew), "filled", this);
    add->setIcon(materialIconOf(materialIcon::add, themeOf(parent).scheme.onPrimary, 18));
    // The button owns the callback from here on. An empty std::function is allowed and makes the
    // click do nothing, where calling it would throw.
    connect(add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
        if (onAdd)
            onAdd();
    });
    layout->addWidget(add, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace quorvane
