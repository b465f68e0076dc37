#include "gps/ui/GpsSearchPickerDialog.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/ui/GpsUiTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;


GpsSearchPickerDialog::GpsSearchPickerDialog(const QString& name, const QString& initialQuery, int width, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name + u"Dialog"_s);
    auto* column = new QVBoxLayout(this);
    m_search = new QLineEdit(initialQuery, this);
    m_search->setObjectName(name + u"Search"_s);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refill(); });
    column->addWidget(m_search);
    auto* list = new QTreeWidget(this);
    list->setObjectName(name + u"List"_s);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setColumnCount(1);
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QVariant index = item->data(0, Qt::UserRole);
        if (!index.isValid())
            return;
        pick(index.toInt());
        accept();
    });
    column->addWidget(list, 1);
    m_empty = plainTextLabel(QString(), name + u"Empty"_s, this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty, 1);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(name + u"Cancel"_s);
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    column->addLayout(actions);
    resize(width, width);
    // Set last: a change event before the subclass exists must not rebuild its list.
    m_list = list;
}

void GpsSearchPickerDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (m_list && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        refill();
}

void GpsSearchPickerDialog::showTexts(const QString& title, const QString& emptyText, bool empty)
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(title);
    m_search->setPlaceholderText(s(commonTexts::search));
    m_cancel->setText(s(commonTexts::cancel));
    setLabelText(m_empty, emptyText);
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
}

QString GpsSearchPickerDialog::query() const
{
    return m_search->text().trimmed().toLower();
}

} // namespace quorvane
