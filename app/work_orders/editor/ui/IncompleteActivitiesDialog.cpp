#include "work_orders/editor/ui/IncompleteActivitiesDialog.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/ui/DialogCancelSaveRow.h"
#include "work_orders/ui/DialogTitleLook.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kTitle{"Incomplete activities", "Непълни дейности"};
constexpr TextPair kIntro{"The following activities have missing fields:", "На следните дейности липсват полета:"};
constexpr TextPair kQuestion{"Do you want to save anyway? Incomplete activities will be ignored.",
    "Искате ли да запазите въпреки това? Непълните дейности ще бъдат пропуснати."};
constexpr TextPair kMissing{"Missing: ", "Липсват: "};

} // namespace

IncompleteActivitiesDialog::IncompleteActivitiesDialog(QList<IncompleteActivity> incomplete, QWidget* parent)
    : QDialog(parent), m_incomplete(std::move(incomplete))
{
    setObjectName(u"incomplete-activities-dialog"_qs);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new MaterialIconLabel(materialIcon::warning, 28, this));
    m_title = plainTextLabel(this);
    m_title->setObjectName(u"incomplete-activities-title"_qs);
    setDialogTitleLook(m_title);
    header->addWidget(m_title, 1);
    layout->addLayout(header);

    auto* content = new QWidget(this);
    content->setFixedWidth(400);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_intro = plainTextLabel(content);
    m_intro->setWordWrap(true);
    contentLayout->addWidget(m_intro);
    contentLayout->addSpacing(16);
    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(u"incomplete-activities-list"_qs);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(200);
    auto* list = new QWidget(scroll);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(8);
    for (int i = 0; i < m_incomplete.size(); ++i) {
        auto* box = new QFrame(list);
        box->setObjectName(u"incomplete-activity-"_qs + QString::number(m_incomplete[i].index));
        box->setFrameShape(QFrame::StyledPanel);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 12, 12, 12);
        auto* name = plainTextLabel(box);
        QFont semiBold = name->font();
        semiBold.setWeight(QFont::DemiBold);
        name->setFont(semiBold);
        auto* missing = plainTextLabel(box);
        missing->setWordWrap(true);
        boxLayout->addWidget(name);
        boxLayout->addWidget(missing);
        listLayout->addWidget(box);
        m_rows.append(std::make_pair(name, missing));
    }
    listLayout->addStretch();
    scroll->setWidget(list);
    contentLayout->addWidget(scroll);
    contentLayout->addSpacing(16);
    m_question = plainTextLabel(content);
    m_question->setObjectName(u"incomplete-activities-question"_qs);
    m_question->setWordWrap(true);
    QFont italic = m_question->font();
    italic.setItalic(true);
    m_question->setFont(italic);
    contentLayout->addWidget(m_question);
    layout->addWidget(content);

    const CancelSaveButtons actions = addCancelSaveRow(this, layout, u"incomplete-activities"_qs);
    m_cancel = actions.cancel;
    m_save = actions.save;
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    retranslate();
}

void IncompleteActivitiesDialog::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    m_title->setText(strings(kTitle));
    m_intro->setText(strings(kIntro));
    m_question->setText(strings(kQuestion));
    m_cancel->setText(strings(commonTexts::cancel));
    m_save->setText(strings(commonTexts::saveAnyway));
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i].first->setText(strings(workOrderSharedTexts::activity) + QString::number(m_incomplete[i].index + 1));
        m_rows[i].second->setText(strings(kMissing) + missingFieldLabels(m_incomplete[i], language).join(u", "_qs));
        m_rows[i].second->setStyleSheet(u"color: %1;"_qs.arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
        QWidget* box = m_rows[i].first->parentWidget();
        box->setStyleSheet(u"QFrame#%1 { border: 1px solid %2; border-radius: 8px; }"_qs.arg(box->objectName(),
            cssColor(themeOf(this).scheme.outlineVariant)));
    }
}

void IncompleteActivitiesDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QDialog::changeEvent(event);
}

QCoro::Task<bool> askSaveWithIncompleteActivities(QWidget* context, QList<IncompleteActivity> incomplete)
{
    QPointer<IncompleteActivitiesDialog> dialog = new IncompleteActivitiesDialog(std::move(incomplete), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openAndAwait(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace quorvane
