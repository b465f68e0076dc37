/*
 * Builds two small controls from values handed in by the caller and passes taps back through
 * std::function callbacks. Neither one changes its displayed value after a tap: the owner records
 * the change and builds a new control. The invoice chips follow a language change themselves,
 * while the value row takes its texts and colours once, at construction.
 */
#include "work_orders/lists/ui/WorkOrderFilterControls.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {


InvoiceStatusFilterChips::InvoiceStatusFilterChips(TripInvoiceFilter current, std::function<void(TripInvoiceFilter)> onChanged,
    QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"invoiceStatusFilterChips"_s);
    auto* flow = new FlowLayout(this, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The values, the object names and the texts in retranslate() are matched by index, so a new
    // choice must go at the same position in all three arrays and the loop's count must grow with
    // them.
    const TripInvoiceFilter values[] = {TripInvoiceFilter::all, TripInvoiceFilter::invoiced, TripInvoiceFilter::uninvoiced};
    const char* names[] = {"invoiceFilterAll", "invoiceFilterInvoiced", "invoiceFilterUninvoiced"};
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QPushButton(this);
        chip->setObjectName(QString::fromLatin1(names[i]));
        chip->setCheckable(true);
        chip->setChecked(values[i] == current);
        chip->setProperty("variant", u"chip"_s);
        const TripInvoiceFilter value = values[i];
        // Qt has already toggled the checkable chip when clicked arrives, so the handler first
        // puts the mark back. With current at all, a tap on invoiced checks that chip, unchecks it
        // again and then reports invoiced; a tap on all leaves it checked and still reports all.
        connect(chip, &QPushButton::clicked, this, [this, chip, current, value, onChanged] {
            // The chips show the value they were given; the sheet's answer rebuilds them.
            chip->setChecked(value == current);
            if (onChanged)
                onChanged(value);
        });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    retranslate();
}

void InvoiceStatusFilterChips::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const TextPair* texts[] = {&commonTexts::all, &commonTexts::invoiced, &commonTexts::uninvoiced};
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setText(strings(*texts[i]));
}

void InvoiceStatusFilterChips::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

ValueFilterRow::ValueFilterRow(QString title, QStringList values, std::function<void()> onTap, std::function<void()> onClear,
    QWidget* parent)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(u"valueFilterRow"_s);
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(u"valueFilterTitle"_s);
    heading->setTextFormat(Qt::PlainText);
    texts->addWidget(heading);
    auto* subtitle = new QLabel(valueFilterSubtitle(values, strings.language()), this);
    subtitle->setObjectName(u"valueFilterSubtitle"_s);
    // Filter values are data, so markup characters in them must show literally.
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    // Caps the wrapped values at four lines plus two pixels: a line spacing of 16 gives 66, and
    // longer lists are cut off there.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 4 + 2);
    subtitle->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    // An empty row shows a chevron as a hint that it opens; a row with values offers the clear
    // button in its place.
    if (values.isEmpty()) {
        auto* chevron = plainTextLabel(this);
        chevron->setObjectName(u"valueFilterChevron"_s);
        chevron->setPixmap(materialIconOf(materialIcon::chevronRight, theme.scheme.onSurfaceVariant, 20).pixmap(20, 20));
        row->addWidget(chevron);
    } else {
        auto* clear = new QToolButton(this);
        clear->setObjectName(u"valueFilterClear"_s);
        clear->setAutoRaise(true);
        clear->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 18));
        clear->setToolTip(strings(commonTexts::clearAll));
        connect(clear, &QToolButton::clicked, this, [onClear] {
            if (onClear)
                onClear();
        });
        row->addWidget(clear);
    }
}

void ValueFilterRow::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged off the row and released outside does nothing. The clear button
    // consumes its own clicks, so clearing does not also open the row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

} // namespace quorvane
