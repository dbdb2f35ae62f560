// The window shown while a table's index is rebuilt: which table, and a gauge over all of its
// tags. It is the data module's progress sink for the whole life of the program.
#pragma once

#include "data/index_progress.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace app {

class IndexForm : public QWidget, public data::IndexProgress
{
    Q_OBJECT
public:
    explicit IndexForm(QWidget *parent = nullptr);

    QProgressBar *gauge() const { return gauge_; }
    QLabel *text() const { return text_; }

    // data::IndexProgress
    void begin(const QString &name, const QString &caption) override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void end() override;

private:
    void repaintNow();

    QLabel *text_;
    QProgressBar *gauge_;
};

} // namespace app
