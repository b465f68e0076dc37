#include "core/ui/RankedAmountRow.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace quorvane {

namespace {
constexpr int amountWidth = 120;

// A wrapping label asks for half its width when its text is short, so that "120.00 EUR" would
// break before its currency. This one asks for the width its text takes on one line, up to the
// amount's width, and wraps only what is longer. It measures when the layout asks, in the font it
// is drawn with (a style sheet may change that font after the label is built), and as the label's
// own line breaking does: an advance rounded to whole pixels can fall short of it by a fraction.
class RankedAmountValueLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        QSize size = QLabel::minimumSizeHint();
        const QMargins margins = contentsMargins();
        const int oneLine = fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::TextSingleLine, text()).width()
            + margins.left() + margins.right() + 2 * margin() + 1;
        size.setWidth(std::max(size.width(), std::min(oneLine, amountWidth)));
        return size;
    }
};
} // namespace

QString rankedAmountText(double amount, bool masked, const QString& currency)
{
    if (masked)
        return QStringLiteral("••••");
    return formatMoney(amount) + u' ' + currency;
}

RankedAmountRow::RankedAmountRow(int rank, std::function<void()> onTap, const QString& title, const QString& subtitle,
                                 double amount, bool masked, const QString& currency, QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("rankedAmountRow"));
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(AppStrings::of(parent ? parent : this)(commonTexts::viewSourceDocuments));
    }
    const AppTheme& theme = themeOf(parent);
    const AppPalette& palette = AppPalette::of(parent ? static_cast<QObject*>(parent) : this);
    setStyleSheet(QStringLiteral("QFrame#rankedAmountRow { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(cssColor(palette.neutral50), cssColor(palette.neutral200)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    QLabel* badge = plainTextLabel(QString::number(rank), QStringLiteral("rankedAmountRank"), this);
    badge->setFixedSize(30, 30);
    badge->setAlignment(Qt::AlignCenter);
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.12);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-weight: bold;")
                             .arg(cssColor(tint), cssColor(theme.scheme.primary)));
    layout->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* titleLabel = plainTextLabel(title, QStringLiteral("rankedAmountTitle"), this);
    QFont semibold = titleLabel->font();
    semibold.setWeight(QFont::DemiBold);
    titleLabel->setFont(semibold);
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(titleLabel);
    QLabel* subtitleLabel = plainTextLabel(subtitle, QStringLiteral("rankedAmountSubtitle"), this);
    subtitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    subtitleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(subtitleLabel);
    layout->addLayout(texts, 1);
    QLabel* amountLabel = new RankedAmountValueLabel(this);
    amountLabel->setObjectName(QStringLiteral("rankedAmountValue"));
    setLabelText(amountLabel, rankedAmountText(amount, masked, currency));
    QFont bold = amountLabel->font();
    bold.setBold(true);
    amountLabel->setFont(bold);
    amountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amountLabel->setWordWrap(true);
    amountLabel->setMaximumWidth(amountWidth);
    amountLabel->setMaximumHeight(amountLabel->fontMetrics().lineSpacing() * 2 + 2);
    layout->addWidget(amountLabel);
}

void RankedAmountRow::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

} // namespace quorvane
