// What the company-order window and the staff windows build alike: named buttons, a list of rows
// chosen whole and read only, and the "от ... до ..." row of a range.
#pragma once

#include <QString>
#include <QStringList>

class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QWidget;

namespace payroll {

// A push button with the object name the tests and the help find it by.
QPushButton *NamedButton(const QString &caption, const char *name);

// A list "DBGrid1" of the given columns: whole rows chosen one at a time, nothing edited in
// place, rows one line high without their numbers, the last column taking what is left.
QTableWidget *RowGrid(const QStringList &columns, QWidget *parent = nullptr);

// "от" `from` "до" `to`, kept to the left.
QHBoxLayout *FromToRow(QWidget *from, QWidget *to);

} // namespace payroll
