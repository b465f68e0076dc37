/*
 * Joins three counted nouns into one line with a middle dot, choosing the singular or plural text
 * of each in phrase().
 */
#include "core/format/CountSummary.h"

namespace quorvane {

namespace {

// `one` already contains its digit, while `other` starts with a space because phrase() puts the
// number in front of it.
struct CountNoun {
    TextPair one;
    TextPair other;
};

QString phrase(Language language, std::int64_t count, const CountNoun& noun)
{
    // Zero takes the other branch, so 0 gives "0 documents".
    if (count == 1)
        return noun.one.pick(language);
    return QString::number(count) + noun.other.pick(language);
}

} // namespace

QString countSummary(Language language, std::int64_t documents, std::int64_t transactions,
    std::int64_t attachments)
{
    static const CountNoun documentNoun{{"1 document", "1 документ"}, {" documents", " документа"}};
    static const CountNoun transactionNoun{{"1 transaction", "1 транзакция"}, {" transactions", " транзакции"}};
    static const CountNoun attachmentNoun{{"1 attachment", "1 приложение"}, {" attachments", " приложения"}};
    const QString separator = QStringLiteral(" \u00B7 ");
    return phrase(language, documents, documentNoun) + separator
        + phrase(language, transactions, transactionNoun) + separator
        + phrase(language, attachments, attachmentNoun);
}

} // namespace quorvane
