/*
 * Writes a money amount as words in English or Bulgarian. The amount is first split into a sign,
 * whole units and hundredths; each part is then spelled as a number, joined to its currency words
 * and given a leading "minus" if negative. Numbers are spelled in groups of three digits taken
 * from the right, with empty groups left out. Bulgarian also carries a grammatical gender through
 * the calls, because the words for one and two change with the noun they count.
 */
#include "finance/pdf/AmountInWords.h"

#include "core/format/NumberFormat.h"

#include <QStringList>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Amounts from a trillion on have no scale word here; they print as grouped digits instead.
constexpr qint64 kLargestWritten = 999'999'999'999;

// Both parts are magnitudes with the sign kept apart, since the number writers index word lists
// with them and cannot take a negative value. The minor part stays within 0 to 99.
struct Split {
    bool negative = false;
    qint64 whole = 0;
    qint64 minor = 0;
};

Split splitAmount(double x)
{
    Split s;
    // The sign has to go before the floor, which rounds downwards: -2.5 would otherwise split into
    // -3 and a half.
    if (x < 0) {
        s.negative = true;
        x = -x;
    }
    const double whole = std::floor(x);
    qint64 minor = qint64(std::llround((x - whole) * 100));
    s.whole = qint64(whole);
    // Rounding can fill up a whole unit. For 2.999 the rest gives 99.9, which rounds to 100, so
    // the result is 3 and 0 rather than 2 and 100.
    if (minor >= 100) {
        s.whole += 1;
        minor = 0;
    }
    s.minor = minor;
    return s;
}

// Used for comparing codes only; where a currency is printed, the text appears as the caller
// passed it.
QString normalizedCode(const QString& currency)
{
    return currency.trimmed().toUpper();
}

QString digitsOf(qint64 n)
{
    return groupThousands(QString::number(n));
}

const QStringList kEnglishUnits{u"zero"_s, u"one"_s, u"two"_s, u"three"_s, u"four"_s, u"five"_s, u"six"_s,
    u"seven"_s, u"eight"_s, u"nine"_s, u"ten"_s, u"eleven"_s, u"twelve"_s, u"thirteen"_s, u"fourteen"_s,
    u"fifteen"_s, u"sixteen"_s, u"seventeen"_s, u"eighteen"_s, u"nineteen"_s};
// The first two entries are fillers so that the tens digit can be the index; numbers below 20
// never get here.
const QStringList kEnglishTens{QString(), QString(), u"twenty"_s, u"thirty"_s, u"forty"_s, u"fifty"_s,
    u"sixty"_s, u"seventy"_s, u"eighty"_s, u"ninety"_s};

QString englishBelowHundred(int n)
{
    if (n < 20)
        return kEnglishUnits.at(n);
    QString words = kEnglishTens.at(n / 10);
    if (n % 10 != 0)
        words += u'-' + kEnglishUnits.at(n % 10);
    return words;
}

const QStringList kBulgarianTeens{u"десет"_s, u"единадесет"_s, u"дванадесет"_s, u"тринадесет"_s,
    u"четиринадесет"_s, u"петнадесет"_s, u"шестнадесет"_s, u"седемнадесет"_s, u"осемнадесет"_s,
    u"деветнадесет"_s};
const QStringList kBulgarianTens{QString(), QString(), u"двадесет"_s, u"тридесет"_s, u"четиридесет"_s,
    u"петдесет"_s, u"шестдесет"_s, u"седемдесет"_s, u"осемдесет"_s, u"деветдесет"_s};
const QStringList kBulgarianHundreds{QString(), u"сто"_s, u"двеста"_s, u"триста"_s, u"четиристотин"_s,
    u"петстотин"_s, u"шестстотин"_s, u"седемстотин"_s, u"осемстотин"_s, u"деветстотин"_s};

QString bulgarianUnit(int n, BulgarianGender gender)
{
    // The slots for one and two are empty because both are answered by gender before the list is
    // read.
    static const QStringList rest{u"нула"_s, QString(), QString(), u"три"_s, u"четири"_s, u"пет"_s, u"шест"_s,
        u"седем"_s, u"осем"_s, u"девет"_s};
    if (n == 1)
        return gender == BulgarianGender::Masculine ? u"един"_s
            : gender == BulgarianGender::Feminine  ? u"една"_s
                                                   : u"едно"_s;
    if (n == 2)
        return gender == BulgarianGender::Masculine ? u"два"_s : u"две"_s;
    return rest.at(n);
}

// The words of 0 to 999 one by one: the hundreds, the tens or a teen, the unit.
QStringList bulgarianMembersUnderThousand(int n, BulgarianGender gender)
{
    QStringList members;
    if (n >= 100)
        members.append(kBulgarianHundreds.at(n / 100));
    const int rest = n % 100;
    // Zero is spelled only when nothing precedes it: 0 gives "нула", but 300 gives just "триста".
    if (rest == 0)
        return members.isEmpty() ? QStringList{bulgarianUnit(0, gender)} : members;
    if (rest < 10)
        members.append(bulgarianUnit(rest, gender));
    else if (rest < 20)
        members.append(kBulgarianTeens.at(rest - 10));
    else {
        members.append(kBulgarianTens.at(rest / 10));
        if (rest % 10 != 0)
            members.append(bulgarianUnit(rest % 10, gender));
    }
    return members;
}

// A numeral of more than one word takes "и" before its last word: "сто и двадесет",
// "сто двадесет и едно".
QString bulgarianUnderThousand(int n, BulgarianGender gender)
{
    QStringList members = bulgarianMembersUnderThousand(n, gender);
    if (members.size() > 1)
        members.last().prepend(u"и "_s);
    return members.join(u' ');
}

} // namespace

// Returns an empty string for 0, so callers must handle zero themselves.
QString englishUnderThousand(int n)
{
    QString words;
    if (n >= 100) {
        words = kEnglishUnits.at(n / 100) + u" hundred"_s;
        if (n % 100 != 0)
            words += u' ';
    }
    if (n % 100 != 0)
        words += englishBelowHundred(n % 100);
    return words;
}

QString amountWordsEnglishNumber(qint64 n)
{
    // Zero must be caught here, since the loop below would make no groups and return an empty
    // text.
    if (n < 100)
        return englishBelowHundred(int(n));
    if (n > kLargestWritten)
        return digitsOf(n);
    static const QStringList scales{QString(), u"thousand"_s, u"million"_s, u"billion"_s};
    QStringList groups;
    // Groups come lowest first and are therefore prepended. 1002003 yields "three", "two thousand"
    // and "one million", joined as "one million two thousand three".
    for (int j = 0; n > 0; ++j, n /= 1000) {
        const int group = int(n % 1000);
        if (group == 0)
            continue;
        QString words = englishUnderThousand(group);
        if (j > 0)
            words += u' ' + scales.at(j);
        groups.prepend(words);
    }
    return groups.join(u' ');
}

QString englishMajorUnitName(const QString& currency, qint64 count)
{
    const QString code = normalizedCode(currency);
    const bool one = count == 1;
    if (code == u"EUR"_s)
        return one ? u"euro"_s : u"euros"_s;
    if (code == u"BGN"_s)
        return one ? u"lev"_s : u"leva"_s;
    if (code == u"USD"_s)
        return one ? u"dollar"_s : u"dollars"_s;
    if (code == u"GBP"_s)
        return one ? u"pound"_s : u"pounds"_s;
    // An unlisted currency has no plural, so its text serves for every count.
    return currency;
}

QString englishMinorUnitName(const QString& currency, qint64 count)
{
    const QString code = normalizedCode(currency);
    const bool one = count == 1;
    if (code == u"BGN"_s)
        return one ? u"stotinka"_s : u"stotinki"_s;
    if (code == u"GBP"_s)
        return one ? u"penny"_s : u"pence"_s;
    return one ? u"cent"_s : u"cents"_s;
}

QString amountInWordsEnglish(const QString& currency, double amount)
{
    const Split s = splitAmount(amount);
    QString words = amountWordsEnglishNumber(s.whole) + u' ' + englishMajorUnitName(currency, s.whole);
    if (s.minor >= 1)
        words += u" and "_s + amountWordsEnglishNumber(s.minor) + u' ' + englishMinorUnitName(currency, s.minor);
    return s.negative ? u"minus "_s + words : words;
}

// The gender passed in governs only the last three digits, because thousands, millions and
// billions bring their own: 2002 in the masculine is "две хиляди и два".
QString amountWordsBulgarianNumber(qint64 n, BulgarianGender gender)
{
    if (n < 1000)
        return bulgarianUnderThousand(int(n), gender);
    if (n > kLargestWritten)
        return digitsOf(n);
    struct Scale {
        QString one;
        QString many;
        BulgarianGender gender;
    };
    static const QList<Scale> scales{
        {QString(), QString(), BulgarianGender::Neuter},
        {u"хиляда"_s, u"хиляди"_s, BulgarianGender::Feminine},
        {u"милион"_s, u"милиона"_s, BulgarianGender::Masculine},
        {u"милиард"_s, u"милиарда"_s, BulgarianGender::Masculine},
    };
    QStringList groups;
    // Whether the lowest group written is a single word ("петстотин", "хиляда", "пет хиляди"
    // counts by its number alone): the whole number's "и" then stands before it.
    bool lowestIsOneWord = false;
    for (int j = 0; n > 0; ++j, n /= 1000) {
        const int group = int(n % 1000);
        if (group == 0)
            continue;
        // The list is empty only at the lowest group that is not zero. The gender used here need
        // not be that of the scale, as it changes the form of a word but not how many there are.
        if (groups.isEmpty())
            lowestIsOneWord = bulgarianMembersUnderThousand(group, gender).size() == 1;
        if (j == 0)
            groups.prepend(bulgarianUnderThousand(group, gender));
        else if (j == 1 && group == 1)
            groups.prepend(scales.at(1).one);
        else
            groups.prepend(bulgarianUnderThousand(group, scales.at(j).gender) + u' '
                + (group == 1 ? scales.at(j).one : scales.at(j).many));
    }
    // 1500 becomes "хиляда и петстотин". 1120 becomes "хиляда сто и двадесет", as its last group
    // already has its own "и", and 5000 has no earlier group to join.
    if (groups.size() > 1 && lowestIsOneWord)
        groups.last().prepend(u"и "_s);
    return groups.join(u' ');
}

QString amountInWordsBulgarian(const QString& currency, double amount)
{
    const Split s = splitAmount(amount);
    QString words;
    if (normalizedCode(currency) == u"EUR"_s) {
        // Each numeral agrees with its noun: "едно евро" is neuter, "един цент" masculine and, in
        // the other branch, "една стотинка" feminine.
        words = amountWordsBulgarianNumber(s.whole, BulgarianGender::Neuter) + u" евро"_s;
        if (s.minor >= 1)
            words += u" и "_s + amountWordsBulgarianNumber(s.minor, BulgarianGender::Masculine)
                + (s.minor == 1 ? u" цент"_s : u" цента"_s);
    } else {
        words = amountWordsBulgarianNumber(s.whole, BulgarianGender::Neuter);
        if (s.minor > 0)
            words += u" и "_s + amountWordsBulgarianNumber(s.minor, BulgarianGender::Feminine)
                + (s.minor == 1 ? u" стотинка"_s : u" стотинки"_s);
        words += u' ' + currency;
    }
    return s.negative ? u"минус "_s + words : words;
}

} // namespace quorvane
