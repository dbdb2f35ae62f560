// Money amounts and whole numbers in Russian words, as pay documents print them:
// "Сто двадцать три рубля 45 копеек".
#pragma once

#include <QString>
#include <QtGlobal>

namespace common {

// One group of three digits ("123") with its scale word; index 0 units, 1 thousands (feminine:
// одна тысяча, две тысячи), 2 millions, ... up to 6. Every word is led by a blank; "000" gives
// empty text.
QString TriadInWords(const QString &group, int index);
// рубль / рубля / рублей and копейка / копейки / копеек for n.
QString RubleWord(qint64 n);
QString KopeckWord(qint64 n);

// The amount is first rounded to kopecks, so 0.995 is "Один рубль" and never "100 копеек".
// Kopecks are written when the rounded amount has a fraction or showZeroKopecks is set. A
// negative amount starts with "Минус".
QString AmountInWords(bool showZeroKopecks, double value);
// The whole part of the value in words, without currency words: 123.45 gives "Сто двадцать три".
QString NumberInWords(double value);

} // namespace common
