// The run-time parameters of a report or algorithm ("Параметры отчета"), asked before the run
// and before a one-employee document: one row per parameter, its label (Msg, else Name) and a
// control by its kind — a list gives a combo box (pick-only for "N", whose value is the item's
// index; editable for the other types), "N" a masked number edit, "D" a date field checked on
// leaving, the rest a text edit. Ctrl+Enter and "Установить" confirm; Esc, "Отменить" and the
// close box answer false. Whatever the answer, the values go back into each parameter's Init
// and into the current variable store.
#pragma once

#include "reports/definitions/text_entries.h"
#include "reports/definitions/text_formats.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QPushButton;
class QScrollArea;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}
namespace lang {
class TVars;
}

namespace reports {

// The choices of a parameter's list: the texts between ';', every one whole; a trailing ';'
// adds no empty item.
QStringList ParamListItems(const QString &list);
// Sets the parameter's variable in `vars` from its Init: "C" the text, "N" the number, "D" the
// date (a text that is no date gives the empty date); other types set nothing.
void SetParamVariable(lang::TVars &vars, const InfoParm &param);

class TFormParms : public QDialog
{
    Q_OBJECT
public:
    // `kindName` "ot" gives "Параметры отчета", anything else "Параметры алгоритма".
    TFormParms(std::vector<InfoParm> &params, int count, const QString &kindName,
               const QString &definitionName, common::Messenger &messenger,
               QWidget *parent = nullptr);

    // Modal: true only when confirmed. Reads the values back into Init and the current variable
    // store (lang::CurrentVars, when there is one) whatever the answer.
    bool Execute();
    // The dialog made and run for one question; the caption names MASSOT's current row.
    static bool Execute(std::vector<InfoParm> &params, const QString &kindName, int count,
                        data::TDMform &dm, QWidget *parent = nullptr);

    // The control of parameter i: a QComboBox, a QLineEdit or a gui::DateEdit.
    QWidget *control(int i) const { return controls_.at(size_t(i)); }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeControl(int i, const InfoParm &p);
    void confirm();
    void readBack();

    std::vector<InfoParm> &params_;
    int count_;
    common::Messenger &messenger_;
    std::vector<QWidget *> controls_;
    QScrollArea *scroll_;
    QPushButton *ok_;
    QPushButton *cancel_;
    bool grown_ = false;
};

} // namespace reports
