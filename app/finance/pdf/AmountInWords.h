#pragma once

// Document totals written out in English or Bulgarian with their currency, for the amount-in-words
// box of invoices and notes. Pure functions of an amount and a currency text.

#include <QString>

namespace quorvane {

QString amountInWordsEnglish(const QString& currency, double amount);
// Every number agrees with the noun that follows it: masculine before милион, милиард and цент,
// feminine before хиляди and стотинка, neuter before евро and where no noun follows.
QString amountInWordsBulgarian(const QString& currency, double amount);

QString amountWordsEnglishNumber(qint64 n);
QString englishUnderThousand(int n);
QString englishMajorUnitName(const QString& currency, qint64 count);
QString englishMinorUnitName(const QString& currency, qint64 count);

enum class BulgarianGender { Masculine, Feminine, Neuter };
// The words of n with its last group in `gender` (the higher groups agree with their scale words).
QString amountWordsBulgarianNumber(qint64 n, BulgarianGender gender = BulgarianGender::Neuter);

} // namespace quorvane
