// The expression builder window ("Конструктор выражений" and the list's suffix), over the logic
// of expression_builder.h: the fields of the list's structure code, the functions offered, the
// expression, its type test on the list's own table and the information pane. "Записать" (and
// Ctrl+Enter) puts the expression into the condition edit of the view settings that opened it,
// while that window is still open, and closes; Esc and "Закрыть" close without writing. One
// window per kind: form "FormEval", key the kind.
#pragma once

#include "lists/views/expression_builder.h"

#include "data/table_object.h"
#include "gui/child_window.h"

#include <QPointer>

#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTextBrowser;
class QToolButton;

namespace gui {
class WindowHost;
}

namespace lists {

class ExpressionWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    // Opens the builder for the list of `kind` whose rows are in DBF\`table`, with the text of
    // `target`, which "Записать" writes into while `caller` is open.
    static ExpressionWindow *Execute(gui::WindowHost &host, const QString &kind,
                                     const QString &table, QLineEdit *target,
                                     gui::ChildWindow *caller);
    ~ExpressionWindow() override;

    QLineEdit *expressionEdit() const { return editEval_; }
    QTableView *fieldGrid() const { return fieldGrid_; }
    QListWidget *functionList() const { return functions_; }
    QCheckBox *typeFilter() const { return typeFilter_; }
    QPushButton *testButton() const { return test_; }
    QTextBrowser *infoPane() const { return info_; }
    const std::vector<BuilderField> &fields() const { return fields_; }
    FieldOrder order() const { return order_; }

    // The buttons' commands.
    void BitBtnOkClick();      // "Проверить"
    void RzToolButton4Click(); // add the current field
    void RzToolButton1Click(); // add the selected function
    void RzToolButton2Click(); // switch the fields' order
    void BitBtn1Click();       // "Записать"
    void setCurrentField(int row);

protected:
    bool saveKeyPressed() override;

private:
    ExpressionWindow(gui::WindowHost &host, const QString &kind);
    void buildWidgets();
    void openTable(const QString &table);
    void loadFields();
    void loadFunctions();
    void showInfo(const QString &testMessage = {});
    const BuilderField *currentField() const;
    const BuilderFunction *currentFunction() const;

    gui::WindowHost &host_;
    QString kind_;
    data::TableObject table_{QStringLiteral("FormEvalTable")};
    QPointer<QLineEdit> target_;
    QPointer<gui::ChildWindow> caller_;
    FieldOrder order_ = FieldOrder::ByNumber;
    std::vector<BuilderField> fields_;
    std::vector<BuilderFunction> shownFunctions_;
    bool filtered_ = false;

    QTableView *fieldGrid_ = nullptr;
    QStandardItemModel *fieldModel_ = nullptr;
    QLineEdit *editEval_ = nullptr;
    QPushButton *test_ = nullptr;
    QCheckBox *typeFilter_ = nullptr;
    QTextBrowser *info_ = nullptr;
    QListWidget *functions_ = nullptr;
};

} // namespace lists
