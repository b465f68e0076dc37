#include "work_orders/ui/TripDocumentsPanelView.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/documents/TripDocumentsPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

QLabel* textLabel(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace

TripDocumentsPanelView::TripDocumentsPanelView(TripDocumentsPanel& panel, QWidget* parent)
    : QFrame(parent)
    , m_panel(panel)
{
    setObjectName(u"tripDocumentsPanel"_s);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(16, 16, 16, 16);
    connect(&m_panel, &TripDocumentsPanel::changed, this, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); });
    rebuild();
}

void TripDocumentsPanelView::rebuild()
{
    // Everything is drawn anew inside one body, so nested rows go with it.
    delete m_body;
    m_dropZone = nullptr;
    m_body = new QWidget(this);
    m_outer->addWidget(m_body);
    m_layout = new QVBoxLayout(m_body);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    QWidget* const self = m_body;
    const AppStrings& strings = AppStrings::of(self);
    const AppTheme& theme = themeOf(self);
    m_drawnIn = theme.scheme.surface;
    using namespace tripDocumentTexts;
    setStyleSheet(u"#tripDocumentsPanel { border: 1px solid %1; border-radius: 12px; }"_s.arg(cssColor(theme.scheme.outlineVariant)));

    auto* header = new QHBoxLayout;
    auto* icon = plainTextLabel(self);
    icon->setPixmap(materialIconOf(0xe9fc /* upload_file */, theme.scheme.primary, 24).pixmap(24, 24));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    QLabel* title = textLabel(strings(tripDocumentTexts::title), self, u"tripDocumentsTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titles->addWidget(title);
    QLabel* subtitle = textLabel(strings(tripDocumentTexts::subtitle), self, u"tripDocumentsSubtitle"_s);
    subtitle->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_layout->addLayout(header);

    m_dropZone = new QFrame(self);
    m_dropZone->setObjectName(u"tripDocumentsDropZone"_s);
    m_dropZone->setCursor(m_panel.busy() ? Qt::BusyCursor : Qt::PointingHandCursor);
    QColor tint = theme.scheme.primary;
    tint.setAlpha(20);
    m_dropZone->setStyleSheet(u"#tripDocumentsDropZone { border: 1px dashed %1; border-radius: 12px; background: rgba(%2, %3, %4, %5); }"_s
                                  .arg(cssColor(theme.scheme.primary))
                                  .arg(tint.red())
                                  .arg(tint.green())
                                  .arg(tint.blue())
                                  .arg(tint.alpha()));
    auto* zone = new QVBoxLayout(m_dropZone);
    zone->setContentsMargins(16, 20, 16, 20);
    zone->setSpacing(4);
    auto* plus = plainTextLabel(m_dropZone);
    plus->setPixmap(materialIconOf(0xe145 /* add */, theme.scheme.onPrimary, 20).pixmap(20, 20));
    plus->setFixedSize(36, 36);
    plus->setAlignment(Qt::AlignCenter);
    plus->setStyleSheet(u"background: %1; border-radius: 18px;"_s.arg(cssColor(theme.scheme.primary)));
    zone->addWidget(plus, 0, Qt::AlignHCenter);
    QLabel* click = textLabel(strings(clickToUpload), m_dropZone, u"tripDocumentsClickToUpload"_s);
    click->setAlignment(Qt::AlignCenter);
    QFont clickFont = click->font();
    clickFont.setWeight(QFont::DemiBold);
    click->setFont(clickFont);
    zone->addWidget(click);
    for (const TextPair* line : {&tooMany, &allowedFormats, &maxSize}) {
        QLabel* limit = textLabel(strings(*line), m_dropZone);
        limit->setAlignment(Qt::AlignCenter);
        limit->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        zone->addWidget(limit);
    }
    m_dropZone->installEventFilter(this);
    m_layout->addWidget(m_dropZone);

    if (m_panel.errorText()) {
        auto* banner = new QFrame(self);
        banner->setObjectName(u"tripDocumentsError"_s);
        banner->setStyleSheet(u"#tripDocumentsError { border: 1px solid %1; border-radius: 8px; }"_s.arg(cssColor(theme.scheme.error)));
        auto* row = new QHBoxLayout(banner);
        auto* mark = plainTextLabel(banner);
        mark->setPixmap(materialIconOf(0xe000 /* error */, theme.scheme.error, 20).pixmap(20, 20));
        row->addWidget(mark, 0, Qt::AlignTop);
        QLabel* text = textLabel(*m_panel.errorText(), banner, u"tripDocumentsErrorText"_s);
        text->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
        row->addWidget(text, 1);
        m_layout->addWidget(banner);
    }

    const QStringList& files = m_panel.selectedFiles();
    if (!files.isEmpty()) {
        QLabel* count = textLabel(strings(selectedFiles).arg(files.size()), self, u"tripDocumentsSelectedCount"_s);
        QFont countFont = count->font();
        countFont.setWeight(QFont::DemiBold);
        count->setFont(countFont);
        m_layout->addWidget(count);
        for (int i = 0; i < files.size(); ++i) {
            auto* tile = new QFrame(self);
            tile->setObjectName(u"tripDocumentsFile"_s);
            tile->setStyleSheet(u"#tripDocumentsFile { border: 1px solid %1; border-radius: 8px; }"_s.arg(cssColor(theme.scheme.outlineVariant)));
            auto* row = new QHBoxLayout(tile);
            row->setContentsMargins(10, 6, 6, 6);
            row->addWidget(textLabel(pickedFileSymbol(files[i]), tile, u"tripDocumentsFileSymbol"_s));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto* name = new QLabel(tile);
            name->setObjectName(u"tripDocumentsFileName"_s);
            name->setTextFormat(Qt::PlainText);
            name->setText(name->fontMetrics().elidedText(pickedFileName(files[i]), Qt::ElideRight, 320));
            name->setToolTip(pickedFileName(files[i]));
            texts->addWidget(name);
            QLabel* size = textLabel(formatImportFileSize(m_panel.fileSizeOf(files[i])), tile, u"tripDocumentsFileSize"_s);
            size->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
            texts->addWidget(size);
            row->addLayout(texts, 1);
            auto* remove = new QToolButton(tile);
            remove->setObjectName(u"tripDocumentsRemove"_s);
            remove->setAutoRaise(true);
            remove->setIcon(materialIconOf(materialIcon::close, theme.scheme.error, 18));
            connect(remove, &QToolButton::clicked, this, [this, i] { m_panel.removeFileAt(i); });
            row->addWidget(remove);
            m_layout->addWidget(tile);
        }
    }
}

bool TripDocumentsPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dropZone && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_panel.busy()) {
        TripDocumentsPanel* panel = &m_panel;
        startOwnedTask(this, u"tripDocumentsPick"_s, [panel] { return panel->pickFiles(); });
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TripDocumentsPanelView::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
    // A theme switch: drawn again once, in the new colours.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && m_drawnIn != themeOf(this).scheme.surface)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

} // namespace quorvane
