// The view settings of a list window ("Цветовые настройки для " and the list's title): the
// page "Колонки" (which fields the list shows, in which order, with which titles, widths and
// books) and the page "Цвета" (the base font and background and the rules that paint rows or
// columns), over the logic of view_settings.h. "Записать" (and Ctrl+Enter) writes both into the
// operator's own FORMS row of the list and makes the list window read them again, then closes;
// a failed write leaves the window open with its settings. Esc and "Закрыть" close without
// saving; once the list window has closed, "Записать" does nothing. One window per kind: form
// "FormViews", key the kind.
#pragma once

#include "lists/views/view_settings.h"

#include "gui/child_window.h"

#include <QPointer>

#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace gui {
class ButtonEdit;
class WindowHost;
} // namespace gui

namespace lists {

class ListWindow;

class ViewSettingsWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    // The list window's "Вид": brings forward the settings of its kind when open, else opens
    // them.
    static void Open(gui::WindowHost &host, ListWindow &list);
    static ViewSettingsWindow *Execute(gui::WindowHost &host, ListWindow &list);

    const std::vector<ViewColumn> &columns() const { return columns_; }
    const std::vector<data::ColorRule> &rules() const { return rules_; }
    const std::vector<ViewBook> &books() const { return books_; }
    QTabWidget *pages() const { return pages_; }
    QTreeWidget *columnList() const { return listColumns_; }
    QLineEdit *captionEdit() const { return editName_; }
    QSpinBox *widthEdit() const { return width_; }
    QCheckBox *useBookBox() const { return cbSprav_; }
    QComboBox *bookBox() const { return spr_; }
    QCheckBox *readOnlyBox() const { return cbReadOnly_; }
    QCheckBox *fixedBox() const { return cbFixed_; }
    QListWidget *ruleList() const { return listRecs_; }
    QLineEdit *ruleNameEdit() const { return editMsg_; }
    gui::ButtonEdit *conditionEdit() const { return editCondition_; }
    QLabel *sample() const { return sample_; }
    QTextBrowser *helpPane() const { return help_; }
    QToolButton *button(const QString &name) const;

    // ---- the commands of its buttons ----
    void SbUpClick();
    void SbDownClick();
    void SbAddClick();
    void SbDelClick();
    void SbUpRecClick();
    void SbDownRecClick();
    void RzBitBtn1Click(); // "Шрифт...."
    void RzBitBtn2Click(); // "Фон..."
    void EditConditionButtonClick();
    // "Записать": true when written (the list reopened and the window closing).
    bool BitBtn1Click();
    void selectColumn(int row);
    void selectRule(int index);

protected:
    bool saveKeyPressed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ViewSettingsWindow(gui::WindowHost &host, ListWindow &list);
    void buildWidgets();
    QWidget *buildColumnsPage();
    QWidget *buildColorsPage();
    void LoadViewColumns();
    void LoadColorRules();
    void showColumn();
    void showRule();
    void showSample();
    void showRuleButtons();
    void moveColumn(int by);
    void moveRule(int by);
    void fillColumnItem(int row);
    void showHelpText(QWidget *focused);
    ViewColumn *currentColumn();
    data::ColorRule *currentRule();

    gui::WindowHost &host_;
    QPointer<ListWindow> list_;
    QString kind_, subKind_, table_, title_;
    std::vector<ViewColumn> columns_;
    std::vector<data::ColorRule> rules_;
    std::vector<ViewBook> books_;
    int column_ = -1, rule_ = -1;
    bool showing_ = false; // the controls are being filled, not edited

    QTabWidget *pages_ = nullptr;
    QTreeWidget *listColumns_ = nullptr;
    QLineEdit *editField_ = nullptr, *editName_ = nullptr;
    QSpinBox *width_ = nullptr;
    QCheckBox *cbSprav_ = nullptr, *cbReadOnly_ = nullptr, *cbFixed_ = nullptr;
    QComboBox *spr_ = nullptr;
    QListWidget *listRecs_ = nullptr;
    QLineEdit *editMsg_ = nullptr;
    gui::ButtonEdit *editCondition_ = nullptr;
    QLabel *sample_ = nullptr, *position_ = nullptr;
    QRadioButton *wholeRow_ = nullptr, *columnRange_ = nullptr;
    QSpinBox *from_ = nullptr, *to_ = nullptr;
    QTextBrowser *help_ = nullptr;
    QWidget *rangeGroup_ = nullptr;
    std::map<QString, QToolButton *> buttons_;
};

} // namespace lists
