// A field's suggestion list closed: hidden at once, deleted only after the events under way, so
// that the click on a row that chose and closed it still finds its row.

#include "core/ui/SuggestionOverlay.h"

#include "UiTestSupport.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// A window with one input and a shown list of one row under it; the row runs `onClick`.
struct FieldWithList {
    std::unique_ptr<QWidget> window = makeWindow(QSize(400, 300));
    QLineEdit* input = nullptr;
    SuggestionOverlay* overlay = nullptr;

    explicit FieldWithList(std::function<void()> onClick = {})
    {
        auto* layout = new QVBoxLayout(window.get());
        input = new QLineEdit(window.get());
        layout->addWidget(input);
        layout->addStretch();
        window->show();
        overlay = new SuggestionOverlay(input, 200);
        SuggestionOverlay::Row row;
        row.title = QStringLiteral("Sofia depot");
        row.objectName = QStringLiteral("onlyRow");
        row.onClick = std::move(onClick);
        overlay->addRow(std::move(row));
        overlay->showUnderAnchor();
    }
};

TEST(SuggestionOverlayTest, ClosingHidesTheListAtOnceDeletesItLaterAndForgetsIt)
{
    FieldWithList field;
    ASSERT_TRUE(eventually([&] { return field.overlay->isVisible(); }));
    const QPointer<SuggestionOverlay> list(field.overlay);

    closeSuggestionOverlay(field.overlay);
    EXPECT_EQ(field.overlay, nullptr);
    ASSERT_FALSE(list.isNull()) << "deleted before the events under way were handled";
    EXPECT_FALSE(list->isVisible());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());

    // A field closes its list on every way out, open or not.
    closeSuggestionOverlay(field.overlay);
    EXPECT_EQ(field.overlay, nullptr);
}

TEST(SuggestionOverlayTest, ARowThatClosesTheListOnItsOwnClickOutlivesTheClick)
{
    int chosen = 0;
    SuggestionOverlay* shared = nullptr;
    FieldWithList field([&] {
        ++chosen;
        closeSuggestionOverlay(shared);
    });
    shared = field.overlay;
    const QPointer<SuggestionOverlay> list(field.overlay);
    QWidget* row = nullptr;
    ASSERT_TRUE(eventually([&] { return clickableAtItsCentre(row = field.overlay->findChild<QWidget*>(QStringLiteral("onlyRow"))); }));

    click(row);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(shared, nullptr);
    ASSERT_FALSE(list.isNull());
    EXPECT_FALSE(list->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
}

} // namespace
