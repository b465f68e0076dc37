// The workers lists without a window: the model's rows and roles, its letter groups, the selection
// and a worker's row leaving it; the delegates' heights, areas and what they paint.

#include "core/tests/ui/DelegateBench.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/WorkerCardDelegate.h"
#include "people/ui/WorkerListModel.h"
#include "people/ui/WorkerRowDelegate.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Feeds plain worker values into the list model, flat or in letter groups, and checks what comes
// out at both ends: roles and signals from the model, and heights, areas and pixels from the
// delegates. The signal counts matter as much as the contents, because an update is expected to
// report only the rows that changed and not to reset the list. The delegate tests share a small
// holder that ties a model to a bench, which supplies the style option each delegate call needs.
Worker worker(const char* id, const char* name, std::optional<QString> job = {}, std::optional<QString> phone = {},
              std::optional<QString> email = {})
{
    Worker w;
    w.id = QString::fromLatin1(id);
    w.name = QString::fromUtf8(name);
    w.jobTitle = std::move(job);
    w.phone = std::move(phone);
    w.email = std::move(email);
    w.isActive = true;
    return w;
}

// Asks through an index, as a view does, so a role without a value comes back as an invalid
// QVariant and not as an empty text. Inside the body the parameter hides the function's own name.
QVariant role(const WorkerListModel& model, int row, int role)
{
    return model.index(row).data(role);
}

TEST(WorkerListModel, RowsAndRolesOfTheWorkersAsGiven)
{
    WorkerListModel model;
    // Attached before the first rows go in, so each later change is checked too; in this mode an
    // inconsistent signal or index aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The job title is empty but present while the phone is absent. The checks below keep the two
    // apart: empty gives a valid role value, absent gives none.
    Worker inactive = worker("w2", "Boris", u""_qs, std::nullopt, u"boris@mail.example"_qs);
    inactive.isActive = false;
    model.setWorkers({worker("w1", "Ivan", u"Driver"_qs, u"+359 88"_qs), inactive});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(role(model, 0, Qt::DisplayRole), u"Ivan"_qs);
    EXPECT_EQ(role(model, 0, WorkerListModel::kindRole), int(WorkerListModel::Kind::worker));
    EXPECT_EQ(role(model, 0, WorkerListModel::idRole), u"w1"_qs);
    EXPECT_EQ(role(model, 0, WorkerListModel::jobTitleRole), u"Driver"_qs);
    EXPECT_EQ(role(model, 0, WorkerListModel::phoneRole), u"+359 88"_qs);
    EXPECT_FALSE(role(model, 0, WorkerListModel::emailRole).isValid()) << "no e-mail is no value";
    EXPECT_TRUE(role(model, 1, WorkerListModel::jobTitleRole).isValid()) << "an empty title is a title";
    EXPECT_EQ(role(model, 1, WorkerListModel::jobTitleRole), QString());
    EXPECT_EQ(role(model, 1, WorkerListModel::activeRole), false);
    EXPECT_EQ(model.workerAt(1)->email, u"boris@mail.example"_qs);
    // One past the last row gives null, so callers can pass a row without checking the count but
    // must check the result.
    EXPECT_EQ(model.workerAt(2), nullptr);
}

TEST(WorkerListModel, GroupsFollowTheirHeadsAndKeepTheirPlaceAsTheSearchNarrows)
{
    WorkerListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The lower-case "ivan" comes first on purpose: he must land under a capital I, after the A
    // group, with his name still spelled as given.
    const QList<Worker> all{worker("w1", "ivan Petrov"), worker("w2", "Anna"), worker("w3", "Asen")};
    model.setGroups(groupWorkersByInitial(all));
    QStringList shown;
    // Each row is written as text, colon, count. A head gives "A:2"; a worker row has no count, so
    // "Anna:" ends at the colon.
    for (int row = 0; row < model.rowCount(); ++row)
        shown << role(model, row, Qt::DisplayRole).toString() + u':' + role(model, row, WorkerListModel::groupCountRole).toString();
    EXPECT_EQ(shown, (QStringList{u"A:2"_qs, u"Anna:"_qs, u"Asen:"_qs, u"I:1"_qs, u"ivan Petrov:"_qs}));
    EXPECT_EQ(role(model, 0, WorkerListModel::kindRole), int(WorkerListModel::Kind::groupHead));
    EXPECT_EQ(model.workerAt(0), nullptr);
    EXPECT_EQ(model.rowOfWorker(u"w1"_qs), 4);

    // A narrower search: the I group leaves, the A group's head counts one.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setGroups(groupWorkersByInitial({all[1]}));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(removed.size(), 1) << "Asen and the I group: one run of rows";
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(role(model, 0, WorkerListModel::groupCountRole), 1);
}

TEST(WorkerListModel, SelectionAndAChangedWorkerReportOnlyTheirRows)
{
    WorkerListModel model;
    model.setWorkers({worker("w1", "Ivan"), worker("w2", "Maria"), worker("w3", "Stoyan")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setSelectedId(u"w2"_qs);
    model.setSelectedId(u"w3"_qs);
    model.setSelectedId(u"w3"_qs);
    ASSERT_EQ(changed.size(), 3) << "w2 on; w2 off and w3 on; nothing for the same selection";
    // The row that loses the selection is reported before the one that gains it: the second signal
    // is w2 at row 1, the third w3 at row 2.
    EXPECT_EQ(changed[1][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[2][0].value<QModelIndex>().row(), 2);
    // The signal names the one role that changed, so a listener can tell a selection change from a
    // change of the worker's data.
    EXPECT_EQ(changed[2][2].value<QList<int>>(), QList<int>{WorkerListModel::selectedRole});
    EXPECT_FALSE(role(model, 1, WorkerListModel::selectedRole).toBool());
    EXPECT_TRUE(role(model, 2, WorkerListModel::selectedRole).toBool());

    changed.clear();
    // Same ids in the same order, with only Maria's job title new. Workers that compare equal stay
    // silent, and the selection set above is kept.
    model.setWorkers({worker("w1", "Ivan"), worker("w2", "Maria", u"Mechanic"_qs), worker("w3", "Stoyan")});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(role(model, 1, WorkerListModel::jobTitleRole), u"Mechanic"_qs);

    EXPECT_TRUE(model.removeWorker(u"w1"_qs));
    // Removing row 0 moves Stoyan from row 2 to row 1. The selection is held by id, so it moves
    // with him.
    EXPECT_EQ(model.rowOfWorker(u"w3"_qs), 1);
    EXPECT_TRUE(role(model, 1, WorkerListModel::selectedRole).toBool()) << "the selection follows its worker";
}

// The model is declared before the bench because the bench is built from its address; members are
// destroyed in reverse, so the bench also goes first.
struct Lists {
    WorkerListModel model;
    testing::DelegateBench bench{&model};
};

TEST(WorkerCardDelegate, ContactsMakeTheCardTallerAndActionsWithoutValueInert)
{
    Lists lists;
    WorkerCardDelegate delegate;
    // The three workers cover no contact, both contacts and a phone alone. Their rows are looked
    // up by id because the group heads shift them.
    lists.model.setGroups(groupWorkersByInitial({worker("w1", "Anna"), worker("w2", "Boris", u"Driver"_qs, u"+359 88"_qs,
                                                                                u"boris@mail.example"_qs),
                                                 worker("w3", "Bojan", std::nullopt, u"+359 87"_qs)}));
    const QModelIndex head = lists.model.index(0);
    const QModelIndex anna = lists.model.index(lists.model.rowOfWorker(u"w1"_qs));
    const QModelIndex boris = lists.model.index(lists.model.rowOfWorker(u"w2"_qs));
    const QModelIndex bojan = lists.model.index(lists.model.rowOfWorker(u"w3"_qs));
    const int annaHeight = lists.bench.height(delegate, anna);
    const int borisHeight = lists.bench.height(delegate, boris);
    EXPECT_EQ(lists.bench.height(delegate, head), 44);
    EXPECT_GT(borisHeight, annaHeight) << "two contact lines in place of the one-line note";

    const auto ids = [&](const QModelIndex& index) {
        QList<int> found;
        for (const ItemDelegate::Area& area : delegate.areas(lists.bench.option(delegate, index), index))
            found << area.id;
        return found;
    };
    EXPECT_EQ(ids(head), QList<int>());
    // Both tiles keep their places without a contact and turn inert, so Anna has two inert areas.
    // Bojan's phone gives him a phone line and a live call tile, and only the e-mail tile stays
    // inert.
    EXPECT_EQ(ids(anna), (QList<int>{WorkerCardDelegate::name, WorkerCardDelegate::inertAction, WorkerCardDelegate::inertAction,
                                     WorkerCardDelegate::more}));
    EXPECT_EQ(ids(bojan), (QList<int>{WorkerCardDelegate::name, WorkerCardDelegate::phoneLine, WorkerCardDelegate::call,
                                      WorkerCardDelegate::inertAction, WorkerCardDelegate::more}));
    QString emailTip;
    // If no e-mail area were found the tip would stay empty and the comparison would fail, so the
    // loop needs no check of its own.
    for (const ItemDelegate::Area& area : delegate.areas(lists.bench.option(delegate, boris), boris))
        if (area.id == WorkerCardDelegate::emailLine)
            emailTip = area.toolTip;
    EXPECT_EQ(emailTip, u"Tap to open. Long press to copy boris@mail.example"_qs);

    // The call tile of Bojan is tinted green; his e-mail tile is greyed out.
    const QImage image = lists.bench.painted(delegate, bojan);
    QRect call;
    QRect inert;
    // A later match would overwrite an earlier one, which does not matter here: Bojan has one call
    // area and one inert area.
    for (const ItemDelegate::Area& area : delegate.areas(lists.bench.option(delegate, bojan), bojan)) {
        if (area.id == WorkerCardDelegate::call)
            call = area.rect;
        if (area.id == WorkerCardDelegate::inertAction)
            inert = area.rect;
    }
    // Sampled four pixels inside the right edge at half height, to read the tile's ground and not
    // what is drawn at its centre.
    const QColor callGround = image.pixelColor(call.right() - 4, call.center().y());
    EXPECT_GT(callGround.green(), callGround.red()) << callGround.name().toStdString();
    EXPECT_EQ(image.pixelColor(inert.right() - 4, inert.center().y()), buildLightTheme().scheme.surfaceVariant);
}

TEST(WorkerRowDelegate, TheSelectedRowIsTintedWithABarAndTheCardsKeepAGap)
{
    Lists lists;
    lists.bench.view().setItemGap(4);
    WorkerRowDelegate pane(WorkerRowDelegate::Form::paneRow);
    WorkerRowDelegate card(WorkerRowDelegate::Form::compactCard);
    lists.model.setWorkers({worker("w1", "Ivan"), worker("w2", "Maria")});
    lists.model.setSelectedId(u"w1"_qs);
    const QModelIndex first = lists.model.index(0);
    const QModelIndex last = lists.model.index(1);
    // The gap is part of the row's height: 68 plus 4 is 72 for every row but the last, so the view
    // must ask again when another row becomes last.
    EXPECT_EQ(lists.bench.height(pane, first), 68 + 4);
    EXPECT_EQ(lists.bench.height(pane, last), 68) << "no gap below the last";
    EXPECT_EQ(lists.bench.height(card, last), 78);
    EXPECT_EQ(pane.areas(lists.bench.option(pane, first), first).size(), 2);
    EXPECT_EQ(card.areas(lists.bench.option(card, first), first).size(), 1) << "the compact card deletes by swiping";

    const AppTheme theme = buildLightTheme();
    const QImage selected = lists.bench.painted(pane, first);
    // The pixel at x 1 lies in the bar along the left edge, and y 30 is well within the 68-pixel
    // row.
    EXPECT_EQ(selected.pixelColor(1, 30), theme.scheme.primary);
    EXPECT_EQ(lists.bench.painted(pane, last).pixelColor(1, 30).alpha(), 0) << "an unselected row has no ground";
}

} // namespace
} // namespace quorvane
