/*
 * Builds the read-only pieces that show one customer: an avatar label, an info card, the frame of
 * a list section and a details sheet. The avatar and the card are filled once from their
 * arguments. CustomerProfileListSection instead asks its subclass for its state through virtual
 * methods, and rebuild() turns the answers into widgets. The language change and the more/less
 * button end in that same rebuild(), so the body has a single place where it is made. The
 * constructor leaves title and body empty, so a subclass has to trigger the first drawing itself.
 */
#include "partners/ui/CustomerProfileWidgets.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/DomainErrors.h"
#include "partners/api/CustomerProviders.h"
#include "partners/api/PartnersExtensions.h"
#include "partners/ui/ContractorContactPicker.h"
#include "partners/ui/CustomerLabelWidgets.h"
#include "partners/ui/CustomerProfileSheet.h"
#include "partners/ui/CustomerProfileWidgetsParts.h"
#include "partners/ui/CustomerTripsSection.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/PartnersSharedTexts.h"
#include "partners/ui/SavedAssetsSection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvane {

namespace {

using customerProfileWidgetsParts::collapsedRows;
using customerProfileWidgetsParts::infoRow;

} // namespace

QLabel* customerAvatar(const QString& name, int size, bool highlighted, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    QLabel* avatar = plainLabel(customerAvatarLetter(name), "customerAvatar", parent);
    avatar->setFixedSize(size, size);
    avatar->setAlignment(Qt::AlignCenter);
    QFont font = avatar->font();
    font.setBold(true);
    // The letter takes two fifths of the circle, with a floor of 12 pixels: a size of 40 gives 16,
    // while a size of 24 would give 9 and so gets 12.
    font.setPixelSize(std::max(12, size * 2 / 5));
    avatar->setFont(font);
    const QColor fill = highlighted ? theme.scheme.primary : theme.scheme.surfaceVariant;
    const QColor ink = highlighted ? theme.scheme.onPrimary : theme.scheme.onSurfaceVariant;
    // Half the fixed side as radius turns the square label into a circle, so a size of 40 needs
    // 20px. The radius follows `size` and has to change with setFixedSize() above.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px;")
                              .arg(cssColor(fill), cssColor(ink))
                              .arg(size / 2));
    return avatar;
}

// ---------------------------------------------------------------------------------------------
CustomerInfoCard::CustomerInfoCard(const QString& title, char16_t icon, const QList<CustomerInfoItem>& items,
                                   QWidget* parent)
    : QFrame(parent)
{
    styleCard(this, "customerInfoCard");
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    auto* glyph = new MaterialIconLabel(icon, 20, this);
    glyph->setColor(theme.scheme.primary);
    header->addWidget(glyph);
    QLabel* caption = plainLabel(title, "customerInfoCardTitle", this);
    caption->setFont(theme.font(TextStyleRole::titleSmall));
    // With an Ignored horizontal policy the title's own length does not count towards the card's
    // width, so a long title cannot push the card wider. The stretch of 1 then gives it the room
    // left beside the icon.
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(caption, 1);
    layout->addLayout(header);
    layout->addWidget(divider(this));
    for (const CustomerInfoItem& item : items)
        layout->addWidget(infoRow(item, this));
    // Takes up spare height, so the rows stay at the top when the card is made taller than its
    // content.
    layout->addStretch(1);
}

// ---------------------------------------------------------------------------------------------
CustomerProfileListSection::CustomerProfileListSection(const char* objectName, char16_t icon, QWidget* parent)
    : QFrame(parent)
{
    styleCard(this, objectName);
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new MaterialIconLabel(icon, 20, m_header);
    glyph->setColor(theme.scheme.primary);
    header->addWidget(glyph);
    // The text has to come from the subclass: retranslateHeader() is pure virtual, and the derived
    // part does not exist yet while this constructor runs. The same holds for the state queries
    // that rebuild() makes.
    m_title = plainLabel(QString(), "profileSectionTitle", m_header);
    m_title->setFont(theme.font(TextStyleRole::titleSmall));
    header->addWidget(m_title, 1);
    layout->addWidget(m_header);
    layout->addWidget(divider(this));
    // The body is a widget of its own so that rebuild() can empty it without touching header and
    // divider, and can find the parent for new rows through m_body->parentWidget().
    auto* body = new QWidget(this);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
}

void CustomerProfileListSection::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The labels hold finished strings, not text pairs, so a new language shows up only when
    // header and body are made again. The expanded state survives this.
    if (event->type() == QEvent::LanguageChange) {
        retranslateHeader();
        rebuild();
    }
}

void CustomerProfileListSection::toggleExpanded()
{
    m_expanded = !m_expanded;
    rebuild();
}

// Shows the first state that applies, in the order loading, failed, empty, rows, and returns
// there. rowCount() and buildRow() are therefore not called while the list is loading or has
// failed, and a subclass need not answer them for those states.
void CustomerProfileListSection::rebuild()
{
    // A click on the more/less button arrives here while that button is still emitting its signal,
    // so the old widgets must not be destroyed before the click handler has returned.
    clearLayoutLater(m_body);
    QWidget* host = m_body->parentWidget();
    const AppTheme& theme = themeOf(this);
    const AppStrings& strings = AppStrings::of(this);
    if (isLoading()) {
        m_body->addWidget(busyBar(QStringLiteral("profileSectionLoading"), host), 0, Qt::AlignHCenter);
        return;
    }
    if (const std::optional<QString> failure = errorText()) {
        QLabel* line = plainLabel(*failure, "profileSectionError", host);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
        m_body->addWidget(line);
        return;
    }
    const int count = rowCount();
    if (count == 0) {
        m_body->addWidget(mutedLabel(emptyText(), "profileSectionEmpty", host), 0, Qt::AlignHCenter);
        return;
    }
    // Collapsed, a list of 6 builds rows 0 to 3 and the button below reads "+ 2" followed by the
    // "more" text. A list of exactly 4 shows all its rows and gets no button. Rows that are not
    // shown are not built at all.
    const int shown = m_expanded ? count : std::min(count, collapsedRows);
    for (int i = 0; i < shown; ++i)
        m_body->addWidget(buildRow(i, host));
    if (count > collapsedRows) {
        auto* toggle = new QPushButton(host);
        toggle->setObjectName(QStringLiteral("profileSectionMore"));
        toggle->setFlat(true);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setText(m_expanded ? strings(commonTexts::less)
                                   : QStringLiteral("+ ") + QString::number(count - collapsedRows) + strings(partnersSharedTexts::more));
        toggle->setIcon(materialIconOf(m_expanded ? materialIcon::expandLess : materialIcon::expandMore, theme.scheme.primary, 18));
        toggle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.primary)));
        connect(toggle, &QPushButton::clicked, this, [this] { toggleExpanded(); });
        m_body->addWidget(toggle, 0, Qt::AlignHCenter);
    }
}

void showCustomerDetailsSheet(QWidget* context, const PageContext& services, const Customer& customer,
                              std::function<void()> onEdit, std::function<void()> onDelete)
{
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    // Built with `context` as parent, so its constructor has a place in the widget tree to look
    // things up from. It is then detached, because it belongs in the bottom sheet created below
    // and not inside `context`.
    auto* content = new CustomerProfileSheet(services, customer, context);
    content->setParent(nullptr);
    QPushButton* remove = variantButton(QStringLiteral("customerSheetDelete"), strings(commonTexts::deleteText), "outlined", nullptr);
    remove->setIcon(materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 18));
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    QPushButton* edit = variantButton(QStringLiteral("customerSheetEdit"), strings(commonTexts::edit), "filled", nullptr);
    edit->setIcon(materialIconOf(materialIcon::edit, theme.scheme.onPrimary, 18));
    for (QPushButton* button : {remove, edit})
        button->setMinimumHeight(48);
    AppBottomSheet::Options options;
    options.title = strings(customerProfileWidgetsTexts::customerDetails);
    // Opens at 65 % of the window and is dragged between 20 % (which closes it) and 95 %.
    options.initialHeightFactor = 0.65;
    options.minHeightFactor = 0.2;
    options.maxHeightFactor = 0.95;
    auto* sheet = new AppBottomSheet(context->window(), content, options, {remove, edit});
    sheet->setObjectName(QStringLiteral("customerDetailsSheet"));
    // The callback is moved into the connection and so outlives this function. It also lives there
    // while it runs, so dismiss() must leave the sheet in existence until the handler returns.
    // Calling an empty std::function would throw, hence the test: without a callback the button
    // just closes the sheet.
    QObject::connect(edit, &QPushButton::clicked, sheet, [sheet, onEdit = std::move(onEdit)] {
        sheet->dismiss();
        if (onEdit)
            onEdit();
    });
    QObject::connect(remove, &QPushButton::clicked, sheet, [sheet, onDelete = std::move(onDelete)] {
        sheet->dismiss();
        if (onDelete)
            onDelete();
    });
}

} // namespace quorvane
