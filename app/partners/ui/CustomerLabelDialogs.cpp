/*
 * Lets the user choose labels for a customer and create a new one, in two dialogs that share no
 * direct call. The picker keeps the offered labels and the chosen ones in separate lists and
 * redraws its chips from both after each change. The creating dialog stores a label and then
 * invalidates `customerLabelsProvider`; the picker listens to that provider, so the new label
 * reaches it as a fresh list. The picker saves nothing itself: whoever opened it reads
 * `selection()` once it is accepted.
 */
#include "partners/ui/CustomerLabelDialogs.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CustomerLabelActionsNotifier.h"
#include "partners/customers/CustomerLabelColors.h"
#include "partners/customers/CustomerLabelsRepository.h"
#include "partners/ui/CustomerLabelWidgetsParts.h"
#include "partners/ui/LayoutClearing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using customerLabelWidgetsParts::labelColor;
using customerLabelWidgetsParts::without;


// Black or white text, whichever reads better on the chip.
QColor inkOn(const QColor& background)
{
    // HSL lightness is the mean of the largest and smallest channel. RGB 255, 204, 153 gives (1 +
    // 0.6) / 2 = 0.8, hence dark ink; an opaque 0, 0, 128 gives about 0.25, hence white. A
    // background under half opacity gets dark ink whatever its lightness, since what lies behind
    // it shows through.
    return background.lightnessF() > 0.6 || background.alphaF() < 0.5 ? QColor(0x1f, 0x29, 0x37) : QColor(Qt::white);
}

// Labels are matched by id alone, so a reloaded label whose name or colour has changed still
// counts as the chosen one.
bool holds(const QList<CustomerLabel>& labels, const QString& id)
{
    return std::any_of(labels.begin(), labels.end(), [&](const CustomerLabel& l) { return l.id == id; });
}

// A chip whose look follows whether it is selected; a click toggles it.
class ToggleChip : public QFrame {
public:
    // The look is fixed here. A chip does not restyle itself when clicked; the dialog replaces it
    // with a new one built with the other `selected` value.
    ToggleChip(const CustomerLabel& label, bool selected, std::function<void()> onClick, QWidget* parent)
        : QFrame(parent), m_onClick(std::move(onClick))
    {
        setObjectName(u"labelToggleChip"_qs);
        setProperty("labelId", label.id);
        setProperty("selected", selected);
        setCursor(Qt::PointingHandCursor);
        const QColor background = labelColor(label, selected ? 230 : 77);
        const QColor border = labelColor(label);
        // The rule is tied to the object name because `QLabel` is itself a `QFrame`: a plain
        // `QFrame` selector would draw the border and fill around the name and icons too.
        setStyleSheet(u"QFrame#labelToggleChip { background: %1; border: %2px solid %3; border-radius: 14px; }"_qs.arg(
            cssColor(background), QString::number(selected ? 2 : 1), cssColor(border)));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 4, 10, 4);
        layout->setSpacing(4);
        const QColor ink = selected ? inkOn(background) : themeOf(parent).scheme.onSurface;
        if (selected)
            layout->addWidget(iconLabel(materialIcon::check, ink));
        auto* name = new QLabel(label.name, this);
        // A name that contains markup is shown literally instead of being rendered as rich text.
        name->setTextFormat(Qt::PlainText);
        QFont font = name->font();
        font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
        name->setFont(font);
        name->setStyleSheet(u"color: %1; background: transparent; border: none;"_qs.arg(cssColor(ink)));
        layout->addWidget(name);
        // The lock is only a mark: a system label can be selected and deselected like the others.
        if (label.isSystem)
            layout->addWidget(iconLabel(materialIcon::lock, ink));
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // The callback ends in `rebuildChips()`, which clears this very chip out of the layout, so
        // nothing that uses the chip may follow the call.
        if (m_onClick)
            m_onClick();
    }

private:
    QLabel* iconLabel(char16_t glyph, const QColor& color)
    {
        auto* icon = plainTextLabel(this);
        icon->setPixmap(materialIconOf(glyph, color, 14).pixmap(14, 14));
        icon->setStyleSheet(u"background: transparent; border: none;"_qs);
        return icon;
    }

    std::function<void()> m_onClick;
};

QLabel* boldTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    setHeadingLook(label);
    return label;
}

} // namespace

// Both lists are the dialog's own copies. Toggling changes `m_selection` alone, so cancelling
// leaves the opener's labels as they were.
SelectCustomerLabelsDialog::SelectCustomerLabelsDialog(ProviderContainer& account, QList<CustomerLabel> all,
    QList<CustomerLabel> selected, QWidget* parent)
    : QDialog(parent), m_account(account), m_all(std::move(all)), m_selection(std::move(selected))
{
    setObjectName(u"selectCustomerLabelsDialog"_qs);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    setWindowTitle(strings(customerLabelWidgetsTexts::selectLabels));
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(boldTitle(strings(customerLabelWidgetsTexts::selectLabels), this));
    auto* scroll = new QScrollArea(this);
    // The chip container follows the width of the viewport, which lets the chips wrap into rows
    // instead of running off sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_chips = new QWidget(scroll);
    m_chips->setObjectName(u"selectLabelsChips"_qs);
    m_flow = new FlowLayout(m_chips, 8);
    scroll->setWidget(m_chips);
    layout->addWidget(scroll, 1);
    layout->addWidget(horizontalRule(this));
    auto* createNew = variantButton(u"selectLabelsCreateNew"_qs, strings(customerLabelWidgetsTexts::createNew), "text", this);
    createNew->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.primary, 18));
    layout->addWidget(createNew, 0, Qt::AlignLeft);
    addDialogFooter(this, layout, u"selectLabelsCancel"_qs, strings(commonTexts::cancel), u"selectLabelsDone"_qs,
                    strings(commonTexts::done));
    connect(createNew, &QPushButton::clicked, this, [this] {
        // `open()` returns at once, so the dialog cannot live on the stack; it deletes itself when
        // closed.
        auto* create = new CreateCustomerLabelDialog(m_account, this);
        create->setAttribute(Qt::WA_DeleteOnClose);
        create->open();
    });
    // The callback captures the dialog, and the subscription is a member so that it ends with it.
    // A state without a value, such as a failed first load, leaves the present chips alone.
    m_labelsSubscription = m_account.listen(customerLabelsProvider, [this] {
        const auto& value = m_account.read(customerLabelsProvider);
        if (!value.hasValue())
            return;
        // Only the offered labels are replaced. The selection is kept and matched by id against
        // the new list when the chips are redrawn.
        m_all = value.value();
        rebuildChips();
    });
    // The first chips come from the list passed in, so they do not wait for the provider to report
    // a change.
    rebuildChips();
}

// Defined here because the header only forward-declares `ProviderSubscription`, and `unique_ptr`
// needs the complete type to delete it.
SelectCustomerLabelsDialog::~SelectCustomerLabelsDialog() = default;

// A newly chosen label goes to the end, so the selection keeps the order of choosing: from A, B,
// toggling A gives B, and toggling it again gives B, A.
void SelectCustomerLabelsDialog::toggle(const CustomerLabel& label)
{
    if (holds(m_selection, label.id))
        m_selection = without(m_selection, label.id);
    else
        m_selection.append(label);
    rebuildChips();
}

void SelectCustomerLabelsDialog::rebuildChips()
{
    discardLayoutItems(m_flow);
    // Each callback holds its own copy of the label, because `m_all` may be replaced while the
    // chip exists.
    for (const CustomerLabel& label : m_all)
        m_flow->addWidget(new ToggleChip(label, holds(m_selection, label.id), [this, label] { toggle(label); }, m_chips));
    m_flow->invalidate();
}

// The starting colour is the theme's primary one, which need not be in the palette. In that case
// no swatch is marked until one is clicked, yet a label can already be created with it.
CreateCustomerLabelDialog::CreateCustomerLabelDialog(ProviderContainer& account, QWidget* parent)
    : QDialog(parent), m_account(account), m_color(themeOf(parent ? parent : this).scheme.primary.rgba())
{
    setObjectName(u"createCustomerLabelDialog"_qs);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    setWindowTitle(strings(customerLabelWidgetsTexts::createTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(boldTitle(strings(customerLabelWidgetsTexts::createTitle), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"createLabelName"_qs);
    m_name->setPlaceholderText(strings(customerLabelWidgetsTexts::labelName));
    layout->addWidget(m_name);
    auto* heading = plainTextLabel(strings(customerLabelWidgetsTexts::color), this);
    layout->addWidget(heading);
    m_swatches = new QWidget(this);
    m_swatches->setObjectName(u"createLabelSwatches"_qs);
    // This comes to 384 pixels: eight swatches of 40, each with 8 for its gap. A ninth would not
    // fit, so it moves to the next row.
    m_swatches->setFixedWidth(8 * 48);
    m_flow = new FlowLayout(m_swatches, 8);
    layout->addWidget(m_swatches);
    addDialogFooter(this, layout, u"createLabelCancel"_qs, strings(commonTexts::cancel), u"createLabelCreate"_qs,
                    strings(commonTexts::create));
    // Create saves first; the dialog closes only when the label is stored.
    if (auto* createButton = findChild<QPushButton*>(u"createLabelCreate"_qs)) {
        // Drops the connections the footer made from this button to the dialog, so that a click
        // does not close it before the label is stored. It must precede the `connect` below, which
        // has the same receiver and would be removed as well.
        disconnect(createButton, nullptr, this, nullptr);
        connect(createButton, &QPushButton::clicked, this,
                [this] { startOwnedTask(this, u"labelCreate"_qs, [this] { return saveNewLabel(); }); });
    }
    rebuildSwatches();
    m_name->setFocus();
}

// All swatches are redrawn, since the mark has to leave the old one as well as appear on the new
// one.
void CreateCustomerLabelDialog::chooseColor(quint32 argb)
{
    m_color = argb;
    rebuildSwatches();
}

void CreateCustomerLabelDialog::rebuildSwatches()
{
    discardLayoutItems(m_flow);
    const QColor ring = themeOf(this).scheme.onSurface;
    for (quint32 argb : customerLabelPalette) {
        auto* swatch = new QToolButton(m_swatches);
        swatch->setObjectName(u"createLabelSwatch"_qs);
        swatch->setProperty("argb", argb);
        // Both states have a 3-pixel border, drawn in the swatch's own colour when it is not
        // chosen, so choosing one does not change its size.
        const bool chosen = argb == m_color;
        swatch->setProperty("chosen", chosen);
        constexpr QSize swatchSize(40, 40);
        swatch->setFixedSize(swatchSize);
        // A sheet's least and largest sizes hold the border too: a round swatch only at the size
        // its border is counted in.
        swatch->setStyleSheet(u"QToolButton { background: %1; border-radius: 20px; border: %2; margin: 0px; %3 }"_qs.arg(
            cssColor(QColor::fromRgba(argb)), chosen ? u"3px solid "_qs + cssColor(ring) : u"3px solid "_qs + cssColor(QColor::fromRgba(argb)),
            toolButtonSizeRules(swatchSize, 3)));
        if (chosen) {
            swatch->setIcon(materialIconOf(materialIcon::check, Qt::white, 20));
            swatch->setIconSize(QSize(20, 20));
        }
        connect(swatch, &QToolButton::clicked, this, [this, argb] { chooseColor(argb); });
        m_flow->addWidget(swatch);
    }
}

QCoro::Task<void> CreateCustomerLabelDialog::saveNewLabel()
{
    // The dialog may be closed and deleted while the label is being stored. After the `co_await`,
    // no member may be touched until `self` has been tested.
    QPointer<CreateCustomerLabelDialog> self(this);
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        co_return;
    // Taken as a local reference because `m_account` cannot be read once the dialog is gone.
    ProviderContainer& account = m_account;
    // The labels are read again whatever became of the dialog, but only while the account lives:
    // a sign-out may end it while the label is stored.
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    QString failure;
    try {
        // The name and colour are handed over before the coroutine suspends, so later changes in
        // the dialog do not affect this label. The call is inside the `try` too, as it could throw
        // before there is anything to await.
        auto create = account.read(customerLabelActionsProvider).create(name, labelColorText(m_color));
        co_await std::move(create);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isEmpty() && accountAlive)
        account.invalidate(customerLabelsProvider);
    if (!self)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    // The dialog stays open with the name and colour intact, so the user can try again.
    if (!failure.isEmpty()) {
        showErrorSnackMessage(this, strings(commonTexts::error) + u": "_qs + failure);
        co_return;
    }
    // The parent is noted before `accept()` because the message needs a widget that stays on
    // screen; this dialog is closing by then.
    QPointer<QWidget> host = parentWidget();
    accept();
    showFloatingSnackMessage(host, strings(customerLabelWidgetsTexts::created));
}

} // namespace quorvane
