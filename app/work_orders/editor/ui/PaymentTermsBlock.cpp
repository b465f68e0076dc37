/*
 * Shows one or two payment periods, each a drop-down with a custom-days input, and keeps them in
 * step with the form. A Pair names the two form values and the widgets of one period; buildPair()
 * creates the widgets and wires the user's edits to the form, and show() carries the form's values
 * back. buildPair() has to come before show(), which does nothing without widgets. Whether there
 * is one pair or two is decided once, in the constructor. The signals used for user edits do not
 * fire for changes made by code, so the two directions do not feed each other.
 */
#include "work_orders/editor/ui/PaymentTermsBlock.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/editor/PricingSectionRules.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/ui/EditorFrameBlocks.h"
#include "work_orders/editor/ui/EditorHeading.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kPeriod{"Payment period:", "Период на плащане:"};
constexpr TextPair kCustomDays{"Custom days", "Персонализирани дни"};
constexpr TextPair kSupplierSubtitle{"Terms from the company giving you the order.",
    "Условия от компанията, която ви е възложила заявката."};
constexpr TextPair kSupplierTerms{"Supplier payment terms", "Условия за плащане към доставчика"};
constexpr TextPair kSupplierCustomDays{"Supplier custom days", "Персонализирани дни за доставчика"};
constexpr TextPair kShipperSubtitle{"Terms you offer to the shipper.", "Условията, които предлагате на товародателя."};
constexpr TextPair kShipperTerms{"Shipper payment terms", "Условия за плащане от товародателя"};
constexpr TextPair kShipperCustomDays{"Shipper custom days", "Персонализирани дни за товародателя"};

// `stored` is both the drop-down's item data and the text written to the form. "custom" is
// compared literally in buildPair() and show(), so the entry and those two places have to change
// together.
struct Choice {
    const char* stored;
    TextPair label;
};
constexpr Choice kChoices[] = {
    {"30", {"30 days", "30 дни"}},
    {"45", {"45 days", "45 дни"}},
    {"90", {"90 days", "90 дни"}},
    {"custom", {"Custom days", "Персонализирани дни"}},
};

} // namespace

// One period choice with its custom days: the order's, the supplier's or the shipper's.
struct PaymentTermsBlock::Pair {
    const EditorValueProvider<std::optional<QString>>* choice;
    const EditorValueProvider<std::optional<qint64>>* days;
    TextPair dropDownHint;
    TextPair customHint;
    // The drop-down's key: this prefix, then the current choice.
    QString keyPrefix;
    QString customName;
    // These pointers become null when Qt deletes the widgets, which lets show() and its delayed
    // step notice that they are gone.
    QPointer<QComboBox> dropDown;
    QPointer<QLineEdit> custom;
    // For an own order this is the captioned block around `custom`, otherwise `custom` itself.
    // Visibility is switched here, so that a caption goes away with its input.
    QPointer<QWidget> customBox;
};

PaymentTermsBlock::PaymentTermsBlock(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(u"work-order-payment-terms"_qs);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    auto* icon = plainTextLabel(this);
    icon->setPixmap(materialIconOf(materialIcon::calendarToday, themeOf(parent ? parent : this).scheme.primary, 20).pixmap(20, 20));
    header->addWidget(icon);
    header->addWidget(editorHeading(strings(commonTexts::paymentTerms), 1, this), 1);
    layout->addLayout(header);

    const bool forwarder = account.read(editorIsForwarderProvider);
    // Returns a raw pointer to the new Pair. It survives the next push_back because the vector
    // holds unique_ptrs: only those move, the Pair stays in place. The listeners below depend on
    // this as well.
    const auto pair = [this](const EditorValueProvider<std::optional<QString>>& choice,
                          const EditorValueProvider<std::optional<qint64>>& days, TextPair hint, TextPair customHint,
                          QString keyPrefix, QString customName) {
        auto made = std::make_unique<Pair>();
        made->choice = &choice;
        made->days = &days;
        made->dropDownHint = hint;
        made->customHint = customHint;
        made->keyPrefix = std::move(keyPrefix);
        made->customName = std::move(customName);
        m_pairs.push_back(std::move(made));
        return m_pairs.back().get();
    };
    if (!forwarder) {
        Pair* own = pair(editorPaymentTermsProvider, editorCustomPaymentTermsProvider, commonTexts::paymentTerms, commonTexts::paymentTerms,
            u"work-order-payment-period-"_qs, u"work-order-custom-payment-days"_qs);
        layout->addWidget(buildPair(*own, this));
    } else {
        // The drop-downs' keys are their hints in the screen's language, as the shipper and supplier
        // panes are told apart by them.
        Pair* supplier = pair(editorSupplierPaymentTermsProvider, editorCustomSupplierPaymentTermsProvider, kSupplierTerms,
            kSupplierCustomDays, strings(kSupplierTerms) + u'-', u"work-order-supplier-custom-payment-days"_qs);
        // In English the prefix becomes "Shipper payment terms-", so with 45 days the drop-down is
        // named "Shipper payment terms-45".
        Pair* shipper = pair(editorClientPaymentTermsProvider, editorCustomClientPaymentTermsProvider, kShipperTerms,
            kShipperCustomDays, strings(kShipperTerms) + u'-', u"work-order-client-custom-payment-days"_qs);
        const auto pane = [&](Pair& p, const TextPair& title, const TextPair& subtitle, const QString& name) {
            return editorFieldBlock(strings(title), strings(subtitle), buildPair(p, this), this, name);
        };
        QWidget* left = pane(*supplier, workOrderSharedTexts::supplier, kSupplierSubtitle, u"work-order-payment-terms-supplier"_qs);
        QWidget* right = pane(*shipper, workOrderSharedTexts::shipper, kShipperSubtitle, u"work-order-payment-terms-shipper"_qs);
        layout->addWidget(new EditorSplitLayout(left, right, 12, this));
    }
    for (const auto& p : m_pairs) {
        Pair* raw = p.get();
        // Both values lead to the same show(), as the days input depends on the choice as well as
        // on the number.
        m_keep.push_back(m_account.listen(*raw->choice, [this, raw] { show(*raw); }));
        m_keep.push_back(m_account.listen(*raw->days, [this, raw] { show(*raw); }));
        show(*raw, true);
    }
}

// Defined where Pair is complete; the header only declares it, and the unique_ptrs need the full
// type to destroy it.
PaymentTermsBlock::~PaymentTermsBlock() = default;

QWidget* PaymentTermsBlock::buildPair(Pair& pair, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    // Compares the provider's address, not its value: only the single pair of an own order is
    // bound to this provider.
    const bool own = pair.choice == &editorPaymentTermsProvider;
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    pair.dropDown = new QComboBox(box);
    for (const Choice& choice : kChoices)
        pair.dropDown->addItem(strings(choice.label), QString::fromLatin1(choice.stored));
    pair.dropDown->setPlaceholderText(strings(pair.dropDownHint));
    pair.dropDown->setMinimumHeight(compactControlHeight(parent));
    pair.dropDown->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pair.custom = new QLineEdit(box);
    pair.custom->setObjectName(pair.customName);
    pair.custom->setPlaceholderText(strings(pair.customHint));
    pair.custom->setStyleSheet(editorInputDecoration(parent));
    // The pattern also accepts an empty text, so the input can be emptied again. setValidator()
    // takes no ownership, hence the input as the validator's parent.
    pair.custom->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_qs), pair.custom));
    pair.custom->setInputMethodHints(Qt::ImhDigitsOnly);
    Pair* p = &pair;
    // activated fires only for a choice made by the user, so setCurrentIndex() in show() writes
    // nothing back. Going from "custom" with 60 days to "45" stores "45", empties the days and
    // clears the input; going to "custom" leaves the stored days as they are.
    connect(pair.dropDown, &QComboBox::activated, this, [this, p](int index) {
        const QString value = p->dropDown->itemData(index).toString();
        m_account.set(*p->choice, std::optional<QString>(value));
        if (value != u"custom") {
            m_account.set(*p->days, std::nullopt);
            p->custom->clear();
        }
    });
    connect(pair.custom, &QLineEdit::textEdited, this, [this, p](const QString& text) {
        m_account.set(*p->days, customDaysFromText(text));
    });
    if (own) {
        column->addWidget(editorFieldBlock(strings(kPeriod), QString(), pair.dropDown, box, u"work-order-payment-period"_qs));
        pair.customBox = editorFieldBlock(strings(kCustomDays), QString(), pair.custom, box, u"work-order-custom-payment-days-block"_qs);
    } else {
        column->addWidget(pair.dropDown);
        pair.customBox = pair.custom;
    }
    column->addWidget(pair.customBox);
    return box;
}

void PaymentTermsBlock::show(Pair& pair, bool now)
{
    if (!pair.dropDown || !pair.custom)
        return;
    const std::optional<QString> stored = m_account.read(*pair.choice);
    // An own order without a period shows the 30 days that a new order starts with.
    const QString current = stored.value_or(u"30"_qs);
    // findData() gives -1 for a value that is not among the choices, and index -1 shows the
    // placeholder: with "60" stored nothing is selected, though the drop-down's name still ends in
    // "60". With nothing stored, "30" gives index 0 and the form itself is left unchanged.
    const int index = pair.dropDown->findData(current);
    if (pair.dropDown->currentIndex() != index)
        pair.dropDown->setCurrentIndex(index);
    pair.dropDown->setObjectName(pair.keyPrefix + current);
    pair.customBox->setVisible(current == u"custom");
    // Reads the form when it runs, not when it is created, so a delayed run sees the latest
    // values. An empty optional means that the text stays, and the cursor with it.
    const auto sync = [this, p = &pair] {
        if (!p->custom)
            return;
        if (const std::optional<QString> text = syncedCustomDaysText(m_account.read(*p->choice), m_account.read(*p->days), p->custom->text())) {
            p->custom->setText(*text);
            p->custom->setCursorPosition(static_cast<int>(text->size()));
        }
    };
    if (now) {
        sync();
        return;
    }
    // Later changes are brought in line after the current event, and only while the field still
    // differs, so that a value set in the same turn as a keystroke does not fight it.
    QTimer::singleShot(0, pair.custom, sync);
}

} // namespace quorvane
